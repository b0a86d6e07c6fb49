// ctest-label: utils
#include "foundation/util/date_format.h"

#include <gtest/gtest.h>

#include "foundation/util/errors.h"

using namespace foundation;

// Checks writing dates by picture and reading them back, with day before month as in Brazil.
// FormatDateTime and the fixed forms write; the TryStrTo functions return an empty optional on bad
// text, where the StrTo ones throw Erro. Reading may need today's year, so that test fixes the
// clock.
TEST(DateFormat, PicturesUsedByTheProgram) {
    // The parts all differ and the date and time ones have a single digit, so a swapped field or a
    // lost leading zero shows. With month 3 and minute 8, "mm" reveals which of the two it was
    // taken for; 45 ms must give "045".
    const DateTime dt = DateTime::FromParts(2024, 3, 5, 7, 8, 9, 45);
    struct {
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"dd/mm/yy", "05/03/24"},
        {"yyyymmdd", "20240305"},
        {"yyyy-mm-dd hh:nn:ss", "2024-03-05 07:08:09"},
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 07:08:09.045"},
        {"YYYY-MM-DD", "2024-03-05"},
        {"HH:MM:SS", "07:08:09"},  // MM after an hour is minutes
        {"hh:mm", "07:08"},
        {"DDMMYYYYhhmmss", "05032024070809"},
        {"ddmmyyhhmmss", "050324070809"},
        {"YYYYMMDDHHMMSS", "20240305070809"},
        {"dd.mm.yyyy hh:mm:ss", "05.03.2024 07:08:09"},
        {"hh:mm:ss.zzz", "07:08:09.045"},
        {"d/m/yyyy h:n:s", "5/3/2024 7:8:9"},
        {"ddd dddd mmm mmmm", "ter terça-feira mar março"},
        {"ddddd", "05/03/2024"},
        {"dddddd", "terça-feira, 5 de março de 2024"},
        {"c", "05/03/2024 07:08:09"},
        {"t tt", "07:08 07:08:09"},
        {"'dia' dd \"às\" hh", "dia 05 às 07"},
        {"dd/mm/yyyy 'T' x", "05/03/2024 T x"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatDateTime(c.mascara, dt), c.esperado) << c.mascara;

    // Without time parts the value is midnight, and the general form then leaves the time out.
    const DateTime meiaNoite = DateTime::FromParts(2024, 12, 31);
    EXPECT_EQ(FormatDateTime("c", meiaNoite), "31/12/2024");
    EXPECT_EQ(DateTimeToStr(meiaNoite), "31/12/2024");
    EXPECT_EQ(DateTimeToStr(dt), "05/03/2024 07:08:09");
    EXPECT_EQ(DateToStr(dt), "05/03/2024");
    EXPECT_EQ(TimeToStr(dt), "07:08:09");
    // The null date is the stored data's day zero.
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:mm:ss", DateTime()), "30.12.1899 00:00:00");
}

TEST(DateFormat, ReadsDatesAndTimes) {
    // Fixes the year for texts that lack it or give two digits. From 2025, 80 is 1980, 45 years
    // back; 74 would be 51 years back as 1974, so it becomes 2074.
    ScopedClock relogio(DateTime::FromParts(2025, 6, 15, 10, 0, 0));
    // Digits after the seconds are a decimal fraction, so ".5" is 500 ms and ".045" is 45 ms. A
    // time alone falls on 30/12/1899, the day zero.
    struct {
        const char* texto;
        DateTime esperado;
    } validos[] = {
        {"05/03/2024", DateTime::FromParts(2024, 3, 5)},
        {"5/3/2024", DateTime::FromParts(2024, 3, 5)},
        {" 05/03/2024 ", DateTime::FromParts(2024, 3, 5)},
        {"05/03/2024 14:30", DateTime::FromParts(2024, 3, 5, 14, 30)},
        {"05/03/2024 14:30:59", DateTime::FromParts(2024, 3, 5, 14, 30, 59)},
        {"05/03/2024 14:30:59.5", DateTime::FromParts(2024, 3, 5, 14, 30, 59, 500)},
        {"05/03/2024 14:30:59.045", DateTime::FromParts(2024, 3, 5, 14, 30, 59, 45)},
        {"29/02/2024", DateTime::FromParts(2024, 2, 29)},
        {"05/03/24", DateTime::FromParts(2024, 3, 5)},
        {"05/03/80", DateTime::FromParts(1980, 3, 5)},   // within 50 years of 2025
        {"05/03/74", DateTime::FromParts(2074, 3, 5)},
        {"05/03", DateTime::FromParts(2025, 3, 5)},      // this year
        {"14:30", DateTime::FromParts(1899, 12, 30, 14, 30)},
    };
    for (const auto& c : validos) {
        auto lido = TryStrToDateTime(c.texto);
        // ASSERT and not EXPECT, because the next line reads the value.
        ASSERT_TRUE(lido.has_value()) << c.texto;
        EXPECT_EQ(*lido, c.esperado) << c.texto;
    }
    // The text must be used up to its end and name a real day: 29/02/2023 fails as 2023 is no leap
    // year, and 05/13/2024 is not retried as month before day.
    for (const char* ruim : {"", "  ", "abc", "31/02/2024", "29/02/2023", "00/01/2024", "05/13/2024", "05-03-2024",
                             "05/03/2024 25:00", "05/03/2024 10:60", "05/03/2024 10", "05/03/2024x",
                             "05/03/2024 10:00 extra", "123/03/2024", "05/03/20245", "2024-03-05"}) {
        EXPECT_FALSE(TryStrToDateTime(ruim).has_value()) << ruim;
    }
    // TryStrToDateTime accepts a text of this shape; the narrower functions refuse the part that
    // is not theirs.
    EXPECT_FALSE(TryStrToDate("05/03/2024 10:00").has_value());
    EXPECT_FALSE(TryStrToTime("05/03/2024").has_value());
    EXPECT_EQ(StrToDate("05/03/2024"), DateTime::FromParts(2024, 3, 5));
    EXPECT_EQ(StrToTime("23:59:59"), DateTime::FromParts(1899, 12, 30, 23, 59, 59));
    // Caught by hand to compare the message, which quotes the rejected text; FAIL covers the case
    // where nothing is thrown.
    try {
        StrToDateTime("31/02/2024");
        FAIL() << "no error";
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "'31/02/2024' is not a valid date and time");
    }
    EXPECT_THROW(StrToDate("x"), Erro);
    EXPECT_THROW(StrToTime("x"), Erro);
}

TEST(DateFormat, FormattedTextReadsBack) {
    // Has no milliseconds, since neither form below writes them and the value read back would
    // differ.
    const DateTime dt = DateTime::FromParts(2031, 1, 9, 23, 5, 1);
    EXPECT_EQ(StrToDateTime(FormatDateTime("dd/mm/yyyy hh:nn:ss", dt)), dt);
    EXPECT_EQ(StrToDateTime(DateTimeToStr(dt)), dt);
}
