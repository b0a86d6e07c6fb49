#pragma once
#include <string>

namespace foundation {

// Series of NF-e / NFC-e notes have two forms: the numeric one the program
// works with ("1" -> "01", "920") and the stored one of the ERP tables, in
// which the series 910 to 979 are written with a letter for their first two
// digits ("A" = 91 ... "G" = 97, so 920 is stored as "B0").
//
// paraLetra: numeric form -> stored form. Otherwise stored form -> numeric
// form; with `reduzir` a series of 910 or more loses 900 ("B0" -> "20").
// A series of 4 or more characters (trimmed) comes back as it was; a
// series that is neither numeric nor made numeric by the letters gives "00".
std::string ConverterSerie(const std::string& serie, bool paraLetra, bool reduzir);

}  // namespace foundation
