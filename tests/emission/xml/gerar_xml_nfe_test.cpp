// ctest-label: engine-base
#include "emission/xml/gerar_xml_nfe.h"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/util/errors.h"
#include "support/temp_dir.h"

using emission::TClassGerarXmlNfe;
using foundation::DateTime;

namespace {

// Exercises the static helpers of TClassGerarXmlNfe that need no database: building XML elements,
// formatting numbers, access keys, codes, text clean-up, dates and small file operations. Most
// tests run a table of inputs and expected results through one helper, so a new rule usually means
// a new row. Filhos prints the children of a node in order, without indentation or line breaks, so
// the element tests can compare whole XML texts. The key tests share kChave, and the file tests
// work in a temporary directory.
std::string Filhos(pugi::xml_node no) {
    std::ostringstream out;
    for (pugi::xml_node filho : no.children()) filho.print(out, "", pugi::format_raw);
    return out.str();
}

// --- element rule ---------------------------------------------------------

struct CasoTag {
    const char* nome;
    const char* valor;
    // When false, the exact text "0.00" is left out; "0" and "0.0000" are still written.
    bool gravarZero;
    // When true, an empty value is still left out unless the name is one of the six exceptions;
    // when false, a value of blanks is left out too.
    bool gravarVazio;
    const char* esperado;  // the parent's children after the call
};

// The zero and empty rules look at the value as passed, and trimming comes with the writing. So
// "0.00" without gravarZero is dropped while " 0.00" gets through and is written as 0.00, and
// three blanks become an empty element although "" writes nothing. Trimming earlier would change
// both results.
TEST(AdicionarTag, WritesOrLeavesOutByTheEmptyAndZeroRule) {
    const CasoTag casos[] = {
        {"xNome", "Loja", true, true, "<xNome>Loja</xNome>"},
        {"xNome", "  Loja  ", true, true, "<xNome>Loja</xNome>"},
        // an empty value: only the six excepted names, and only with gravarVazio
        {"xNome", "", true, true, ""},
        {"xNome", "", false, false, ""},
        {"CNPJ", "", true, true, "<CNPJ/>"},
        {"CNPJ", "", true, false, ""},
        {"CPF", "", true, true, "<CPF/>"},
        {"IE", "", true, true, "<IE/>"},
        {"cEAN", "", true, true, "<cEAN/>"},
        {"cEANTrib", "", true, true, "<cEANTrib/>"},
        {"idEstrangeiro", "", true, true, "<idEstrangeiro/>"},
        {"cnpj", "", true, true, ""},  // names are compared exactly
        // "0.000" is never written outside the exceptions
        {"qCom", "0.000", true, true, ""},
        {"CNPJ", "0.000", true, true, "<CNPJ>0.000</CNPJ>"},
        // "0.00" only with gravarZero
        {"vDesc", "0.00", true, true, "<vDesc>0.00</vDesc>"},
        {"vDesc", "0.00", false, true, ""},
        // other zeros are ordinary values
        {"vDesc", "0", false, true, "<vDesc>0</vDesc>"},
        {"pICMS", "0.0000", false, true, "<pICMS>0.0000</pICMS>"},
        {"vDesc", " 0.00", false, true, "<vDesc>0.00</vDesc>"},
        // blanks only: an empty element unless gravarVazio is cleared
        {"xCpl", "   ", true, true, "<xCpl/>"},
        {"xCpl", "   ", true, false, ""},
        // the text is escaped by the document
        {"xProd", "A & B <1>", true, true, "<xProd>A &amp; B &lt;1&gt;</xProd>"},
    };
    for (const auto& c : casos) {
        pugi::xml_document doc;
        pugi::xml_node pai = doc.append_child("det");
        TClassGerarXmlNfe::AdicionarTag(pai, c.nome, c.valor, c.gravarZero, c.gravarVazio);
        EXPECT_EQ(Filhos(pai), c.esperado) << c.nome << " = \"" << c.valor << "\" zero=" << c.gravarZero
                                           << " vazio=" << c.gravarVazio;
    }
}

// Elements come out in the order of the calls. The NF-e schema fixes the order of elements, so
// callers must add them in schema order.
TEST(AdicionarTag, AppendsAfterExistingChildren) {
    pugi::xml_document doc;
    pugi::xml_node pai = doc.append_child("emit");
    TClassGerarXmlNfe::AdicionarTag(pai, "CNPJ", "07364617000135");
    TClassGerarXmlNfe::AdicionarTag(pai, "xNome", "Loja");
    EXPECT_EQ(Filhos(pai), "<CNPJ>07364617000135</CNPJ><xNome>Loja</xNome>");
}

// Both elements are first created in the document itself. AdicionarNo then moves infNFe, with the
// attribute and child it already has, under NFe; a copy would leave a second infNFe beside NFe in
// the expected text.
TEST(CriarNo, CreatedElementMovesUnderItsParentWithAttributes) {
    pugi::xml_document doc;
    pugi::xml_node raiz = TClassGerarXmlNfe::CriarNo(doc, "NFe");
    pugi::xml_node inf = TClassGerarXmlNfe::CriarNo(doc, "infNFe");
    TClassGerarXmlNfe::AdicionarAtributo(inf, "versao", "4.00");
    TClassGerarXmlNfe::AdicionarTag(inf, "cUF", "43");
    TClassGerarXmlNfe::AdicionarNo(raiz, inf);
    EXPECT_EQ(Filhos(doc), "<NFe><infNFe versao=\"4.00\"><cUF>43</cUF></infNFe></NFe>");
}

// --- numbers --------------------------------------------------------------

TEST(Numeros, FormatarDecimalAndTruncarDecimais) {
    struct Formato {
        int casas;
        double valor;
        const char* texto;
    } formatos[] = {
        {0, 7, "7"},
        {4, 100, "100.0000"},
        {2, 0, "0.00"},
        {2, 12.345, "12.35"},  // rounded on 15 significant digits, half away from zero
        {2, 2.125, "2.13"},
        {2, -1.005, "-1.01"},
        {2, -0.001, "0.00"},  // rounds to zero: no sign
        {3, 1234567.8915, "1234567.892"},  // no thousands separator
        {2, 123456789012345.0, "123456789012345.00"},
        {2, -123456789012345.0, "-123456789012345.00"},
        {-1, 7.6, "8"},  // no decimals asked for: none written
    };
    for (const auto& f : formatos) {
        // The case -1.005 shows why rounding starts from 15 significant digits: the nearest double
        // lies slightly below 1.005 in size, so rounding it directly would give -1.00, while the
        // 15-digit value ends in an exact half and gives -1.01. The case 2.125 is exact in binary
        // and tells half away from zero (2.13) from half to even (2.12).
        EXPECT_EQ(TClassGerarXmlNfe::FormatarDecimal(f.casas, f.valor), f.texto) << f.casas << " " << f.valor;
    }

    // Cutting goes towards zero: -1.239 becomes -1.23, where a floor would give -1.24. The sum 0.1
    // + 0.2 is slightly above 0.3 in binary and must come back as plain 0.3.
    struct Corte {
        int casas;
        double valor;
        double esperado;
    } cortes[] = {
        {2, 1.239, 1.23}, {2, 1.23, 1.23}, {2, 5, 5}, {0, 7.9, 7}, {2, -1.239, -1.23}, {4, 0.1 + 0.2, 0.3},
    };
    for (const auto& c : cortes) {
        // EXPECT_EQ compares doubles exactly, so the result must be the same double as the
        // literal, with no leftover from scaling.
        EXPECT_EQ(TClassGerarXmlNfe::TruncarDecimais(c.casas, c.valor), c.esperado) << c.casas << " " << c.valor;
    }
}

// --- access key -----------------------------------------------------------

TEST(DigitoVerificadorChave, ModulusElevenOverTheFirst43Digits) {
    // The weights run 2 to 9 from the right and then start again at 2. The digit is 11 minus the
    // remainder of the sum by 11, and remainders 0 and 1 give "0". For a last digit 5 the sum is
    // 10, so the digit is 1; for a leading 1 the weight 4 gives 7.
    const std::pair<std::string, std::string> casos[] = {
        {"4317120736461700013555000000012014100012014", "6"},  // remainder 5
        {"1318101792142700012565001000000030988725117", "0"},  // remainder 0
        {"4120032328508900018565001000001305181782249", "6"},
        {std::string(42, '0') + "6", "0"},             // 6*2 = 12: remainder 1
        {std::string(42, '0') + "1", "9"},             // 2: remainder 2
        {std::string(42, '0') + "5", "1"},             // 10: remainder 10
        {"1" + std::string(42, '0'), "7"},             // the 43rd digit from the right weighs 4
        {"  4317120736461700013555000000012014100012014  ", "6"},  // trimmed
    };
    for (const auto& [chave, digito] : casos) EXPECT_EQ(TClassGerarXmlNfe::DigitoVerificadorChave(chave), digito) << chave;
}

TEST(DigitoVerificadorChave, NonDigitIsAClearError) {
    EXPECT_THROW(TClassGerarXmlNfe::DigitoVerificadorChave("43171207364617000135550000000120141000120X4"),
                 foundation::Erro);
    // Blanks at the ends are trimmed, but one inside the key counts as a non-digit.
    EXPECT_THROW(TClassGerarXmlNfe::DigitoVerificadorChave("4317 1207"), foundation::Erro);
}

// Split into its fields: state 43, year and month 1712, CNPJ 07364617000135, model 55, series 000,
// number 000012014, emission type 1, numeric code 00012014, check digit 6. The substr positions in
// the tests below follow this layout.
const std::string kChave = "43171207364617000135550000000120141000120146";

// The emission type stands at index 34 and weighs 2. Going from 1 to 9 adds 16 to a sum that left
// remainder 5; 21 leaves 10, so the check digit changes from 6 to 1. Putting type 1 back must
// restore the original key.
TEST(RecalcularChave, ReplacesTpEmisAndCheckDigit) {
    const std::string nova = TClassGerarXmlNfe::RecalcularChave(kChave, "9");
    ASSERT_EQ(nova.size(), 44u);
    EXPECT_EQ(nova.substr(0, 34), kChave.substr(0, 34));
    EXPECT_EQ(nova[34], '9');
    EXPECT_EQ(nova.substr(35, 8), kChave.substr(35, 8));
    EXPECT_EQ(nova.substr(43), TClassGerarXmlNfe::DigitoVerificadorChave(nova.substr(0, 43)));
    EXPECT_EQ(TClassGerarXmlNfe::RecalcularChave(nova, "1"), kChave);
}

TEST(CorrigirChaveAcesso, FixesMonthAndCnpjWithANewCheckDigit) {
    const DateTime dez2017 = DateTime::FromParts(2017, 12, 20, 10, 0, 0);
    const DateTime jan2018 = DateTime::FromParts(2018, 1, 3);
    const std::string cnpj = "07364617000135";
    const std::string outroCnpj = "11222333000181";

    // both right: the key as given, even with a stale check digit
    EXPECT_EQ(TClassGerarXmlNfe::CorrigirChaveAcesso(kChave, cnpj, dez2017), kChave);
    // The right digit is 6. A key whose month and CNPJ already agree is returned before any digit
    // is computed, so the wrong 0 survives.
    const std::string digitoErrado = kChave.substr(0, 43) + "0";
    EXPECT_EQ(TClassGerarXmlNfe::CorrigirChaveAcesso(digitoErrado, cnpj, dez2017), digitoErrado);

    // Month wrong, CNPJ wrong, then both wrong: either one alone must trigger the repair.
    struct Caso {
        DateTime data;
        std::string cnpj;
    } casos[] = {{jan2018, cnpj}, {dez2017, outroCnpj}, {jan2018, outroCnpj}};
    for (const auto& c : casos) {
        const std::string k = TClassGerarXmlNfe::CorrigirChaveAcesso(kChave, c.cnpj, c.data);
        ASSERT_EQ(k.size(), 44u);
        EXPECT_EQ(k.substr(0, 2), "43");
        EXPECT_EQ(k.substr(2, 4), c.data.Year() == 2018 ? "1801" : "1712");
        EXPECT_EQ(k.substr(6, 14), c.cnpj);
        // Model, series, number, emission type and numeric code are carried over, so the key still
        // names the same note.
        EXPECT_EQ(k.substr(20, 23), kChave.substr(20, 23));
        EXPECT_EQ(k.substr(43), TClassGerarXmlNfe::DigitoVerificadorChave(k.substr(0, 43))) << k;
    }
}

TEST(ChaveDeAcesso, MalformedKeysAreClearErrors) {
    const DateTime data = DateTime::FromParts(2017, 12, 20);
    // One digit short, one too many, a letter at index 20, empty, and a leading blank with the
    // length still 44. The last one shows that these two methods don't trim, unlike
    // DigitoVerificadorChave.
    const std::string ruins[] = {kChave.substr(0, 43), kChave + "1", kChave.substr(0, 20) + "A" + kChave.substr(21),
                                 "", " " + kChave.substr(1)};
    for (const auto& k : ruins) {
        EXPECT_THROW(TClassGerarXmlNfe::RecalcularChave(k, "9"), foundation::Erro) << k;
        EXPECT_THROW(TClassGerarXmlNfe::CorrigirChaveAcesso(k, "07364617000135", data), foundation::Erro) << k;
    }
    // The emission type must be exactly one character, or the key would no longer have 44
    // positions.
    EXPECT_THROW(TClassGerarXmlNfe::RecalcularChave(kChave, ""), foundation::Erro);
    EXPECT_THROW(TClassGerarXmlNfe::RecalcularChave(kChave, "10"), foundation::Erro);
    // The CNPJ must come as 14 bare digits: a lost leading zero and the punctuated form are both
    // refused, and so is a date without a value.
    EXPECT_THROW(TClassGerarXmlNfe::CorrigirChaveAcesso(kChave, "7364617000135", data), foundation::Erro);
    EXPECT_THROW(TClassGerarXmlNfe::CorrigirChaveAcesso(kChave, "07.364.617/0001-35", data), foundation::Erro);
    EXPECT_THROW(TClassGerarXmlNfe::CorrigirChaveAcesso(kChave, "07364617000135", DateTime()), foundation::Erro);
}

TEST(FormatarChaveAcesso, ElevenGroupsOfFour) {
    EXPECT_EQ(TClassGerarXmlNfe::FormatarChaveAcesso(kChave), "4317 1207 3646 1700 0135 5500 0000 0120 1410 0012 0146");
    // A last group shorter than four stays as it is, with no padding or trailing blank.
    EXPECT_EQ(TClassGerarXmlNfe::FormatarChaveAcesso("431712"), "4317 12");
    EXPECT_EQ(TClassGerarXmlNfe::FormatarChaveAcesso(""), "");
}

// --- state codes, GTIN, status codes --------------------------------------

TEST(CodigoIBGEUF, ExactUpperCaseAbbreviations) {
    // Anything but an exact upper-case abbreviation from the table gives 0, also with a blank in
    // front, so callers must trim and raise the case themselves.
    const std::pair<const char*, int> casos[] = {{"RO", 11}, {"AM", 13}, {"TO", 17}, {"MA", 21}, {"BA", 29},
                                                 {"MG", 31}, {"SP", 35}, {"PR", 41}, {"RS", 43}, {"MS", 50},
                                                 {"DF", 53}, {"rs", 0},  {"Rs", 0},  {" RS", 0}, {"", 0},
                                                 {"XX", 0},  {"EX", 0}};
    for (const auto& [uf, codigo] : casos) EXPECT_EQ(TClassGerarXmlNfe::CodigoIBGEUF(uf), codigo) << uf;
}

// Accepted lengths are 8, 12, 13 and 14. The flag picks the second code in place of the first, and
// there is no falling back: with "REF-1" as the second code the result is empty although the first
// is valid. Blanks are not trimmed.
TEST(ValidarGTIN, DigitsOfAGtinLengthOrEmpty) {
    struct Caso {
        bool alternativo;
        const char* codigo;
        const char* outro;
        const char* esperado;
    } casos[] = {
        {false, "7891234567895", "", "7891234567895"},
        {false, "12345670", "", "12345670"},
        {false, "123456789012", "", "123456789012"},
        {false, "12345678901231", "", "12345678901231"},
        {false, "789123456789A", "", ""},
        {false, "1234567", "", ""},
        {false, "123456789", "", ""},
        {false, "", "7891234567895", ""},
        {false, " 7891234567895", "", ""},
        {false, "SEM GTIN", "", ""},
        {true, "7891234567895", "12345670", "12345670"},
        {true, "7891234567895", "REF-1", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TClassGerarXmlNfe::ValidarGTIN(c.alternativo, c.codigo, c.outro), c.esperado) << c.codigo;
    }
}

TEST(CStat, AuthorisedAndDeniedSetsAreExactTexts) {
    for (const char* s : {"100", "150"}) {
        EXPECT_TRUE(TClassGerarXmlNfe::CStatAutorizado(s));
        EXPECT_TRUE(TClassGerarXmlNfe::NotaAutorizada(s));
        EXPECT_FALSE(TClassGerarXmlNfe::CStatDenegado(s));
    }
    for (const char* s : {"301", "302", "303"}) {
        EXPECT_TRUE(TClassGerarXmlNfe::CStatDenegado(s));
        EXPECT_FALSE(TClassGerarXmlNfe::CStatAutorizado(s));
    }
    // Statuses in neither set, along with near misses: blanks or an extra zero around 100 must not
    // count as authorised.
    for (const char* s : {"", "101", "135", "205", "110", " 100", "100 ", "0100"}) {
        EXPECT_FALSE(TClassGerarXmlNfe::CStatAutorizado(s)) << s;
        EXPECT_FALSE(TClassGerarXmlNfe::CStatDenegado(s)) << s;
    }
}

TEST(EventoRegistrado, FirstStatusFromTheEventAnswerOn) {
    // The search starts at the first retEvento, so the 128 of the batch is passed over. Just the
    // first event's status counts: 573 followed by an event with 135 gives false. With no
    // retEvento the first cStat of the whole text is used, as in the bare 135 case. Of the event
    // statuses tried here, 101 and 135 count as registered, 573 and 155 don't.
    const std::pair<const char*, bool> casos[] = {
        {"<retEnvEvento><cStat>128</cStat><retEvento><infEvento><cStat>135</cStat></infEvento></retEvento>", true},
        {"<retEnvEvento><cStat>128</cStat><retEvento><infEvento><cStat>101</cStat></infEvento></retEvento>", true},
        {"<retEnvEvento><cStat>128</cStat><retEvento><infEvento><cStat>573</cStat></infEvento></retEvento>"
         "<retEvento><infEvento><cStat>135</cStat></infEvento></retEvento>",
         false},
        {"<retEnvEvento><cStat>135</cStat><retEvento><infEvento><cStat>155</cStat></infEvento></retEvento>", false},
        {"<cStat>135</cStat>", true},
        {"<retEvento><xMotivo>sem status</xMotivo></retEvento>", false},
        {"", false},
    };
    for (const auto& [resposta, registrado] : casos) {
        EXPECT_EQ(TClassGerarXmlNfe::EventoRegistrado(resposta), registrado) << resposta;
    }
}

// --- texts ----------------------------------------------------------------

TEST(RemoverAcentos, ReplacesLettersAndDropsSymbolsByCharacter) {
    // A dropped symbol leaves the blanks around it, hence the two blanks in "Acai  Cia". The
    // literal with \x1F is split in two because the b after it is a hex digit and would be read as
    // part of the escape.
    const std::pair<std::string, std::string> casos[] = {
        {"  Açaí & Cia  ", "Acai  Cia"},
        {"São João", "Sao Joao"},
        {"ÀÁÂÃÄÅ àáâãäå ÈÉÊË èéêë", "AAAAAA aaaaaa EEEE eeee"},
        {"ÌÍÎÏìíîï ÒÓÔÕÖòóôõö ÙÚÛÜùúûü", "IIIIiiii OOOOOooooo UUUUuuuu"},
        {"Çç ÝŸýÿ Ññ €", "Cc YYyy Nn C"},
        {"d'água; \"x\"", "dagua x"},
        {"ØøÐÞþðÆßæ¼½¡¾£©¥®§ª¤²¦³«¹¬¯µº¶´·¨°±¸»¿×¢÷“”", ""},
        {"a\x1F" "b", "ab"},
        {"n° 12, 1º andar", "n 12, 1 andar"},
        {"Ação\t", "Acao"},
        {"日本 ‘x’ – ok", "日本 ‘x’ – ok"},  // characters outside both lists stay
        {"caf\xE9", "caf\xE9"},          // a stray byte is kept as it stands
        {"", ""},
    };
    for (const auto& [entrada, esperado] : casos) {
        EXPECT_EQ(TClassGerarXmlNfe::RemoverAcentos(entrada), esperado) << entrada;
    }
}

TEST(Textos, DigitsLeadingZerosAndMarkers) {
    EXPECT_EQ(TClassGerarXmlNfe::SomenteNumeros("07.364.617/0001-35"), "07364617000135");
    EXPECT_EQ(TClassGerarXmlNfe::SomenteNumeros("abc"), "");
    // Non-digits go first and then the leading zeros, so "00A12" gives "12" rather than "A12". A
    // text of zeros ends up empty, not "0".
    EXPECT_EQ(TClassGerarXmlNfe::RemoverZerosEsquerda("00A12"), "12");
    EXPECT_EQ(TClassGerarXmlNfe::RemoverZerosEsquerda("000"), "");
    EXPECT_EQ(TClassGerarXmlNfe::RemoverZerosEsquerda(" 0 70"), "70");
    EXPECT_EQ(TClassGerarXmlNfe::RemoverZerosEsquerda(""), "");

    EXPECT_EQ(TClassGerarXmlNfe::TextoEntreTags("<a>", "</a>", "x<a>valor</a>y"), "valor");
    // An empty pair is a result of its own and gives ""; the fourth argument comes back only when
    // a tag is missing.
    EXPECT_EQ(TClassGerarXmlNfe::TextoEntreTags("<a>", "</a>", "<a></a>", "antes"), "");
    EXPECT_EQ(TClassGerarXmlNfe::TextoEntreTags("<a>", "</a>", "<a>sem fim", "antes"), "antes");
    EXPECT_EQ(TClassGerarXmlNfe::TextoEntreTags("<a>", "</a>", "sem inicio</a>", "antes"), "antes");
    EXPECT_EQ(TClassGerarXmlNfe::TextoEntreTags("<a>", "</a>", "</a><a>x</a>"), "");  // first closing comes first
}

// --- dates ----------------------------------------------------------------

TEST(Datas, XmlDateTimeFromFixedPositions) {
    EXPECT_EQ(TClassGerarXmlNfe::FormatarData(DateTime::FromParts(2024, 3, 5, 14, 7, 9)), "2024-03-05");
    EXPECT_EQ(TClassGerarXmlNfe::FormatarData(DateTime()), "");

    const DateTime esperado = DateTime::FromParts(2024, 3, 5, 14, 7, 9);
    // The offset is ignored: the clock time is taken as written and not shifted. Missing seconds
    // count as 0, and a date alone means midnight.
    EXPECT_EQ(TClassGerarXmlNfe::ConverterDataHoraXML("2024-03-05T14:07:09-03:00"), esperado);
    EXPECT_EQ(TClassGerarXmlNfe::ConverterDataHoraXML("2024-03-05T14:07:09"), esperado);
    EXPECT_EQ(TClassGerarXmlNfe::ConverterDataHoraXML("2024-03-05T14:07"), DateTime::FromParts(2024, 3, 5, 14, 7));
    EXPECT_EQ(TClassGerarXmlNfe::ConverterDataHoraXML("2024-03-05"), DateTime::FromParts(2024, 3, 5));
    // Beside malformed texts these include well-formed but impossible values: month 13, 29
    // February in a year that isn't a leap year, and hour 25.
    for (const char* ruim : {"", "abc", "2024-13-05T10:00:00", "2023-02-29T10:00:00", "2024-03-05T25:00:00",
                             "2024-03-05T1x:00:00", "05/03/2024 10:00:00"}) {
        EXPECT_THROW(TClassGerarXmlNfe::ConverterDataHoraXML(ruim), foundation::Erro) << ruim;
    }
}

// --- files ----------------------------------------------------------------

TEST(RemoverXmlnsVazio, RemovesEveryEmptyNamespaceKeepingTheRest) {
    testsupport::TempDir dir;
    const auto arquivo = dir / "XML_NFCE1_1.XML";
    testsupport::WriteFile(arquivo, "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                                    "<infNFe xmlns=\"\"><det xmlns=\"\" nItem=\"1\"/></infNFe>\r\n</NFe>");
    TClassGerarXmlNfe::RemoverXmlnsVazio(arquivo);
    // The attribute is cut out of the text and the rest stays byte for byte: the blank before it
    // remains, giving "<infNFe >" and two blanks in det, and the CRLF line ends are kept. The
    // namespace with a value on NFe is untouched.
    EXPECT_EQ(testsupport::ReadFile(arquivo), "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                                              "<infNFe ><det  nItem=\"1\"/></infNFe>\r\n</NFe>");
    // A missing file is an error here, while ApagarArquivo accepts it quietly.
    EXPECT_THROW(TClassGerarXmlNfe::RemoverXmlnsVazio(dir / "nao_existe.xml"), foundation::Erro);
}

TEST(ApagarArquivo, DeletesAndIgnoresAMissingFile) {
    testsupport::TempDir dir;
    const auto arquivo = dir / "a.xml";
    testsupport::WriteFile(arquivo, "x");
    TClassGerarXmlNfe::ApagarArquivo(arquivo);
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    EXPECT_NO_THROW(TClassGerarXmlNfe::ApagarArquivo(arquivo));
}

TEST(VersaoMSXML, NamesTheParserVersion) { EXPECT_FALSE(TClassGerarXmlNfe::VersaoMSXML().empty()); }

}  // namespace
