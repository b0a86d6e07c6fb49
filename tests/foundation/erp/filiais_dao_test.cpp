// ctest-label: params
// ctest-needs: firebird
#include "foundation/erp/filiais_dao.h"

#include <gtest/gtest.h>

#include "foundation/erp/cidades_dao.h"
#include "foundation/erp/estados_dao.h"
#include "foundation/util/errors.h"
#include "../parameters/bancos_params.h"

using namespace foundation;
using paramstest::Banco;

namespace {

// Needs no database: it pins what the constructor alone gives. Both pointers are set here, unlike
// after a read, where either may be null, and the 99 is the value that must remain when a table
// has no column for it.
TEST(TFiliaisTest, NewBranchHoldsEmptyCityAndStateAndTheTaxCharacteristicDefault) {
    TFiliais filial;
    ASSERT_NE(filial.Cidade, nullptr);
    ASSERT_NE(filial.UF, nullptr);
    EXPECT_EQ(filial.Cidade->Codcidade, "");
    EXPECT_EQ(filial.UF->Estado, "");
    EXPECT_EQ(filial.Caracteristica_Tributaria, 99);
    // An exact count, so registering or removing a property of TFiliais means changing this number
    // too.
    EXPECT_EQ(TFiliais::Properties().properties().size(), 102u);
}

TEST(TFiliaisDaoTest, ReadsTheBranchWithItsCityAndState) {
    Banco banco;
    auto filial = TFiliaisDao(banco.conexao()).buscaPorEmpresa("01");
    // ASSERT rather than EXPECT, because the lines below dereference the pointer and must not run
    // on null.
    ASSERT_NE(filial, nullptr);
    EXPECT_EQ(filial->Codempresa, "01");
    EXPECT_EQ(filial->Nomeempresa, "LOJA MODELO");
    EXPECT_EQ(filial->Cgc, "11222333000181");
    EXPECT_EQ(filial->Estado, "SP");
    EXPECT_EQ(filial->Regimetributario, "1");
    EXPECT_EQ(filial->Cpfcontador, "12345678909");
    EXPECT_EQ(filial->Caracteristica_Tributaria, 1);
    EXPECT_EQ(filial->INDEXIGIBILIDADEISS, 1);
    EXPECT_EQ(filial->INDINCENTIVOFISCAL, 2);
    EXPECT_EQ(filial->Ordemlivroent, 0);  // NULL column
    EXPECT_TRUE(filial->Abertoinicio.IsNull());
    ASSERT_NE(filial->Cidade, nullptr);
    EXPECT_EQ(filial->Cidade->Codmunicipio, "3550308");
    EXPECT_EQ(filial->Cidade->Cidade, "SAO PAULO");
    EXPECT_DOUBLE_EQ(filial->Cidade->AliqIRRF, 1.5);
    EXPECT_DOUBLE_EQ(filial->Cidade->AliqIRRFProd, 1.0);
    ASSERT_NE(filial->UF, nullptr);
    EXPECT_EQ(filial->UF->Estado, "SP");
    EXPECT_DOUBLE_EQ(filial->UF->AliqIcm, 18);
    EXPECT_TRUE(filial->UF->DescBaseIcmsSt);
    EXPECT_FALSE(filial->UF->DescAbateIcms);
}

// A lookup without a match is an ordinary result, told by a null pointer and not by an exception;
// an empty code is treated the same way.
TEST(TFiliaisDaoTest, UnknownCompanyIsNull) {
    Banco banco;
    EXPECT_EQ(TFiliaisDao(banco.conexao()).buscaPorEmpresa("99"), nullptr);
    EXPECT_EQ(TFiliaisDao(banco.conexao()).buscaPorEmpresa(""), nullptr);
    // The company code is a parameter, never part of the statement.
    EXPECT_EQ(TFiliaisDao(banco.conexao()).buscaPorEmpresa("' OR ''='"), nullptr);
}

// A branch read from the database does not keep the empty objects its constructor made: a code
// without a row turns that pointer into null, while the branch itself is still returned. Callers
// must check Cidade and UF separately.
TEST(TFiliaisDaoTest, UnregisteredCityOrStateIsNullNotAnEmptyObject) {
    Banco banco;
    // Each row breaks a different link: 02 has an unknown city with a known state, 03 the reverse,
    // and 04 leaves both codes NULL.
    banco.Executar(
        "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CODCIDADE, ESTADO) VALUES ('02', 'SEM CIDADE', '9999999', 'SP');\n"
        "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CODCIDADE, ESTADO) VALUES ('03', 'SEM ESTADO', '3550308', 'XX');\n"
        "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('04', 'SEM NADA');");
    // One DAO serves all three lookups, so a null left by one branch must not carry over: 02 gives
    // no city, yet 03 read next has one.
    TFiliaisDao dao(banco.conexao());
    auto semCidade = dao.buscaPorEmpresa("02");
    ASSERT_NE(semCidade, nullptr);
    EXPECT_EQ(semCidade->Cidade, nullptr);
    ASSERT_NE(semCidade->UF, nullptr);

    auto semEstado = dao.buscaPorEmpresa("03");
    ASSERT_NE(semEstado, nullptr);
    EXPECT_NE(semEstado->Cidade, nullptr);
    EXPECT_EQ(semEstado->UF, nullptr);

    auto semNada = dao.buscaPorEmpresa("04");
    ASSERT_NE(semNada, nullptr);
    EXPECT_EQ(semNada->Cidade, nullptr);
    EXPECT_EQ(semNada->UF, nullptr);
}

TEST(TFiliaisDaoTest, FreeTextInTheIssQualifiersCountsAsZero) {
    Banco banco;
    struct Caso {
        const char* valor;
        int esperado;
    };
    // The values are SQL literals with their own quotes, which lets NULL go in unquoted. Text that
    // is no number gives 0, but '-1' stays -1: negative numbers are not cut to zero.
    for (const Caso& c : {Caso{"'A'", 0}, Caso{"' '", 0}, Caso{"'7'", 7}, Caso{"NULL", 0}, Caso{"'-1'", -1}}) {
        SCOPED_TRACE(c.valor);
        banco.Executar(std::string("UPDATE FILIAIS SET INDEXIGIBILIDADEISS = ") + c.valor + ", INDINCENTIVOFISCAL = " +
                       c.valor + " WHERE CODEMPRESA = '01';");
        auto filial = TFiliaisDao(banco.conexao()).buscaPorEmpresa("01");
        ASSERT_NE(filial, nullptr);
        EXPECT_EQ(filial->INDEXIGIBILIDADEISS, c.esperado);
        EXPECT_EQ(filial->INDINCENTIVOFISCAL, c.esperado);
    }
}

// A column the table lacks leaves its property as constructed, so the characteristic is 99 here
// and not the 1 read from the current schema.
TEST(TFiliaisDaoTest, OlderDatabaseKeepsTheDefaultsOfTheLaterColumns) {
    Banco banco(Banco::Forma::Antiga);
    auto filial = TFiliaisDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(filial, nullptr);
    EXPECT_EQ(filial->Nomeempresa, "LOJA MODELO");
    EXPECT_EQ(filial->Caracteristica_Tributaria, 99);
    EXPECT_EQ(filial->INDEXIGIBILIDADEISS, 0);
    EXPECT_EQ(filial->UsuarioSmartTEF, "");
    // Cities of that version have the first IRRF rate only.
    ASSERT_NE(filial->Cidade, nullptr);
    EXPECT_DOUBLE_EQ(filial->Cidade->AliqIRRF, 1.5);
    EXPECT_DOUBLE_EQ(filial->Cidade->AliqIRRFProd, 0);
    ASSERT_NE(filial->UF, nullptr);
    EXPECT_FALSE(filial->UF->DescBaseIcmsSt);
    EXPECT_EQ(filial->UF->UsaConvenioIcms5291, 0);
}

// These property names drop the underscores of their columns: USUARIO_SMART_TEF fills
// UsuarioSmartTEF.
TEST(TFiliaisDaoTest, SmartTefColumnsReadIntoTheirProperties) {
    Banco banco;
    banco.Executar(
        "UPDATE FILIAIS SET USUARIO_SMART_TEF = 'usuario', SENHA_SMART_TEF = 'senha', CHAVE_SMART_TEF = 'chave' "
        "WHERE CODEMPRESA = '01';");
    auto filial = TFiliaisDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(filial, nullptr);
    EXPECT_EQ(filial->UsuarioSmartTEF, "usuario");
    EXPECT_EQ(filial->SenhaSmartTEF, "senha");
    EXPECT_EQ(filial->ChaveSmartTEF, "chave");
}

// The counterpart of the two lenient cases: NUMEROAP may not be absent as later columns may, and
// bad text in Ordemdiario raises an error where the ISS qualifiers give 0.
TEST(TFiliaisDaoTest, MissingMandatoryColumnOrBadNumberIsAnError) {
    {
        Banco banco;
        banco.Executar("ALTER TABLE FILIAIS DROP NUMEROAP;");
        EXPECT_THROW(TFiliaisDao(banco.conexao()).buscaPorEmpresa("01"), Erro);
    }
    {
        Banco banco;
        // The column becomes text first, since a numeric one could not store 'abc'.
        banco.Executar("ALTER TABLE FILIAIS ALTER COLUMN ORDEMDIARIO TYPE VARCHAR(20);\n"
                       "UPDATE FILIAIS SET ORDEMDIARIO = 'abc' WHERE CODEMPRESA = '01';");
        try {
            TFiliaisDao(banco.conexao()).buscaPorEmpresa("01");
            FAIL() << "no error";
        } catch (const Erro& e) {
            // The whole message is compared, so its wording, the property's spelling, the class
            // and the quoted value are all fixed.
            EXPECT_EQ(std::string(e.what()), "Valor inválido no campo Ordemdiario de TFiliais: 'abc'");
        }
    }
}

// The flag is a comparison with 1, not a test for nonzero: 2 reads as false, just like 0 and NULL.
TEST(TEstadosDaoTest, IntegerFlagsAreTrueOnlyForOne) {
    Banco banco;
    struct Caso {
        const char* valor;
        bool esperado;
    };
    for (const Caso& c : {Caso{"1", true}, Caso{"2", false}, Caso{"0", false}, Caso{"NULL", false}}) {
        SCOPED_TRACE(c.valor);
        banco.Executar(std::string("UPDATE ESTADOS SET DESCBASEICMSST = ") + c.valor + ", DESCABATEICMS = " + c.valor +
                       " WHERE ESTADO = 'MG';");
        auto uf = TEstadosDao(banco.conexao()).buscaPorEstado("MG");
        ASSERT_NE(uf, nullptr);
        EXPECT_EQ(uf->DescBaseIcmsSt, c.esperado);
        EXPECT_EQ(uf->DescAbateIcms, c.esperado);
    }
    EXPECT_EQ(TEstadosDao(banco.conexao()).buscaPorEstado("XX"), nullptr);
    EXPECT_EQ(TCidadesDao(banco.conexao()).buscaPorCodigo("0"), nullptr);
}

}  // namespace
