// ctest-label: sat-mfe
#include "devices/sat_mfe/retorno_sat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/sat_mfe/funcoes_mfe.h"

using namespace devices::sat_mfe;
using Campos = std::vector<std::string>;

namespace {

TEST(SepararRetornoSAT, SplitsAnAnswerIntoItsFields) {
    const struct {
        const char* resposta;
        Campos campos;
    } casos[] = {
        {"123|06000|0000|Emitido com sucesso|", {"123", "06000", "0000", "Emitido com sucesso"}},
        // two separators in a row: an empty field between them
        {"1||3", {"1", "", "3"}},
        {"|06099|", {"", "06099"}},
        // an empty last field is lost, one before it is kept
        {"1|2|3|", {"1", "2", "3"}},
        {"1|2||", {"1", "2", ""}},
        // a "*" inside a field disappears
        {"1|a*b|3", {"1", "ab", "3"}},
        // line feeds go, a carriage return separates
        {"1|linha\numa|3", {"1", "linhauma", "3"}},
        {"1|a\rb|3", {"1", "a", "b", "3"}},
        // quoted "|" does not split; the quotes stay
        {"1|\"a|b\"|3", {"1", "\"a|b\"", "3"}},
        {"1|'x|y'z|3", {"1", "'x|y'z", "3"}},
        {"", {}},
        {"sozinho", {"sozinho"}},
    };
    for (const auto& c : casos) EXPECT_EQ(SepararRetornoSAT(c.resposta), c.campos) << c.resposta;
}

TEST(SepararRetornoSAT, RawSplitDropsEmptyFields) {
    EXPECT_EQ(ExtrairCampos("1||3|", '|'), (Campos{"1", "3"}));
    EXPECT_EQ(ExtrairCampos("a\"|\"b|c", '|'), (Campos{"a\"|\"b", "c"}));
    EXPECT_EQ(ExtrairCampos("a|'sem fim|b", '|'), (Campos{"a", "'sem fim|b"}));
}

TEST(FuncoesMFE, ReturnCodesNameTheirOperation) {
    const struct {
        int codigo;
        const char* texto;
        const char* nome;
        bool sucesso;
    } casos[] = {
        {6000, "06000", "EnviarDadosVenda", true},
        {6001, "06001", "EnviarDadosVenda", false},
        {6099, "06099", "EnviarDadosVenda", false},
        {4000, "04000", "AtivarMFe", true},
        {7000, "07000", "CancelarUltimaVenda", true},
        // the success code as text: a number without its zero does not match
        {7000, "7000", "CancelarUltimaVenda", false},
        {18099, "18099", "TrocarCodigoDeAtivacao", false},
        {10000, "10000", "ConsultarStatusOperacionalMFE", true},
        {0, "0", "", false},
        {3999, "03999", "", false},
        {4100, "04100", "", false},
        {18100, "18100", "", false},
    };
    for (const auto& c : casos) {
        std::string nome = "x";
        EXPECT_EQ(IndiceFuncaoMFE(c.codigo, nome), *c.nome != 0) << c.codigo;
        EXPECT_EQ(nome, c.nome) << c.codigo;
        EXPECT_EQ(FuncaoMFEIgual(nome, c.texto), c.sucesso) << c.texto;
    }
}

}  // namespace
