// ctest-label: engine-base
// ctest-needs: firebird
#include <gtest/gtest.h>

#include "emission/banco_emissao.h"

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "support/test_database.h"

using emission::TClassGerarXmlNfe;

namespace {

// Runs the database lookups of TClassGerarXmlNfe against a real Firebird database: the lot number,
// descriptions, branch data, the PARANFE record and the ISS check on items. Each test gets its own
// fixture, fills the tables through Executar and compares what the static methods return. The lot
// number tests also watch the transaction state, because the method may be called inside a
// transaction that belongs to the caller.
class Consultas : public ::testing::Test {
protected:
    // conexao_ is built from db_, so db_ must stay declared first; in destruction the order is
    // reversed and the connection goes before its database.
    Consultas()
        : db_(testemissao::BancoEmissao()), conexao_(testemissao::Parametros(db_)) {
        conexao_.Open();
    }
    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }
    // The table name is joined into the SQL because an identifier can't be a bound parameter; pass
    // fixed names.
    int64_t Contar(const std::string& tabela) {
        foundation::SqlQuery q(conexao_, "Select Count(*) N From " + tabela);
        q.Open();
        return q.FieldByName("N").AsInt64();
    }

    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

TEST_F(Consultas, ProximoLoteCountsUpAndLeavesNoTransactionOpen) {
    EXPECT_EQ(TClassGerarXmlNfe::ProximoLote(conexao_), "1");
    EXPECT_EQ(TClassGerarXmlNfe::ProximoLote(conexao_), "2");
    EXPECT_FALSE(conexao_.InTransaction());
}

// The caller's insert is still pending when the number is drawn. Had ProximoLote committed or
// rolled back, InTransaction would be false here, or the row would be missing after the Commit.
TEST_F(Consultas, ProximoLoteNeverEndsTheCallersTransaction) {
    conexao_.StartTransaction();
    Executar("INSERT INTO CDOPERC (CODOPER, DESCRICAO) VALUES (\"5102\", \"Venda\")");
    EXPECT_EQ(TClassGerarXmlNfe::ProximoLote(conexao_), "1");
    ASSERT_TRUE(conexao_.InTransaction());
    conexao_.Commit();
    EXPECT_EQ(Contar("CDOPERC"), 1);
}

// On failure the result carries an error text instead of a number. Its first character is not a
// digit, which is how the test tells it from a lot number such as "1".
TEST_F(Consultas, ProximoLoteFailureGivesTheMessageAndSparesTheCallersWork) {
    Executar("DROP GENERATOR G_IDLOTENFE");
    // Shows that the DROP left no transaction open, so the same check after the call speaks for
    // ProximoLote alone.
    EXPECT_FALSE(conexao_.InTransaction());
    const std::string semTransacao = TClassGerarXmlNfe::ProximoLote(conexao_);
    EXPECT_FALSE(semTransacao.empty());
    EXPECT_EQ(semTransacao.find_first_not_of("0123456789"), 0u) << semTransacao;
    EXPECT_FALSE(conexao_.InTransaction());

    conexao_.StartTransaction();
    Executar("INSERT INTO CDOPERC (CODOPER, DESCRICAO) VALUES (\"5102\", \"Venda\")");
    const std::string comTransacao = TClassGerarXmlNfe::ProximoLote(conexao_);
    EXPECT_EQ(comTransacao.find_first_not_of("0123456789"), 0u) << comTransacao;
    ASSERT_TRUE(conexao_.InTransaction());
    conexao_.Commit();
    EXPECT_EQ(Contar("CDOPERC"), 1);
}

TEST_F(Consultas, LookupsBindTheirValues) {
    Executar("INSERT INTO CDOPERC (CODOPER, DESCRICAO) VALUES (\"5102\", \"Venda de mercadoria\")");
    Executar("INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES (4314902, \"  São João d'Aliança \")");
    Executar("INSERT INTO FILIAIS (CODEMPRESA, ESTADO, INDEXIGIBILIDADEISS, INDINCENTIVOFISCAL) "
             "VALUES (\"1\", \"RS\", \"1\", \"2\")");
    EXPECT_EQ(TClassGerarXmlNfe::DescricaoOperacao(conexao_, "5102"), "Venda de mercadoria");
    EXPECT_EQ(TClassGerarXmlNfe::DescricaoOperacao(conexao_, "9999"), "");
    // The quotes belong to the value: it is compared whole with CODOPER, matches no row and gives
    // "". Both quote styles are tried because the inserts here write string literals in double
    // quotes.
    EXPECT_EQ(TClassGerarXmlNfe::DescricaoOperacao(conexao_, "1' OR 1=1"), "");
    EXPECT_EQ(TClassGerarXmlNfe::DescricaoOperacao(conexao_, "1\" OR 1=1"), "");
    // The stored name comes back trimmed, without accents and without the apostrophe.
    EXPECT_EQ(TClassGerarXmlNfe::NomeCidade(conexao_, "4314902"), "Sao Joao dAlianca");
    EXPECT_EQ(TClassGerarXmlNfe::NomeCidade(conexao_, "1"), "");
    EXPECT_EQ(TClassGerarXmlNfe::EstadoFilial(conexao_, "1"), "RS");
    EXPECT_EQ(TClassGerarXmlNfe::EstadoFilial(conexao_, "2"), "");
    // The last argument picks the column: 1 gives INDEXIGIBILIDADEISS, 2 gives INDINCENTIVOFISCAL,
    // and 3 gives "".
    EXPECT_EQ(TClassGerarXmlNfe::IndicadoresISSFilial(conexao_, "1", 1), "1");
    EXPECT_EQ(TClassGerarXmlNfe::IndicadoresISSFilial(conexao_, "1", 2), "2");
    EXPECT_EQ(TClassGerarXmlNfe::IndicadoresISSFilial(conexao_, "1", 3), "");
    EXPECT_EQ(TClassGerarXmlNfe::IndicadoresISSFilial(conexao_, "2", 1), "");
}

TEST_F(Consultas, CarregarParaNFeFillsOrClearsTheRecord) {
    foundation::TParametrosBO::DestroyInstancia();  // no record cached from another test's database
    Executar("INSERT INTO PARANFE (CODEMPRESA, VERSAOLAYOUT, VERSAOAPL, TIPOAMBIENTE, DIRETORIOXML, "
             "VERSAOCABECXML, UFWS, VERSAODADOSCABECXML, VERSAOENVILOTEXML, VERSAOPROCLOTEXML, CONTINGENCIA, "
             "CERTIFICADOA3, LOG, USAENVIOSINCRONO) VALUES (\"1\", \"4.00\", \"apl\", \"2\", \"/nfe\", \"cab\", "
             "\"SC\", \"dados\", \"envi\", \"proc\", \"N\", \"S\", \"S\", 1)");
    Executar("INSERT INTO PARANFE (CODEMPRESA, USAENVIOSINCRONO) VALUES (\"2\", 2)");
    emission::TParaNFe p;
    TClassGerarXmlNfe::CarregarParaNFe(conexao_, "1", p);
    EXPECT_EQ(p.VersaoLayout, "4.00");
    EXPECT_EQ(p.VersaoApl, "apl");
    EXPECT_EQ(p.TipoAmbiente, "2");
    EXPECT_EQ(p.DiretorioXML, "/nfe");
    EXPECT_EQ(p.VersaoCabecXML, "cab");
    EXPECT_EQ(p.UFWS, "SC");
    EXPECT_EQ(p.VersaoDadosCabecXML, "dados");
    EXPECT_EQ(p.VersaoEnviLoteXML, "envi");
    EXPECT_EQ(p.VersaoProcLoteXML, "proc");
    EXPECT_EQ(p.Reservado, "");
    EXPECT_EQ(p.Contingencia, "N");
    EXPECT_EQ(p.CertificadoA3, "S");
    EXPECT_EQ(p.Log, "S");
    // The folder doesn't follow DIRETORIOXML: company 1 has "/nfe", company 2 has none, and both
    // get the same text. Without a row it is empty.
    EXPECT_EQ(p.PastaNFeAssinada, "/NFE_ASSINADA");
    EXPECT_TRUE(p.UsaEnvioSincrono);

    // The same record is passed again on purpose, so values left from company 1 would show up
    // here.
    TClassGerarXmlNfe::CarregarParaNFe(conexao_, "2", p);
    EXPECT_EQ(p.VersaoLayout, "");
    EXPECT_EQ(p.PastaNFeAssinada, "/NFE_ASSINADA");
    EXPECT_FALSE(p.UsaEnvioSincrono);  // only 1 counts

    TClassGerarXmlNfe::CarregarParaNFe(conexao_, "3", p);  // no row: everything cleared
    EXPECT_EQ(p.DiretorioXML, "");
    EXPECT_EQ(p.PastaNFeAssinada, "");
    EXPECT_FALSE(p.UsaEnvioSincrono);
}

// Rates 0 and 5 give true in both modes; 0 and 0 give false in mode "0" and true in mode "1"; a
// query without rows gives false in both.
TEST_F(Consultas, VerificarItensISSByMode) {
    // RDB$Database holds a single row, so each Select stands for one item.
    const std::string zero = "Select 0 AliqIss From RDB$Database";
    const std::string cinco = "Select 5 AliqIss From RDB$Database";
    struct Caso {
        std::string sql;  // the item query
        bool modo0;
        bool modo1;
    } casos[] = {
        {zero + " Union All " + cinco, true, true},
        {zero + " Union All " + zero, false, true},
        {zero + " Where 1 = 0", false, false},
    };
    for (const auto& c : casos) {
        foundation::SqlQuery itens(conexao_, c.sql);
        itens.Open();
        EXPECT_EQ(TClassGerarXmlNfe::VerificarItensISS(itens, "0"), c.modo0) << c.sql;
        // The second call gets the query as the first one left it, so the result must not depend
        // on where the cursor stands.
        EXPECT_EQ(TClassGerarXmlNfe::VerificarItensISS(itens, "1"), c.modo1) << c.sql;
    }
}

}  // namespace
