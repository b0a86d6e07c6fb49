// ctest-label: generation
// ctest-needs: firebird
#include <gtest/gtest.h>

#include "emission/xml/nfce/item_fixture.h"
#include "emission/xml/nfce/responsavel_tecnico_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "support/test_database.h"

using emission::GrupoResponsavelTecnico;

namespace {

// The token goes in with blanks around it, and the hash must be exact, so what is hashed (token,
// blanks, access key) cannot change unnoticed. The schema check further down looks at the shape of
// the group, which is why the value itself is pinned here.
TEST(HashCSRT, IsTheBase64OfTheTwentyByteSha1) {
    const std::string hash = GrupoResponsavelTecnico::HashCSRT("  G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO ", testitens::kChave);
    EXPECT_EQ(hash, "lEk1doPvS/SKNax2k4kdMXuINxU=");  // not the 40 hex digits 9449357683EF...
    // Twenty bytes make seven base64 groups of four characters, 28 in all with the padding;
    // encoding the 40 hex digits instead would give 56.
    EXPECT_EQ(hash.size(), 28u);
}

// Gives each test its own database, with branch 01 logged in on it, and a way to generate the
// group on a fresh note.
class RespTec : public ::testing::Test {
protected:
    RespTec() : conexao_({db_.path().string(), db_.user(), db_.password(), ""}) {
        conexao_.Open();
        // The parameters instance is dropped before the test and again in the destructor, so none
        // is carried from one test into the next.
        foundation::TParametrosBO::DestroyInstancia();
        foundation::GetSessao().setFilialLogada("01", &conexao_);
    }
    ~RespTec() override { foundation::TParametrosBO::DestroyInstancia(); }

    // Returns a handle into doc, so doc must outlive it. The handle is empty, and tests false,
    // when no infRespTec was written.
    pugi::xml_node Gerar(pugi::xml_document& doc) {
        pugi::xml_node infNFe = testitens::NovaNota(doc);
        pugi::xml_document det;
        det.load_string(
            "<det nItem=\"1\"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>ARROZ</xProd><NCM>10063021</NCM>"
            "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.0000</vUnCom><vProd>10.00</vProd>"
            "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>10.0000</vUnTrib>"
            "<indTot>1</indTot></prod><imposto/></det>");
        // The item was parsed in a document of its own, and pugixml nodes belong to their
        // document, so it is copied into the note instead of moved.
        infNFe.append_copy(det.first_child());
        testitens::FecharNota(infNFe);
        foundation::SqlQuery cabecalho(conexao_, "SELECT * FROM NFSAIDC WHERE NUMNF = '000320'");
        cabecalho.Open();
        GrupoResponsavelTecnico::GerarGrupoInfRespTec(conexao_, doc, testitens::kChave, "01", cabecalho, infNFe);
        return infNFe.child("infRespTec");
    }

    // Declared before conexao_ because the constructor reads the path and login from it;
    // destruction runs in reverse, so the connection goes before the database.
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

TEST_F(RespTec, ListedStateGetsTheGroupWithTheCsrtOnlyWhenAsked) {
    conexao_.ExecuteDirect(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_GERARESPONSAVELTECNICO', 'S', 'MG;SP')");
    {
        pugi::xml_document doc;
        const pugi::xml_node grupo = Gerar(doc);
        ASSERT_TRUE(grupo);
        EXPECT_STREQ(grupo.child("CNPJ").text().as_string(), "11222333000181");
        EXPECT_STREQ(grupo.child("xContato").text().as_string(), "Suporte Tecnico da Loja");
        EXPECT_STREQ(grupo.child("fone").text().as_string(), "1133334444");
        EXPECT_STREQ(grupo.child("idCSRT").text().as_string(), "07");
        EXPECT_STREQ(grupo.child("hashCSRT").text().as_string(), "lEk1doPvS/SKNax2k4kdMXuINxU=");
        EXPECT_EQ(testitens::ValidarNota(doc), "");
    }
    // The state list stays as it was: the group must still appear, without its two CSRT tags, and
    // still pass the schema.
    conexao_.ExecuteDirect("UPDATE DADOSRESPONSAVELTECNICO SET ENVIARDADOSCSRT = 0");
    {
        pugi::xml_document doc;
        const pugi::xml_node grupo = Gerar(doc);
        ASSERT_TRUE(grupo);
        EXPECT_FALSE(grupo.child("idCSRT"));
        EXPECT_FALSE(grupo.child("hashCSRT"));
        EXPECT_EQ(testitens::ValidarNota(doc), "");
    }
}

TEST_F(RespTec, UnlistedStateOrFutureDateGetsNoGroup) {
    conexao_.ExecuteDirect(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_GERARESPONSAVELTECNICO', 'S', 'MG')");
    pugi::xml_document doc;
    EXPECT_FALSE(Gerar(doc));
    // SP is the state that gave the group in the test above. With it listed, the two parameters
    // dated 2999 below are what the second note is about.
    conexao_.ExecuteDirect("UPDATE PARADIV SET CAMPOSTRING = 'SP' WHERE ID_DESCRICAO = 'UF_GERARESPONSAVELTECNICO'");
    conexao_.ExecuteDirect(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('DATA_NT_2018.005_1.0', 'D', '2999-01-01')");
    conexao_.ExecuteDirect(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('NOTATECNICA_2018.005_1.10', 'D', '2999-01-01')");
    pugi::xml_document doc2;
    EXPECT_FALSE(Gerar(doc2));
}

}  // namespace
