// ctest-label: params
// ctest-needs: firebird
#include "foundation/parameters/para_div_dao.h"

#include <gtest/gtest.h>

#include "foundation/database/sql_query.h"
#include "foundation/parameters/para_div_emp_dao.h"
#include "foundation/util/errors.h"
#include "bancos_params.h"

using namespace foundation;
using paramstest::Banco;

namespace {

// Writes and reads settings in PARADIV, keyed by description, and in PARADIVEMP, keyed by company
// and description, on a Firebird database each test builds for itself. The two readers differ on a
// missing row: the first returns an empty record, the second null. Linhas shows whether a write
// updated a row or added one; its SQL must name the counted column N, since the result is fetched
// by that name.
int Linhas(SqlConnection& c, const std::string& sql) {
    SqlQuery q(c, sql);
    q.Open();
    return q.FieldByName("N").AsInteger();
}

TEST(TParaDivDaoTest, KeyWithoutRowGivesAnEmptyRecord) {
    Banco banco;
    auto p = TParaDivDao(banco.conexao()).buscaPorDescricao("NAO_EXISTE");
    // ASSERT stops the test here, so the lines below never dereference null.
    ASSERT_NE(p, nullptr);
    // The empty key is how a caller tells a missing row from a stored one.
    EXPECT_EQ(p->Id_descricao, "");
    EXPECT_EQ(p->CampoString, "");
    EXPECT_EQ(p->CampoInteger, 0);
    EXPECT_DOUBLE_EQ(p->CampoFloat, 0);
    EXPECT_TRUE(p->CampoDate.IsNull());
}

TEST(TParaDivDaoTest, WriteTwiceLeavesOneRowWithTheSecondValue) {
    Banco banco;
    TParaDivDao dao(banco.conexao());
    TParaDiv p;
    p.Id_descricao = "VERSAOQRCODE";
    p.Tipo = "S";
    p.CampoString = "1";
    EXPECT_TRUE(dao.grava(p));
    p.CampoString = "2";
    p.CampoDate = DateTime::FromParts(2024, 5, 6, 7, 8, 9);
    p.Campoblob = std::string(5000, 'x');
    // The same key again must update the row, so the count below stays 1.
    EXPECT_TRUE(dao.grava(p));
    EXPECT_EQ(Linhas(banco.conexao(), "SELECT COUNT(*) AS N FROM PARADIV WHERE ID_DESCRICAO = 'VERSAOQRCODE'"), 1);
    auto lido = dao.buscaPorDescricao("VERSAOQRCODE");
    EXPECT_EQ(lido->CampoString, "2");
    // PARADIV keeps the time of day; PARADIVEMP, tested below, keeps the date alone.
    EXPECT_EQ(lido->CampoDate, DateTime::FromParts(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(lido->Campoblob, std::string(5000, 'x'));
    EXPECT_EQ(lido->Tipo, "S");
    // The key is matched exactly as given.
    EXPECT_EQ(dao.buscaPorDescricao("versaoqrcode")->Id_descricao, "");
}

// The ERP stores "no date" as the day 30/12/1899; it reads back as no date.
TEST(TParaDivDaoTest, NoDateIsStoredAsDayZeroAndReadsBackAsNoDate) {
    Banco banco;
    TParaDivDao dao(banco.conexao());
    TParaDiv p;
    p.Id_descricao = "DATA_NT_1.5";
    p.Tipo = "D";
    dao.grava(p);
    // Reads the column directly, because the data access object turns the stored day back into "no
    // date" and would hide it.
    SqlQuery q(banco.conexao(), "SELECT CAMPODATE FROM PARADIV WHERE ID_DESCRICAO = 'DATA_NT_1.5'");
    q.Open();
    EXPECT_EQ(q.FieldByName("CAMPODATE").AsDateTime(), DateTime::FromParts(1899, 12, 30));
    EXPECT_TRUE(dao.buscaPorDescricao("DATA_NT_1.5")->CampoDate.IsNull());
}

TEST(TParaDivDaoTest, RefusedWriteNamesTheDataAccessObject) {
    Banco banco;
    TParaDiv p;
    p.Id_descricao = "CHAVE";
    p.Tipo = "C";
    p.CampoChar = "ABC";  // one character column
    // EXPECT_THROW could not look at the message, so the error is caught by hand and FAIL covers a
    // write that succeeds.
    try {
        TParaDivDao(banco.conexao()).grava(p);
        FAIL() << "no error";
    } catch (const Erro& e) {
        std::string m = e.what();
        // rfind with position 0 tests for a prefix. The reason after "Motivo: " is left open, and
        // the line break is a lone "\r".
        EXPECT_EQ(m.rfind("Ocorreu um erro ao tentar inserir ou atualizar os dados da TParaDivDao.\rMotivo: ", 0), 0u)
            << m;
    }
}

TEST(TParaDivEmpDaoTest, MissingRowIsNullAndItsReadersGiveEmptyValues) {
    Banco banco;
    auto p = TParaDivEmpDao(banco.conexao()).buscaPorDescricao("01", "ENVIARSEMGTIN");
    EXPECT_EQ(p, nullptr);
    // The readers are static and take the pointer, so a caller can pass the null of a missing row
    // without testing it first.
    EXPECT_EQ(TParaDivEmp::LerCampoInteger(p.get()), 0);
    EXPECT_TRUE(TParaDivEmp::LerCampoDate(p.get()).IsNull());
    EXPECT_EQ(TParaDivEmp::LerCampoString(p.get()), "");
    EXPECT_DOUBLE_EQ(TParaDivEmp::LerCampoFloat(p.get()), 0);
}

TEST(TParaDivEmpDaoTest, WriteAndReadByCompanyAndKey) {
    Banco banco;
    TParaDivEmpDao dao(banco.conexao());
    TParaDivEmp p;
    p.Id_CodEmpresa = "01";
    p.Id_Descricao = "DATA_NT_1.6";
    p.Tipo = "D";
    p.CampoDate = DateTime::FromParts(2024, 4, 1, 15, 30);
    p.Legenda = "Nota técnica";
    p.Utiliza_Painel_Regras = 1;
    EXPECT_TRUE(dao.grava(p));
    // Only the company and the date change; the key stays the same, so this write must add a
    // second row and not overwrite the first.
    p.Id_CodEmpresa = "02";
    p.CampoDate = DateTime::FromParts(2025, 1, 1);
    EXPECT_TRUE(dao.grava(p));

    auto lido = dao.buscaPorDescricao("01", "DATA_NT_1.6");
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->CampoDate, DateTime::FromParts(2024, 4, 1));  // the date alone
    EXPECT_EQ(lido->Legenda, "Nota técnica");
    EXPECT_EQ(lido->Utiliza_Painel_Regras, 1);
    EXPECT_EQ(TParaDivEmp::LerCampoDate(lido.get()), DateTime::FromParts(2024, 4, 1));
    EXPECT_EQ(dao.buscaPorDescricao("02", "DATA_NT_1.6")->CampoDate, DateTime::FromParts(2025, 1, 1));
    // There is no WHERE, so the 2 also relies on the table being empty at the start.
    EXPECT_EQ(Linhas(banco.conexao(), "SELECT COUNT(*) AS N FROM PARADIVEMP"), 2);
}

TEST(TParaDivEmpDaoTest, OlderDatabaseReadsWithoutTheLaterColumns) {
    Banco banco(Banco::Forma::Antiga);
    // The columns are named because this form of the table lacks some of them. Executar closes the
    // connection first, and the read below opens it again.
    banco.Executar(
        "INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', 'UTILIZADAV', 'I', 1);");
    auto p = TParaDivEmpDao(banco.conexao()).buscaPorDescricao("01", "UTILIZADAV");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CampoInteger, 1);
    // A column the database lacks leaves the field empty or zero and raises no error.
    EXPECT_EQ(p->Legenda, "");
    EXPECT_EQ(p->Utiliza_Painel_Regras, 0);
}

}  // namespace
