// ctest-label: utils
#include "foundation/util/funcoes.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/util/errors.h"
#include "foundation/util/funcoes_quorvix.h"
#include "support/temp_dir.h"

using namespace foundation;

namespace {

// Fixes the results of the general helpers: padding, rounding, series numbers, check digits, text
// replacement, folder listings and property access by name. Most tests run a table of inputs and
// expected results through one function, and the rows do not depend on each other. Where TFuncoes,
// TFuncoesQuorvix and the free functions follow different rules for the same job, the expected
// values show the difference. The record declared here serves the last test, which reaches its two
// fields through the property table.
struct TRegistroTeste {
    std::string NOME;
    int IDADE = 0;
    static const PropertyTable& Properties() {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid.
        static const EntityTable<TRegistroTeste> tabela(
            "TRegistroTeste", {Prop<&TRegistroTeste::NOME>("NOME"), Prop<&TRegistroTeste::IDADE>("IDADE")});
        return tabela;
    }
};

}  // namespace

// The three zero-padding rules side by side: TFuncoes and the free function
// keep the last n characters of a longer text, TFuncoesQuorvix keeps it whole.
TEST(Funcoes, ZerosEsquerdaVariants) {
    struct {
        const char* texto;
        int n;
        const char* tfuncoes;  // also the free function
        const char* quorvix;
    } casos[] = {
        {" 12345 ", 3, "345", "12345"},
        {"7", 3, "007", "007"},
        {"  ", 2, "00", "00"},
        {"", 0, "", ""},
        {"123", 3, "123", "123"},
        {"abc", 5, "00abc", "00abc"},
        {"ção", 4, "0ção", "0ção"},
        {"12", -1, "", "12"},
    };
    // The text is trimmed before it is measured: " 12345 " with 3 gives "345" where the end is
    // kept and "12345" where the text stays whole. Length counts characters and not bytes, so
    // "ção" has 3 and needs one zero to reach 4. A width of -1 yields "" under the first rule and
    // leaves "12" alone under the second.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("'") + c.texto + "' " + std::to_string(c.n));
        EXPECT_EQ(TFuncoes::ZerosEsquerda(c.texto, c.n), c.tfuncoes);
        EXPECT_EQ(ZerosEsquerda(c.texto, c.n), c.tfuncoes);
        EXPECT_EQ(TFuncoesQuorvix::ZerosEsquerda(c.texto, c.n), c.quorvix);
    }
    EXPECT_EQ(TFuncoesQuorvix::ZerosEsquerdaInteiro(7, 2), "07");
    EXPECT_EQ(TFuncoesQuorvix::ZerosEsquerdaInteiro(123, 2), "123");
}

TEST(Funcoes, AlignmentAndBlanks) {
    EXPECT_EQ(TFuncoes::AlinharDireita("abc", 5), "  abc");
    EXPECT_EQ(TFuncoes::AlinharDireita("abcdef", 3), "def");
    EXPECT_EQ(TFuncoes::AlinharDireita("abc", 0), "");
    EXPECT_EQ(TFuncoes::AlinharEsquerda(" ab cdef", 4), "ab  ");  // first 4 (" ab "), trimmed, padded
    // Nine characters in eleven UTF-8 bytes, so three blanks are added; counting bytes would add
    // one.
    EXPECT_EQ(TFuncoes::AlinharEsquerda("Descrição", 12), "Descrição   ");
    EXPECT_EQ(AlinharEsquerda("abc", -2), "");
    EXPECT_EQ(Espacos(3), "   ");
    EXPECT_EQ(Espacos(-3), "");
    EXPECT_EQ(Direita("abcdef", 2), "ef");
    EXPECT_EQ(Direita("ab", 5), "ab");
    EXPECT_EQ(Direita("ab", 0), "");
    // The last argument decides about longer text: true cuts it to the width, false leaves it
    // whole.
    EXPECT_EQ(TFuncoesQuorvix::CompletarDireita("abcdef", 4, true), "abcd");
    EXPECT_EQ(TFuncoesQuorvix::CompletarDireita("abcdef", 4, false), "abcdef");
    EXPECT_EQ(TFuncoesQuorvix::CompletarDireita("ab", 4, false), "ab  ");
    EXPECT_EQ(SomenteNumeros("(85) 3333-44.55 x"), "8533334455");
    EXPECT_EQ(TFuncoes::IIf(true, std::string("a"), std::string("b")), "a");
    EXPECT_EQ(IIf(false, 1, 2), 2);
    EXPECT_DOUBLE_EQ(TFuncoes::Dividir(1, 4), 0.25);
    // A zero divisor gives 0 instead of infinity.
    EXPECT_DOUBLE_EQ(TFuncoes::Dividir(1, 0), 0);
    // Every bit of the mask has to be set. 1110 contains both bits of 0110, while 1010 shares just
    // one of them with it.
    EXPECT_TRUE(TFuncoes::BitLigado(0b1110, 0b0110));
    EXPECT_FALSE(TFuncoes::BitLigado(0b1010, 0b0110));
}

// The two rounding rules on their own values: the free function scales
// first, TFuncoesQuorvix rounds the text of the value itself.
TEST(Funcoes, RoundingVariants) {
    // A half goes away from zero, so 2.125 becomes 2.13 and, below, -2.5 becomes -3.
    EXPECT_DOUBLE_EQ(TFuncoesQuorvix::Arredondar(2, 2.125), 2.13);
    EXPECT_DOUBLE_EQ(TFuncoesQuorvix::Arredondar(0, -2.5), -3);
    // The double nearest to 1.005 lies slightly below it, so rounding its exact binary value would
    // give 1.00. Working on the text "1.005" gives 1.01.
    EXPECT_DOUBLE_EQ(TFuncoesQuorvix::Arredondar(2, 1.005), 1.01);
}

// The letters A to G stand for the leading pairs 91 to 97, so 920 is stored as "B0" and 979 as
// "G9". The second argument asks for the letter form; without it letters turn back into digits.
// The third then takes 900 off a series that had letters: "B0" gives 20, and "ABC" gives 919293 -
// 900 = 918393. A plain "920" is not reduced. Short numbers come out with two digits, while
// four-character texts are returned untouched, blanks included.
TEST(Funcoes, ConverterSerie) {
    struct {
        const char* serie;
        bool paraLetra, reduzir;
        const char* esperado;
    } casos[] = {
        {"1", false, false, "01"},   {"1", true, false, "01"},      {"010", false, false, "10"},
        {" 5 ", false, false, "05"}, {"0", false, false, "00"},     {"79", false, false, "79"},
        {"80", false, false, "80"},  {"100", false, false, "100"},  {"100", true, false, "100"},
        {"920", true, false, "B0"},  {"910", true, false, "A0"},    {"970", true, false, "G0"},
        {"920", false, false, "920"}, {"920", false, true, "920"},  {"B0", false, false, "920"},
        {"B0", false, true, "20"},   {"b0", false, false, "920"},   {"G9", false, true, "79"},
        {"A", false, false, "A"},    {"B0", true, false, "B0"},     {"XY", false, false, "00"},
        {"", false, false, "00"},    {"", true, false, ""},         {"0001", false, false, "0001"},
        {" 1234 ", true, false, " 1234 "}, {"ABC", false, false, "919293"}, {"ABC", false, true, "918393"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TFuncoes::ConverterSerie(c.serie, c.paraLetra, c.reduzir), c.esperado)
            << "'" << c.serie << "' " << c.paraLetra << c.reduzir;
    }
    // Stored form and shown form go back and forth.
    for (int serie : {1, 9, 10, 79, 80, 99, 100, 889, 900, 910, 915, 920, 979}) {
        // For 920 the steps are "920", "B0" and "920" again. The comparison is by number because 1
        // comes back as "01".
        const std::string mostrada = TFuncoes::ConverterSerie(std::to_string(serie), false, false);
        const std::string gravada = TFuncoes::ConverterSerie(mostrada, true, false);
        EXPECT_EQ(std::stoi(TFuncoes::ConverterSerie(gravada, false, false)), serie) << gravada;
    }
}

TEST(Funcoes, SerieEspecial) {
    struct {
        const char* serie;
        bool esperado;
    } casos[] = {{"909", false}, {"910", true}, {"999", true}, {"1", false}, {"B0", true},
                 {"H1", false},  {"", false},   {"a0", false}, {"-5", false}};
    // The range runs from 910 to 999, and "B0" counts because it reads as 920. A lower-case letter
    // is refused here, although ConverterSerie accepts "b0".
    for (const auto& c : casos) EXPECT_EQ(TFuncoes::SerieEspecial(c.serie), c.esperado) << c.serie;
}

TEST(Funcoes, CpfCnpjAndModulo11) {
    struct {
        const char* numero;
        const char* tipo;
        bool valido;
    } casos[] = {
        {"52998224725", "F", true},      {"52998224724", "F", false},   {"11144477735", "", true},
        {"11111111111", "F", false},     {"00000000000", "F", false},   {"529.982.247-25", "F", false},
        {"5299822472", "F", false},      {"529982247250", "F", false},  {"", "F", false},
        {"11222333000181", "J", true},   {"11222333000182", "J", false}, {"11.222.333/0001-81", "J", false},
        {"11222333000181", "F", false},  {"52998224725", "J", false},   {"00000000000000", "J", false},
        {"1122233300018a", "J", false},  {" 52998224725", "F", false},
    };
    // Only bare digits of the exact length pass, 11 for "F" and 14 for "J", so masks and blanks
    // are refused. Numbers made of one repeated digit are refused although 11111111111 has
    // matching check digits.
    for (const auto& c : casos) EXPECT_EQ(ValidarCpfCnpj(c.numero, c.tipo), c.valido) << c.numero << " " << c.tipo;

    struct {
        const char* digitos;
        const char* digito;
    } modulo[] = {
        {"0", "0"},          // remainder 0
        {"6", "0"},          // 12: remainder 1
        {"5", "1"},          // 10: remainder 10
        {"1", "9"},          // 2
        {"112223330001", "8"}, {"1122233300018", "1"},
        {" 112223330001 ", "8"}, {"", "0"},
    };
    // Weights 2 to 9 run from the right and start over, and the digit is 11 minus the remainder,
    // or 0 when the remainder is 0 or 1. For "5" the sum is 10, which gives 1. "112223330001" sums
    // to 102, remainder 3, digit 8; with that 8 appended the sum is 120, remainder 10, digit 1.
    // These are the last two digits of the valid 11222333000181 above.
    for (const auto& c : modulo) EXPECT_EQ(DigitoModulo11(c.digitos), c.digito) << c.digitos;
    EXPECT_THROW(DigitoModulo11("12a"), Erro);
    // The mask is chosen by the length of the number, 11 or 14 digits.
    EXPECT_EQ(TFuncoes::MascaraCpfCnpj("52998224725"), "000\\.000\\.000\\-00;0;");
    EXPECT_EQ(TFuncoes::MascaraCpfCnpj("11222333000181"), "00\\.000\\.000\\/0000\\-00;0;");
}

TEST(Funcoes, GtinCheckDigitAndPrefix) {
    struct {
        const char* codigo;
        bool valido;
    } gtins[] = {
        {"7891000315507", true},  {"7891000315508", false}, {"96385074", true},    {"96385075", false},
        {"036000291452", true},   {"036000291453", false},  {"17891000315504", true}, {"17891000315505", false},
        {"789100031550", false},  // 12 digits, wrong check digit
        {"789100031", false},     {"78910003155A7", false}, {"", false},           {" 7891000315507", false},
        {"0000000000000", true},
    };
    // Weights 3 and 1 alternate from the digit left of the check digit. For 7891000315507 the sum
    // is 73, and 7 more reach the next ten, 80. Lengths 8, 12, 13 and 14 can be valid, and all
    // zeros pass because their sum is 0.
    for (const auto& c : gtins) EXPECT_EQ(TFuncoesQuorvix::GtinValido(c.codigo), c.valido) << c.codigo;

    // The first three digits of a 13-digit code, at the edges of the runs.
    struct {
        const char* prefixo;
        bool valido;
    } prefixos[] = {
        {"000", true},  {"001", true},  {"139", true},  {"140", false}, {"199", false}, {"200", true},
        {"380", true},  {"381", false}, {"382", false}, {"383", true},  {"384", false}, {"441", false},
        {"450", true},  {"472", false}, {"509", true},  {"510", false}, {"535", true},  {"536", false},
        {"599", true},  {"602", false}, {"789", true},  {"790", true},  {"791", false}, {"850", true},
        {"851", false}, {"899", true},  {"919", true},  {"920", false}, {"929", false}, {"977", true},
        {"985", false}, {"989", false}, {"990", true},  {"999", true},
    };
    for (const auto& c : prefixos) {
        // The ten digits only fill the code up to 13. 7891234567890 has a wrong check digit and is
        // still expected to pass, so this function judges the prefix alone.
        const std::string codigo = std::string(c.prefixo) + "1234567890";
        EXPECT_EQ(TFuncoesQuorvix::PrefixoGtinValido(codigo), c.valido) << c.prefixo;
    }
    struct {
        const char* codigo;
        bool valido;
    } especiais[] = {
        {"0000012345678", false},  // "00000"
        {"0000112345678", true},   {"0001123456789", true},  {"0009123456789", true},
        {"00009123", true},        {"9212345678901", false},  {"9923456789012", true},
        {" 7891000315507 ", true}, {"", false},              {"789100031550", true},
        {"789100031", false},      {"78910003155A7", false}, {"1401234567890", false},
    };
    // Unlike GtinValido, this one accepts blanks around the code. It also accepts 789100031550,
    // whose check digit GtinValido refuses.
    for (const auto& c : especiais) EXPECT_EQ(TFuncoesQuorvix::PrefixoGtinValido(c.codigo), c.valido) << c.codigo;
}

TEST(Funcoes, ValidarCodigoNumerico) {
    struct {
        int64_t codigo, nota;
        int tamanho;
        bool valido;
    } casos[] = {
        {0, 1, 8, false},         {11111111, 1, 8, false}, {12345678, 1, 8, false}, {1234567, 1, 8, false},
        {90123456, 1, 8, false},  {12345679, 1, 8, true},  {4711, 4711, 8, false},  {4711, 4712, 8, true},
        {123456789, 1, 8, false},  // its last 8 digits are a run
    };
    // The code is judged as text of exactly `tamanho` digits. 1234567 becomes "01234567", a run,
    // and 90123456 is one too because 9 is followed by 0. Repeated digits and a code equal to the
    // note number are refused. 12345679 passes because its last step breaks the run.
    for (const auto& c : casos) {
        EXPECT_EQ(TFuncoes::ValidarCodigoNumerico(c.codigo, c.nota, c.tamanho), c.valido) << c.codigo;
    }
}

TEST(Funcoes, TextSearchesAndReplacement) {
    EXPECT_TRUE(ContemTexto("b", "abc"));
    // An empty search text is never found, unlike with std::string::find, which finds it at
    // position 0.
    EXPECT_FALSE(ContemTexto("", "abc"));
    EXPECT_FALSE(ContemTexto("x", ""));

    struct {
        const char* texto;
        const char* antigo;
        const char* novo;
        const char* esperado;
    } casos[] = {
        {"<a xmlns=\"\">x</a>", " xmlns=\"\"", "", "<a>x</a>"},
        {"a  b   c", "  ", " ", "a b c"},  // replacements form new occurrences: repeated
        {"aaaa", "aa", "a", "a"},
        {"ab", "b", "bb", "abb"},          // the new text contains the old: one pass, and it ends
        {"x.y", ".", "..", "x..y"},
        {"abc", "", "x", "abc"},
        {"abc", "b", "b", "abc"},
        {"", "a", "b", ""},
        {"bba", "ba", "ab", "abb"},
    };
    // Replacement repeats until the old text is gone: "bba" becomes "bab" and then "abb". An empty
    // old text changes nothing.
    for (const auto& c : casos) {
        EXPECT_EQ(SubstituirTexto(c.texto, c.antigo, c.novo), c.esperado) << c.texto << " / " << c.antigo;
    }
}

TEST(Funcoes, MicrosoftMailAndHosts) {
    struct {
        const char* endereco;
        bool microsoft;
    } casos[] = {
        {"joao@hotmail.com.br", true}, {"joao@outlook.com.br", true}, {"joao@live.com.br", true},
        {"joao@hotmail.com", true},    // a part of the list matches too
        {"joao@gmail.com", false},     {"joao@hotmail.com.br.x", false}, {"", false},
        {"live", true},                // no "@": the whole text is looked for
    };
    // The part after "@" is looked for inside a list of domains, so a shortened domain matches and
    // a longer one does not.
    for (const auto& c : casos) EXPECT_EQ(TFuncoes::EmailContaMicrosoft(c.endereco), c.microsoft) << c.endereco;
    EXPECT_TRUE(TFuncoes::ServidorMicrosoft("smtp-mail.outlook.com"));
    EXPECT_TRUE(TFuncoes::ServidorMicrosoft("smtp.live.com.hotmail"));
    EXPECT_FALSE(TFuncoes::ServidorMicrosoft("smtp.gmail.com"));
}

TEST(Funcoes, SubstituicaoTributaria) {
    struct {
        const char* csosn;
        const char* cst;
        bool simples, esperado;
    } casos[] = {
        {"1201", "", true, true}, {"201", "", true, true},   {"0500", "", true, true}, {"1102", "", true, false},
        {"900", "", true, true},  {"", "060", false, true},  {"", "60", false, true},  {"", "000", false, false},
        {"", "170", false, true}, {"", "0060", false, false}, {"1201", "000", false, false},
    };
    // The flag picks the code that counts: in the last row CSOSN 1201 is ignored because `simples`
    // is false. One digit may stand before the code proper, so "1201" acts like "201" and "170"
    // like "70", but the four digits of "0060" are too many for a CST.
    for (const auto& c : casos) {
        EXPECT_EQ(TemSubstituicaoTributaria(c.csosn, c.cst, c.simples), c.esperado) << c.csosn << "/" << c.cst;
    }
}

TEST(Funcoes, ContingencyAuthoriserOfTheState) {
    struct {
        const char* uf;
        const char* sigla;
    } casos[] = {{"SP", "VA"}, {"AC", "VA"}, {"TO", "VA"}, {"BA", "VR"}, {"PR", "VR"}, {"AM", "VR"},
                 {"XX", ""},   {"", ""},     {"S", ""},    {"|", ""},    {"SP|", ""},  {"sp", ""}};
    // Only a whole two-letter code in capitals matches. The rows "S", "|" and "SP|" would be found
    // by a plain search in a list joined with bars.
    for (const auto& c : casos) EXPECT_EQ(SiglaContingenciaVirtualUF(c.uf), c.sigla) << c.uf;
}

TEST(Funcoes, ListarArquivos) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "b.txt", "b");
    testsupport::WriteFile(dir / ".oculto", "o");
    testsupport::WriteFile(dir / "a.xml", "a");
    std::filesystem::create_directory(dir / "sub");
    testsupport::WriteFile(dir / "sub" / "dentro.txt", "d");
    const std::string pasta = dir.path().string();

    // The files were written in another order, so the result is sorted by name. Hidden files are
    // included, and the folder is left out.
    EXPECT_EQ(TFuncoes::ListarArquivos(pasta, false),
              (std::vector<std::string>{pasta + "/.oculto", pasta + "/a.xml", pasta + "/b.txt"}));
    // The flag adds the subfolder itself but not the file inside it, and a slash at the end of the
    // path is not doubled.
    EXPECT_EQ(TFuncoes::ListarArquivos(pasta + "/", true),
              (std::vector<std::string>{pasta + "/.oculto", pasta + "/a.xml", pasta + "/b.txt", pasta + "/sub"}));
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(TFuncoes::ListarArquivos(pasta + "/nao-existe", true).empty());
}

TEST(Funcoes, NomeComputador) {
    const std::string nome = TFuncoes::NomeComputador();
    EXPECT_FALSE(nome.empty());
    EXPECT_LE(nome.size(), 15u);
    // A host name with a domain has to be cut before its first dot.
    EXPECT_EQ(nome.find('.'), std::string::npos);
}

// Property access by name goes through the entity's property table and
// swallows what cannot be set.
TEST(Funcoes, PropertiesByName) {
    TRegistroTeste r;
    TFuncoes::SetPropriedade(&r, "nome", SqlValue::Text("Ana"));
    TFuncoes::SetPropriedade(&r, "IDADE", SqlValue::Text("42"));
    // Text that is no number is dropped without an exception. It has to follow the "42" above, so
    // that the check for 42 also shows that the old value stays.
    TFuncoes::SetPropriedade(&r, "IDADE", SqlValue::Text("x"));
    TFuncoes::SetPropriedade(&r, "NAOEXISTE", SqlValue::Integer(1));
    // The type is spelled out because it cannot be deduced from nullptr. A null object is ignored
    // on writing and reads as a null value below.
    TFuncoes::SetPropriedade<TRegistroTeste>(nullptr, "NOME", SqlValue::Text("B"));
    EXPECT_EQ(r.NOME, "Ana");
    EXPECT_EQ(r.IDADE, 42);
    EXPECT_EQ(TFuncoes::GetPropriedade(&r, "Idade").AsInteger(), 42);
    EXPECT_TRUE(TFuncoes::GetPropriedade(&r, "NAOEXISTE").IsNull());
    EXPECT_TRUE(TFuncoes::GetPropriedade<TRegistroTeste>(nullptr, "NOME").IsNull());
}
