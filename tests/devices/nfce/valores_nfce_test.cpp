// ctest-label: devices
#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include "devices/nfce/controle_nfce.h"
#include "emission/config_ecf.h"
#include "foundation/util/errors.h"

using devices::TControleNFCe;

namespace {

// One conversion with the text expected in each mode. The device is passed as const, so only its
// const methods can be listed here.
struct Caso {
    const char* descricao;
    std::function<std::string(const TControleNFCe&)> conversao;
    const char* arredondando;
    const char* truncando;
};

TEST(ValoresNFCe, ConversionsInBothModes) {
    // The two columns differ in more than rounding. For XML texts the rounding mode pads to the
    // set decimals and the truncating mode does not, so "7" gives "7,00" or "7"; "12.3456" is cut
    // to 12.34 first and gives the same in both. Item prices and quantities ignore the mode:
    // "1.2345678912" gives "1,2346" twice, and "24.9000000000" loses its trailing zeros only down
    // to two decimals. Plain values do follow it, so 1.239 gives "1,24" or "1,23".
    const Caso casos[] = {
        // XML texts: the fraction is cut to the decimals before rounding.
        {"xml 12.3456", [](auto& c) { return c.ConverterValorXML("12.3456"); }, "12,34", "12,34"},
        {"xml 12.345", [](auto& c) { return c.ConverterValorXML("12.345"); }, "12,34", "12,34"},
        {"xml 7", [](auto& c) { return c.ConverterValorXML("7"); }, "7,00", "7"},
        {"xml empty", [](auto& c) { return c.ConverterValorXML(""); }, "0,00", "0"},
        {"xml point", [](auto& c) { return c.ConverterValorXML("."); }, "0,00", "0"},
        {"xml .5", [](auto& c) { return c.ConverterValorXML(".5"); }, "0,50", "0,5"},
        {"xml 0.10", [](auto& c) { return c.ConverterValorXML("0.10"); }, "0,10", "0,1"},
        {"xml negative", [](auto& c) { return c.ConverterValorXML("-1.239"); }, "-1,23", "-1,23"},
        {"xml 15 digits", [](auto& c) { return c.ConverterValorXML("1234567890123.4567"); }, "1234567890123,45",
         "1234567890123,45"},
        {"quantity", [](auto& c) { return c.ConverterQuantidadeXML("1.23456"); }, "1,234", "1,234"},
        {"quantity 2", [](auto& c) { return c.ConverterQuantidadeXML("2"); }, "2,000", "2"},
        // An item's quantity and unit price on the DANFE: the settings'
        // decimals at least, and every further one the note's text holds.
        {"item price 5.8990", [](auto& c) { return c.ValorUnitarioItemXML("5.8990"); }, "5,899", "5,899"},
        {"item price 24.9000000000", [](auto& c) { return c.ValorUnitarioItemXML("24.9000000000"); }, "24,90",
         "24,90"},
        // At most the four decimals the DANFE prints, rounded.
        {"item price 0.0012345678", [](auto& c) { return c.ValorUnitarioItemXML("0.0012345678"); }, "0,0012",
         "0,0012"},
        {"item price 1.2345678912", [](auto& c) { return c.ValorUnitarioItemXML("1.2345678912"); }, "1,2346",
         "1,2346"},
        {"item price 9999.99995", [](auto& c) { return c.ValorUnitarioItemXML("9999.99995"); }, "10000,0000",
         "10000,0000"},
        {"item price 9999.9999", [](auto& c) { return c.ValorUnitarioItemXML("9999.9999"); }, "9999,9999",
         "9999,9999"},
        {"item price 7", [](auto& c) { return c.ValorUnitarioItemXML("7"); }, "7,00", "7,00"},
        {"item price empty", [](auto& c) { return c.ValorUnitarioItemXML(""); }, "0,00", "0,00"},
        {"item quantity 0.3450", [](auto& c) { return c.QuantidadeItemXML("0.3450"); }, "0,345", "0,345"},
        {"item quantity 1.2345", [](auto& c) { return c.QuantidadeItemXML("1.2345"); }, "1,2345", "1,2345"},
        {"item quantity 10.0000", [](auto& c) { return c.QuantidadeItemXML("10.0000"); }, "10,000", "10,000"},
        {"item quantity 100", [](auto& c) { return c.QuantidadeItemXML("100"); }, "100,000", "100,000"},
        // Values: halves away from zero on the 15-digit text.
        {"adjust 12.345", [](auto& c) { return c.AjustarDecimais(12.345); }, "12,35", "12,34"},
        {"adjust 2.125", [](auto& c) { return c.AjustarDecimais(2.125); }, "2,13", "2,12"},
        {"adjust 1.239", [](auto& c) { return c.AjustarDecimais(1.239); }, "1,24", "1,23"},
        {"adjust 1.23", [](auto& c) { return c.AjustarDecimais(1.23); }, "1,23", "1,23"},
        {"adjust -2.125", [](auto& c) { return c.AjustarDecimais(-2.125); }, "-2,13", "-2,12"},
        {"adjust -0.004", [](auto& c) { return c.AjustarDecimais(-0.004); }, "0,00", "-0,00"},
        {"adjust 1e12", [](auto& c) { return c.AjustarDecimais(123456789012.345); }, "123456789012,35",
         "123456789012,34"},
    };
    // Every case runs under both settings with a new device each time, so nothing carries over
    // from one mode to the other.
    for (bool truncar : {false, true}) {
        emission::TConfigECF config;
        config.NDecimaisValor = 2;
        config.NDecimaisQuant = 3;
        // "T" selects truncation and "A" rounding.
        config.TruncArred = truncar ? "T" : "A";
        TControleNFCe controle;
        // The conversions need only the settings, so no connection is given and the test runs
        // without a database.
        controle.ConfigurarConexao(nullptr, &config);
        for (const auto& c : casos)
            EXPECT_EQ(c.conversao(controle), truncar ? c.truncando : c.arredondando)
                << c.descricao << (truncar ? " truncating" : " rounding");
    }
}

// Here the number of decimals is an argument, so the device works with no settings at all.
// Formatting pads, so 7 with three decimals gives "7,000"; truncating does not, so 12.5 with four
// decimals stays "12,5". Truncation goes towards zero, taking -12.3456 to "-12,34", and no
// thousands separator is written.
TEST(ValoresNFCe, FixedDecimalCountsAndTexts) {
    TControleNFCe controle;
    const std::tuple<std::function<std::string()>, const char*> casos[] = {
        {[&] { return controle.ArredondarValor(0, 2.5); }, "3"},
        {[&] { return controle.ArredondarValor(2, 1234567.891); }, "1234567,89"},
        {[&] { return controle.FormatarValor(3, 7); }, "7,000"},
        {[&] { return controle.FormatarValor(2, 0); }, "0,00"},
        {[&] { return controle.TruncarValor(2, 1.239); }, "1,23"},
        {[&] { return controle.TruncarValor(0, 12.9); }, "12"},
        {[&] { return controle.TruncarValor(4, 12.5); }, "12,5"},
        {[&] { return controle.TruncarValor(2, -12.3456); }, "-12,34"},
    };
    for (const auto& [conversao, esperado] : casos) EXPECT_EQ(conversao(), esperado);
}

TEST(ValoresNFCe, TheProcessLocaleDoesNotChangeTheTexts) {
    const char* anterior = std::setlocale(LC_NUMERIC, nullptr);
    // The returned pointer may refer to storage that the next setlocale call overwrites, so the
    // name is copied before the locale changes.
    std::string guardado = anterior ? anterior : "C";
    // Both locales write a decimal comma, which the C library's number functions would then use
    // and expect. The second is tried only when the first is not installed.
    bool trocou = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "pt_BR.UTF-8");
    TControleNFCe controle;
    EXPECT_EQ(controle.FormatarValor(2, 1234.5), "1234,50");
    EXPECT_EQ(controle.TruncarValor(2, 1234.567), "1234,56");
    // The locale belongs to the whole process, so it is put back before the test can end;
    // otherwise later tests would run under it.
    std::setlocale(LC_NUMERIC, guardado.c_str());
    // The skip comes last because it leaves the test at once. The two checks above have run by
    // then, though only under the unchanged locale.
    if (!trocou) GTEST_SKIP() << "no other locale installed";
}

TEST(ValoresNFCe, TextThatIsNoNumberRaisesTheConversionError) {
    emission::TConfigECF config;
    config.NDecimaisValor = 2;
    TControleNFCe controle;
    controle.ConfigurarConexao(nullptr, &config);
    // XML numbers use a decimal point, so "1,5" is refused although the device itself writes its
    // results with a comma. The last text fails on its second point. An empty text is no error:
    // the table above expects it to count as zero.
    for (const char* texto : {"abc", "1,5", "12.3.4"}) {
        EXPECT_THROW(controle.ConverterValorXML(texto), foundation::Erro) << texto;
    }
}

}  // namespace
