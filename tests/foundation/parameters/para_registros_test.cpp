// ctest-label: params
// ctest-needs: firebird
// The settings records read from the current schema and from an older
// one that lacks the columns later ERP versions added.
#include <gtest/gtest.h>

#include "foundation/parameters/para_cad_dao.h"
#include "foundation/parameters/para_fat_dao.h"
#include "foundation/parameters/para_mecf_dao.h"
#include "foundation/parameters/para_nfce_dao.h"
#include "foundation/parameters/para_nfe_dao.h"
#include "foundation/parameters/para_nfse_dao.h"
#include "foundation/util/errors.h"
#include "bancos_params.h"

using namespace foundation;
using paramstest::Banco;

namespace {

// Checks that each settings record takes its values from the row when a column is there and keeps
// its declared default when an older database lacks it. The first tests work on the records alone:
// their column lists, defaults and access by name. The rest build a Banco, adjust it with Executar
// and read it through the data access objects. Missing rows are part of what is checked, as some
// readers return null and the NF-e one returns an empty record. Missing columns are too: later
// additions are tolerated, others raise Erro.
TEST(ParaRegistrosTest, EveryColumnIsOneLineOfItsRecord) {
    // These sizes must change together with the records' column lists.
    EXPECT_EQ(TParanfce::Properties().properties().size(), 58u);
    EXPECT_EQ(TParanfe::Properties().properties().size(), 84u);
    EXPECT_EQ(TParanfse::Properties().properties().size(), 43u);
    EXPECT_EQ(TParafat::Properties().properties().size(), 264u);
}

// A new record holds what an older database leaves: ApplyDefaults on a
// cleared record gives the same values as the constructor.
TEST(ParaRegistrosTest, DeclaredDefaultsAreTheConstructorsValues) {
    TParanfce nfce;
    // Both fields are set to the opposite of their defaults, so ApplyDefaults has something to
    // restore.
    nfce.PERMITECONTINGENCIA = 0;
    nfce.EXIBEDESCONTOITENS = false;
    ApplyDefaults(nfce);
    EXPECT_EQ(nfce.PERMITECONTINGENCIA, TParanfce().PERMITECONTINGENCIA);
    // The line above only compares the two sources of the default; this one fixes the value
    // itself.
    EXPECT_EQ(nfce.PERMITECONTINGENCIA, 1);
    EXPECT_TRUE(nfce.EXIBEDESCONTOITENS);

    TParafat fat;
    EXPECT_EQ(fat.UtilizarDescAtcNFe, 1);
    EXPECT_EQ(fat.Tipo_Comissao_Escalonada, TTipoComissaoEscalonada::tceNaoUtiliza);
    EXPECT_EQ(TParacad().BuscaCEPBrasilApi, 1);
    EXPECT_TRUE(TParamecf().RecuperaDadosCupons);
    EXPECT_EQ(TParamecf().InformaCreditoDisponivel, 1);
    EXPECT_EQ(TParanfse().ENVIACODIGOCNAE, "S");
}

TEST(ParaRegistrosTest, PropertiesByName) {
    TParafat fat;
    // Names match without regard to case: "controlegrade" finds Controlegrade.
    EXPECT_TRUE(SetProperty(fat, "controlegrade", SqlValue::Text("S")));
    EXPECT_EQ(fat.Controlegrade, "S");
    // An enumerated field is set and read through its number, so 1 becomes tcePorDescontoConcedido
    // and comes back as 1 below.
    EXPECT_TRUE(SetProperty(fat, "Tipo_Comissao_Escalonada", SqlValue::Integer(1)));
    EXPECT_EQ(fat.Tipo_Comissao_Escalonada, TTipoComissaoEscalonada::tcePorDescontoConcedido);
    EXPECT_EQ(GetProperty(fat, "TIPO_COMISSAO_ESCALONADA").AsInteger(), 1);
    // Text that is no number is refused with false, as is an unknown name; neither throws.
    EXPECT_FALSE(SetProperty(fat, "Numernf", SqlValue::Text("abc")));
    EXPECT_FALSE(SetProperty(fat, "NaoExiste", SqlValue::Text("x")));
    TParamecf mecf;
    // 258 is 256 + 2, so a one-byte field keeps 2 and the call still counts as a success.
    EXPECT_TRUE(SetProperty(mecf, "TIPOCONCILIADOR", SqlValue::Integer(258)));
    EXPECT_EQ(mecf.TIPOCONCILIADOR, 2);  // low 8 bits
}

TEST(ParaNfceDaoTest, CompanyRowAndItsFlags) {
    Banco banco;
    auto nfce = TParanfceDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(nfce, nullptr);
    EXPECT_EQ(nfce->Codempresa, "01");
    EXPECT_EQ(nfce->Diretorioxml, "/var/lib/nfce/xml");
    EXPECT_EQ(nfce->Tipoambiente, "2");
    EXPECT_EQ(nfce->Versaolayout, "4.00");
    EXPECT_EQ(nfce->Intervalo, 30);
    EXPECT_EQ(nfce->Tempoesperaconting, 30);
    EXPECT_EQ(nfce->PERMITECONTINGENCIA, 1);
    EXPECT_TRUE(nfce->EXIBEDESCONTOITENS);
    EXPECT_FALSE(nfce->AGRUPARITENSREPETIDOS);
    // A NULL date column reads as "no date".
    EXPECT_TRUE(nfce->CONSUMO_INDEVIDO.IsNull());
    // Here a company without a row gives null; TParanfeDao, tested further down, gives an empty
    // record instead.
    EXPECT_EQ(TParanfceDao(banco.conexao()).buscaPorEmpresa("99"), nullptr);
}

TEST(ParaNfceDaoTest, LaterColumnsAreReadWhenPresent) {
    Banco banco;
    // The new values differ from the defaults where the default is known, such as 0 for
    // PERMITECONTINGENCIA (default 1), so a column that was not read would show. Firebird takes
    // the dotted date as day.month.year, so 05.06.2024 is 5 June.
    banco.Executar(
        "UPDATE PARANFCE SET PERMITECONTINGENCIA = 0, EXIBEDESCONTOITENS = 0, USAENDENTREGAVENDADOMICILIO = 1, "
        "AGRUPARITENSREPETIDOS = 2, ENDERECOAPI = 'http://api', CONSUMO_INDEVIDO = '05.06.2024 10:20:30' "
        "WHERE CODEMPRESA = '01';");
    auto nfce = TParanfceDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(nfce, nullptr);
    EXPECT_EQ(nfce->PERMITECONTINGENCIA, 0);
    EXPECT_FALSE(nfce->EXIBEDESCONTOITENS);
    EXPECT_TRUE(nfce->USAENDENTREGAVENDADOMICILIO);
    EXPECT_FALSE(nfce->AGRUPARITENSREPETIDOS);  // only 1 is true
    EXPECT_EQ(nfce->EnderecoAPI, "http://api");
    EXPECT_EQ(nfce->CONSUMO_INDEVIDO, DateTime::FromParts(2024, 6, 5, 10, 20, 30));
}

TEST(ParaNfceDaoTest, OlderDatabaseKeepsTheDefaults) {
    Banco banco(Banco::Forma::Antiga);
    auto nfce = TParanfceDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(nfce, nullptr);
    // A column both forms have is still read from the row, so the values below are defaults inside
    // a real record and not an empty one.
    EXPECT_EQ(nfce->Diretorioxml, "/var/lib/nfce/xml");
    EXPECT_EQ(nfce->PERMITECONTINGENCIA, 1);
    EXPECT_TRUE(nfce->EXIBEDESCONTOITENS);
    EXPECT_FALSE(nfce->USAENDENTREGAVENDADOMICILIO);
    EXPECT_EQ(nfce->EnderecoAPI, "");
    EXPECT_EQ(nfce->GERARGRUPOCOMBUSTIVEL, 0);
}

TEST(ParaNfeDaoTest, CompanyWithoutRowGivesAnEmptyRecord) {
    Banco banco;
    auto nfe = TParanfeDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(nfe, nullptr);
    EXPECT_EQ(nfe->Codempresa, "01");
    EXPECT_EQ(nfe->Versaolayout, "4.00");
    EXPECT_EQ(nfe->Usaenviosincrono, 1);
    EXPECT_EQ(nfe->Codregtribut, "1");
    auto vazio = TParanfeDao(banco.conexao()).buscaPorEmpresa("99");
    // The result is never null here, so a caller has to look at Codempresa to learn that there was
    // no row.
    ASSERT_NE(vazio, nullptr);
    EXPECT_EQ(vazio->Codempresa, "");

    Banco antigo(Banco::Forma::Antiga);
    auto velho = TParanfeDao(antigo.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(velho, nullptr);
    // The Pnl_ fields stay empty on the older form, and reading them raises no error.
    EXPECT_EQ(velho->Pnl_Nf_Tipodoc, "");
    EXPECT_TRUE(velho->Pnl_Nf_Ultima_Consulta.IsNull());
}

TEST(ParaNfseDaoTest, RowOrNullAndTheCnaeDefault) {
    Banco banco;
    // Both values are the opposite of what the older database gives at the end of this test ("S"
    // and false), so they can only come from the row.
    banco.Executar("UPDATE PARANFSE SET ENVIACODIGOCNAE = 'N', USAARREDONDAMENTOABNT = 1 WHERE CODEMPRESA = '01';");
    auto nfse = TParanfseDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(nfse, nullptr);
    EXPECT_EQ(nfse->ENVIACODIGOCNAE, "N");
    EXPECT_TRUE(nfse->USAARREDONDAMENTOABNT);
    EXPECT_EQ(nfse->Integg2ka, "N");
    EXPECT_EQ(TParanfseDao(banco.conexao()).buscaPorEmpresa("99"), nullptr);

    Banco antigo(Banco::Forma::Antiga);
    auto velho = TParanfseDao(antigo.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(velho, nullptr);
    // Without the column the constructor's "S" remains.
    EXPECT_EQ(velho->ENVIACODIGOCNAE, "S");
    EXPECT_FALSE(velho->USAARREDONDAMENTOABNT);
}

TEST(ParafatDaoTest, SingleRowWithItsRenamedAndUnreadColumns) {
    Banco banco;
    // No WHERE is needed, as PARAFAT holds a single row. Some columns map to differently spelled
    // fields: ANPGERAORIGCOMBCOLCODARQ fills AnpGeraOrigCombCodArq. The first two are set so that
    // their absence from the record can be seen.
    banco.Executar(
        "UPDATE PARAFAT SET USARMVACADPRODREDUCAOBASE = 'S', CTACXAPADRAO = '123', ANPGERAORIGCOMBCOLCODARQ = 4, "
        "UTILIZAR_DESC_ATC_NFE = 0, TIPO_COMISSAO_ESCALONADA = 1, MUDARCHAT = 1, LINKCHATZYN1 = 'link', "
        "PERCVEND1 = 2.5, DT_MOVBLOQUEIO = '01.02.2024';");
    auto fat = TParafatDao(banco.conexao()).busca();
    ASSERT_NE(fat, nullptr);
    EXPECT_EQ(fat->Numerarpedauto, "S");
    EXPECT_EQ(fat->Numernf, 1);
    EXPECT_EQ(fat->Clienteav, "000001");
    EXPECT_DOUBLE_EQ(fat->Percvend1, 2.5);
    EXPECT_EQ(fat->Dt_movbloqueio, DateTime::FromParts(2024, 2, 1));
    EXPECT_EQ(fat->Usarmvacadprodreducaobase, "");  // never loaded with the row
    // The row holds '123', yet the field stays empty: like the one above, this column is left out
    // of the load.
    EXPECT_EQ(fat->Ctacxapadrao, "");
    EXPECT_EQ(fat->AnpGeraOrigCombCodArq, 4);
    EXPECT_EQ(fat->UtilizarDescAtcNFe, 0);
    // The NFC-e flag was not updated and stays 1 beside the NF-e flag at 0, which would expose a
    // mix-up of the two columns.
    EXPECT_EQ(fat->UtilizarDescAtcNFCe, 1);
    EXPECT_EQ(fat->Tipo_Comissao_Escalonada, TTipoComissaoEscalonada::tcePorDescontoConcedido);
    EXPECT_EQ(fat->MudarChat, 1);
    EXPECT_EQ(fat->LinkChatZyn1, "link");
}

TEST(ParafatDaoTest, OlderDatabaseKeepsTheDefaults) {
    Banco banco(Banco::Forma::Antiga);
    // Changes a column the older form also has, to prove that the row itself was read.
    banco.Executar("UPDATE PARAFAT SET CONTROLEGRADE = 'S';");
    auto fat = TParafatDao(banco.conexao()).busca();
    ASSERT_NE(fat, nullptr);
    EXPECT_EQ(fat->Controlegrade, "S");
    EXPECT_EQ(fat->UtilizarDescAtcNFe, 1);
    EXPECT_EQ(fat->UtilizarDescAtcOrcamento, 1);
    EXPECT_EQ(fat->MudarChat, 0);
    EXPECT_EQ(fat->LinkChatZyn1, "");
    EXPECT_EQ(fat->Tipo_Comissao_Escalonada, TTipoComissaoEscalonada::tceNaoUtiliza);
}

TEST(ParafatDaoTest, EmptyTableGivesNullAndBadColumnsGiveErrors) {
    {
        // Each block builds its own database, because its change would spoil the table for the
        // next one.
        Banco banco;
        banco.Executar("DELETE FROM PARAFAT;");
        EXPECT_EQ(TParafatDao(banco.conexao()).busca(), nullptr);
    }
    {
        Banco banco;
        // NUMERNF is not among the later additions, so its absence is an error and not a reason to
        // fall back on a default.
        banco.Executar("ALTER TABLE PARAFAT DROP NUMERNF;");
        EXPECT_THROW(TParafatDao(banco.conexao()).busca(), Erro);
    }
    {
        Banco banco;
        // The column must become text before it can hold 'um'. A value that does not convert to a
        // number raises Erro; it does not turn into 0.
        banco.Executar("ALTER TABLE PARAFAT ALTER COLUMN NUMERNF TYPE VARCHAR(20);\nUPDATE PARAFAT SET NUMERNF = 'um';");
        EXPECT_THROW(TParafatDao(banco.conexao()).busca(), Erro);
    }
}

TEST(ParacadDaoTest, AliasedAndRenamedColumnsAndFlags) {
    Banco banco;
    struct Caso {
        const char* valor;
        bool esperado;
    };
    // The flags are true for exactly 1: the value 2 gives false just like 0.
    for (const Caso& c : {Caso{"1", true}, Caso{"2", false}, Caso{"0", false}}) {
        // Adds the tried value to a failure message, as the checks are the same in each round.
        SCOPED_TRACE(c.valor);
        // The same value goes to both flag columns, unquoted because they are numeric.
        // BLOQALTCNPJCPFCLIENTE fills the field BloqueiaAlteracaoCNPJCPFCliente.
        banco.Executar(std::string("UPDATE PARACAD SET AUDITORIACANCELAMENTO = ") + c.valor +
                       ", BLOQALTCNPJCPFCLIENTE = " + c.valor +
                       ", ACESSACADUSUARIOSOMENTESERVIDOR = 'S', BUSCACEPBRASILAPI = 0, CODEMPRESAPROD = 'E';");
        // Executar closed the connection, so this read attaches again and sees the values just
        // written.
        auto cad = TParacadDao(banco.conexao()).busca();
        ASSERT_NE(cad, nullptr);
        EXPECT_EQ(cad->AuditoriaCancelamento, c.esperado);
        EXPECT_EQ(cad->BloqueiaAlteracaoCNPJCPFCliente, c.esperado);
        EXPECT_EQ(cad->Acessacadusuariosomenteservidor, "S");
        // The constructor's value is 1, so 0 must come from the row.
        EXPECT_EQ(cad->BuscaCEPBrasilApi, 0);
        EXPECT_EQ(cad->Codempresaprod, "E");
    }
}

TEST(ParacadDaoTest, OlderDatabaseAndMissingAliasedColumn) {
    {
        Banco banco(Banco::Forma::Antiga);
        auto cad = TParacadDao(banco.conexao()).busca();
        ASSERT_NE(cad, nullptr);
        // The default survives because the older table has no such column.
        EXPECT_EQ(cad->BuscaCEPBrasilApi, 1);
        EXPECT_FALSE(cad->AuditoriaCancelamento);
        EXPECT_EQ(cad->Codempresaprod, "N");
    }
    {
        Banco banco;
        // Unlike the later additions, this column is required: without it the read fails even
        // though the row exists.
        banco.Executar("ALTER TABLE PARACAD DROP ACESSACADUSUARIOSOMENTESERVIDOR;");
        EXPECT_THROW(TParacadDao(banco.conexao()).busca(), Erro);
    }
    {
        Banco banco;
        banco.Executar("DELETE FROM PARACAD;");
        // An empty table is no error and gives null, as with PARAFAT.
        EXPECT_EQ(TParacadDao(banco.conexao()).busca(), nullptr);
    }
}

TEST(ParamecfDaoTest, CompanyRowFlagsAndTheConciliatorByte) {
    Banco banco;
    // The second company differs in USAPOSTO, so the reads below show that the row is chosen by
    // company: "N" for 01 and "S" for 02. USAFUNDOCAIXAOPERADOR = 2 tests again that a flag is
    // true only for 1.
    banco.Executar(
        "INSERT INTO PARAMECF (CODEMPRESA, USAPOSTO) VALUES ('02', 'S');\n"
        "UPDATE PARAMECF SET USAFUNDOCAIXAOPERADOR = 2, SINCNFCECONTINGENCIAJAVA = 1, TIPOCONCILIADOR = 258, "
        "UTILIZAPAFECF = 'S', RECUPERADADOSCUPONS = 0 WHERE CODEMPRESA = '01';");
    auto mecf = TParamecfDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(mecf, nullptr);
    EXPECT_EQ(mecf->Usaposto, "N");
    EXPECT_FALSE(mecf->UsaFundoCaixaOperador);
    EXPECT_TRUE(mecf->SINCNFCECONTINGENCIAJAVA);
    // The column holds 258, and loading it keeps the low byte, 2, just as SetProperty does.
    EXPECT_EQ(mecf->TIPOCONCILIADOR, 2);
    EXPECT_EQ(mecf->Utilizapafecf, "S");
    // The default is true, so false shows that the stored 0 was used.
    EXPECT_FALSE(mecf->RecuperaDadosCupons);
    EXPECT_EQ(TParamecfDao(banco.conexao()).buscaPorEmpresa("02")->Usaposto, "S");
    EXPECT_EQ(TParamecfDao(banco.conexao()).buscaPorEmpresa("99"), nullptr);
}

TEST(ParamecfDaoTest, OlderDatabaseKeepsTheDefaultsAndMarksNoFiscalProgram) {
    Banco banco(Banco::Forma::Antiga);
    auto mecf = TParamecfDao(banco.conexao()).buscaPorEmpresa("01");
    ASSERT_NE(mecf, nullptr);
    EXPECT_EQ(mecf->Utilizapafecf, "N");
    // This and the next value match what a newly constructed TParamecf holds.
    EXPECT_TRUE(mecf->RecuperaDadosCupons);
    EXPECT_EQ(mecf->InformaCreditoDisponivel, 1);
    EXPECT_EQ(mecf->TIPOCONCILIADOR, 0);

    Banco semPosto;
    // USAPOSTO has no fallback, so the read must fail even for a company whose row exists.
    semPosto.Executar("ALTER TABLE PARAMECF DROP USAPOSTO;");
    EXPECT_THROW(TParamecfDao(semPosto.conexao()).buscaPorEmpresa("01"), Erro);
}

}  // namespace
