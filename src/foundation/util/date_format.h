#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "foundation/util/date_time.h"

// Text forms of dates and times. The program's formats are fixed whatever
// the machine's regional settings say: short date "dd/mm/yyyy", long date
// "dddd, d 'de' mmmm 'de' yyyy", short time "hh:nn", long time "hh:nn:ss",
// date separator "/", time separator ":", Portuguese day and month names.
//
// A null DateTime stands for the date 0 of the stored data, so it is
// written as that day: 30/12/1899 00:00:00.
namespace foundation {

// Formats with a picture; letters are matched without regard to case:
//   d dd         day (1 or 2 digits)         ddd dddd  day name (short, long)
//   ddddd        short date                  dddddd    long date
//   m mm         month; minutes right after an hour specifier ("hh:mm")
//   mmm mmmm     month name (short, long)    yy yyyy   year (2 or 4 digits)
//   h hh         hour (0-23)                 n nn      minutes
//   s ss         seconds                     z zzz     milliseconds
//   t tt         short / long time           c         short date, then the
//                                                       long time unless it is 00:00:00
//   /  :         date / time separator       'x' "x"   literal text
// Any other character is written as it is.
std::string FormatDateTime(std::string_view mascara, const DateTime& valor);

std::string DateToStr(const DateTime& valor);      // "dd/mm/yyyy"
std::string TimeToStr(const DateTime& valor);      // "hh:nn:ss"
std::string DateTimeToStr(const DateTime& valor);  // "dd/mm/yyyy", plus " hh:nn:ss" when not midnight

// Reads "d/m/y" (a year of 1 or 2 digits lies within 50 years of today;
// without a year, this year), optionally followed by "h:n[:s[.z]]";
// a time alone gives that time on 30/12/1899. Surrounding blanks are
// allowed. A malformed text or an impossible date gives nullopt.
std::optional<DateTime> TryStrToDateTime(std::string_view texto);
std::optional<DateTime> TryStrToDate(std::string_view texto);  // date only
std::optional<DateTime> TryStrToTime(std::string_view texto);  // time only, on 30/12/1899

// As above; a malformed text raises foundation::Erro with the platform's
// conversion error: "'<text>' is not a valid date and time", "... is not a
// valid date", "... is not a valid time".
DateTime StrToDateTime(std::string_view texto);
DateTime StrToDate(std::string_view texto);
DateTime StrToTime(std::string_view texto);

}  // namespace foundation
