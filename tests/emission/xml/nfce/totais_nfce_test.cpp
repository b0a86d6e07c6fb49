// ctest-label: generation
// ctest-needs: firebird
#include "emission/xml/nfce/totais_nfce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "foundation/util/errors.h"
#include "emission/xml/nfce/totais_fixture.h"

using emission::ContextoGeracao;
using emission::GrupoTotalNFCe;

namespace {

// Supplies one database and an open connection per test. The table-driven test opens a further
// database for each case and leaves this one alone.
class TotaisNFCe : public ::testing::Test {
protected:
    TotaisNFCe() : db_(testtotais::BancoTotais()), conexao_({db_.path().string(), db_.user(), db_.password(), ""}) {
        conexao_.Open();
    }
    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    // Must stay ahead of conexao_, whose initializer reads the path and login from it.
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

// A marker stands for a missing element, so an element that exists but has no text of its own
// gives "" and can be told apart. The cases that expect "" for retTrib rely on this: they ask only
// that the element be there.
std::string Texto(pugi::xml_node infNFe, const char* caminho) {
    return infNFe.select_node(caminho) ? infNFe.select_node(caminho).node().text().get() : "<ausente>";
}

// One row of the table test. numero picks the sample sale and also the price of the single item,
// and only the paths named in esperado are compared.
struct CasoTotal {
    const char* nome;
    const char* numero;
    const char* versao;
    std::string sql;                                 // run on the database before the header is read
    std::function<void(ContextoGeracao&)> ajustar;   // running totals of the items and FCP totals
    std::string crt;
    std::map<std::string, std::string> esperado;     // path under infNFe -> text ("<ausente>": no element)
};

TEST_F(TotaisNFCe, WritesEveryElementFromTheHeaderAndTheRunningTotalsAndTheNoteIsValid) {
    // The FCP cases show the rule: vFCP is the header's TOTALFCP less the items' totalFCP and does
    // not go below zero. So 3.00 less 1.00 gives 2.00, 3.00 less nothing stays 3.00, and 3.00 less
    // 5.00 gives 0.00. vNF drops to 0.00 only with operation type D and the import flag set
    // together. ISSQNtot appears if either the items' services or the header's ISS call for it.
    const std::vector<CasoTotal> casos = {
        {"sample home delivery with a desonerated item", "000350", "4.00", "", [](ContextoGeracao&) {}, "1",
         {{"total/ICMSTot/vBC", "23.45"}, {"total/ICMSTot/vICMS", "4.22"}, {"total/ICMSTot/vICMSDeson", "8.44"},
          {"total/ICMSTot/vFCP", "0.00"}, {"total/ICMSTot/vBCST", "0.00"}, {"total/ICMSTot/vST", "0.00"},
          {"total/ICMSTot/vFCPST", "0.00"}, {"total/ICMSTot/vFCPSTRet", "0.00"}, {"total/ICMSTot/vII", "0.00"},
          {"total/ICMSTot/vIPIDevol", "0.00"}, {"total/ICMSTot/vNF", "70.33"},
          {"total/ICMSTot/qBCMonoRet", "<ausente>"}, {"total/ISSQNtot", "<ausente>"}, {"total/retTrib", "<ausente>"}}},
        {"nothing desonerated gives 0.00", "000351", "4.00", "", [](ContextoGeracao&) {}, "1",
         {{"total/ICMSTot/vICMSDeson", "0.00"}, {"total/ICMSTot/vNF", "24.90"}}},
        {"FCP less the FCP of items without withheld FCP-ST", "000351", "4.00",
         "UPDATE NFSAIDC SET TOTALFCP = 3.00, TOTALFCPST = 0.45 WHERE NUMNF = '000351'",
         [](ContextoGeracao& c) { c.totalFCP = 1.00; c.totalFCPSTRetido = 1.23; }, "1",
         {{"total/ICMSTot/vFCP", "2.00"}, {"total/ICMSTot/vFCPST", "0.45"}, {"total/ICMSTot/vFCPSTRet", "1.23"}}},
        {"FCP without items' FCP is the header's", "000351", "4.00",
         "UPDATE NFSAIDC SET TOTALFCP = 3.00 WHERE NUMNF = '000351'", [](ContextoGeracao&) {}, "1",
         {{"total/ICMSTot/vFCP", "3.00"}}},
        {"FCP below the items' FCP gives 0.00", "000351", "4.00",
         "UPDATE NFSAIDC SET TOTALFCP = 3.00 WHERE NUMNF = '000351'",
         [](ContextoGeracao& c) { c.totalFCP = 5.00; }, "1", {{"total/ICMSTot/vFCP", "0.00"}}},
        {"monophasic ICMS withheld before", "000351", "4.00",
         "UPDATE NFSAIDC SET TOTALBCMONORET = 10.5, TOTALICMSMONORET = 1.234 WHERE NUMNF = '000351'",
         [](ContextoGeracao&) {}, "1",
         {{"total/ICMSTot/qBCMonoRet", "10.50"}, {"total/ICMSTot/vICMSMonoRet", "1.23"}}},
        {"monophasic base of 0.001 is left out", "000351", "4.00",
         "UPDATE NFSAIDC SET TOTALBCMONORET = 0.001, TOTALICMSMONORET = 1 WHERE NUMNF = '000351'",
         [](ContextoGeracao&) {}, "1", {{"total/ICMSTot/qBCMonoRet", "<ausente>"}}},
        {"devolution complementing an import has no value", "000351", "4.00",
         "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, NOTACOMPLEMENTOIMPORTACAO) "
         "VALUES ('001', 'DEVOLUCAO', 'D', 1)",
         [](ContextoGeracao&) {}, "1", {{"total/ICMSTot/vNF", "0.00"}}},
        {"devolution that is no import complement keeps its value", "000351", "4.00",
         "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, NOTACOMPLEMENTOIMPORTACAO) "
         "VALUES ('001', 'DEVOLUCAO', 'D', 0)",
         [](ContextoGeracao&) {}, "1", {{"total/ICMSTot/vNF", "24.90"}}},
        {"services with ISS, PIS and COFINS, withheld ISS", "000351", "4.00",
         "UPDATE NFSAIDC SET TOTALISS = 7.50, BASEISS = 150, VALORISSRETIDO = 2.25 WHERE NUMNF = '000351'",
         [](ContextoGeracao& c) { c.totais.valorServicos = 150; c.totais.pisServicos = 0.98; c.totais.cofinsServicos = 4.5; },
         "3",
         {{"total/ISSQNtot/vServ", "150.00"}, {"total/ISSQNtot/vBC", "150.00"}, {"total/ISSQNtot/vISS", "7.50"},
          {"total/ISSQNtot/vPIS", "0.98"}, {"total/ISSQNtot/vCOFINS", "4.50"},
          {"total/ISSQNtot/dCompet", "2024-05-11"}, {"total/ISSQNtot/vISSRet", "2.25"}, {"total/retTrib", ""}}},
        {"simple national regime writes the services' PIS and COFINS as well", "000351", "4.00", "",
         [](ContextoGeracao& c) { c.totais.valorServicos = 150; c.totais.pisServicos = 0.98; c.totais.cofinsServicos = 4.5; },
         "1",
         {{"total/ISSQNtot/vServ", "150.00"}, {"total/ISSQNtot/vBC", "<ausente>"},
          {"total/ISSQNtot/vPIS", "0.98"}, {"total/ISSQNtot/vCOFINS", "4.50"},
          {"total/ISSQNtot/vISSRet", "<ausente>"}, {"total/retTrib", ""}}},
        {"ISS on the header alone opens ISSQNtot", "000351", "4.00",
         "UPDATE NFSAIDC SET TOTALISS = 1.25, BASEISS = 25 WHERE NUMNF = '000351'", [](ContextoGeracao&) {}, "3",
         {{"total/ISSQNtot/vISS", "1.25"}, {"total/ISSQNtot/vBC", "25.00"}, {"total/ISSQNtot/vServ", "<ausente>"},
          {"total/retTrib", ""}}},
        {"layout 3.10 has no FCP nor vIPIDevol", "000350", "3.10", "", [](ContextoGeracao&) {}, "1",
         {{"total/ICMSTot/vFCP", "<ausente>"}, {"total/ICMSTot/vFCPST", "<ausente>"},
          {"total/ICMSTot/vFCPSTRet", "<ausente>"}, {"total/ICMSTot/vIPIDevol", "<ausente>"},
          {"total/ICMSTot/vICMSDeson", "8.44"}, {"total/ICMSTot/vNF", "70.33"}}},
    };
    for (const CasoTotal& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new database per case, because several cases update the same sale: a TOTALFCP of 3.00
        // left on 000351 would show up in the cases after it.
        testsupport::TestDatabase db = testtotais::BancoTotais();
        foundation::SqlConnection conexao({db.path().string(), db.user(), db.password(), ""});
        conexao.Open();
        // Has to run before AbrirCabecalho(), which reads the row as it stands at that moment.
        if (!caso.sql.empty()) conexao.ExecuteDirect(caso.sql);

        ContextoGeracao contexto;
        // The generator and the note take the version from the same field; if they differed, tags
        // of one layout would be checked against the schema of the other.
        contexto.versaoLayout = caso.versao;
        contexto.codEmpresa = "01";
        caso.ajustar(contexto);
        testtotais::NotaMinima nota(caso.versao);
        // The price equals the total of the sample sale, 70.33 or 24.90. The cast to std::string
        // makes this a comparison of text and not of pointers.
        nota.Itens({caso.numero == std::string("000350") ? 70.33 : 24.90}, contexto);
        foundation::SqlQuery cabecalho(conexao);
        testtotais::AbrirCabecalho(cabecalho, caso.numero);
        // Called after Itens() for two reasons: total must follow the det elements, and the
        // running totals must already be complete.
        GrupoTotalNFCe::GerarGrupoTotal(nota.documento, nota.infNFe, cabecalho, contexto, caso.crt);

        for (const auto& [caminho, valor] : caso.esperado) EXPECT_EQ(Texto(nota.infNFe, caminho.c_str()), valor) << caminho;
        // The generator also leaves the note's value in the context. The comparison is exact, so
        // what it stores has to be the rounded amount that was written, not a raw sum that merely
        // prints the same.
        EXPECT_EQ(contexto.totalNota, std::stod(Texto(nota.infNFe, "total/ICMSTot/vNF")));
        EXPECT_EQ(nota.Validar(), "");
    }
}

// Cents of a 2-decimal text.
int64_t Centavos(const std::string& texto) { return std::llround(std::stod(texto) * 100); }

TEST_F(TotaisNFCe, GoodsTotalEqualsTheSumOfTheItemsToTheCent) {
    // Values whose binary sums drift: 900 dimes, thirds of 100,
    // cents and a large price.
    std::vector<double> valores(900, 0.10);
    // 2.675 and 1.005 lie on half a cent and have no exact binary form, so they show whether tags
    // and total round the same way. The list brings the note to 911 items.
    for (double v : {33.33, 33.33, 33.34, 0.07, 19.99, 0.01, 0.01, 0.01, 1234567.89, 2.675, 1.005}) {
        valores.push_back(v);
    }
    ContextoGeracao contexto;
    contexto.versaoLayout = "4.00";
    contexto.codEmpresa = "01";
    testtotais::NotaMinima nota;
    nota.Itens(valores, contexto);
    // Ten steps of 0.1 fall just short of 1 in binary, yet vDesc must read 1.00. The PIS steps add
    // up to 0.495, which must come out as 0.50, and the COFINS steps to 2.28.
    for (int i = 0; i < 10; ++i) {
        contexto.totais.desconto += 0.1;
        contexto.totais.acrescimo += 0.7;
        contexto.totais.pisProdutos += 0.0165 * 3;
        contexto.totais.cofinsProdutos += 0.076 * 3;
    }
    foundation::SqlQuery cabecalho(conexao_);
    // The header is needed for the other amounts; its sale is worth 70.33, so the vProd expected
    // below can only come from the running totals.
    testtotais::AbrirCabecalho(cabecalho, "000350");
    GrupoTotalNFCe::GerarGrupoTotal(nota.documento, nota.infNFe, cabecalho, contexto, "1");

    int64_t soma = 0;
    // The sum is taken over the written tags in whole cents, so it is exact. Centavos() rounds
    // because a product such as 19.99 * 100 can land just under 1999 and would lose a cent if
    // truncated.
    for (pugi::xml_node det : nota.infNFe.children("det")) soma += Centavos(det.child("prod").child_value("vProd"));
    EXPECT_EQ(Centavos(Texto(nota.infNFe, "total/ICMSTot/vProd")), soma);
    // By hand: 90.00 for the dimes, 100.00 for the thirds, 20.09 for the small values, 1234567.89,
    // then 2.68 and 1.01. This literal guards against tags and total being wrong by the same
    // amount.
    EXPECT_EQ(Texto(nota.infNFe, "total/ICMSTot/vProd"), "1234781.67");
    EXPECT_EQ(Texto(nota.infNFe, "total/ICMSTot/vDesc"), "1.00");
    EXPECT_EQ(Texto(nota.infNFe, "total/ICMSTot/vOutro"), "7.00");
    EXPECT_EQ(Texto(nota.infNFe, "total/ICMSTot/vPIS"), "0.50");
    EXPECT_EQ(Texto(nota.infNFe, "total/ICMSTot/vCOFINS"), "2.28");
    EXPECT_EQ(nota.Validar(), "");
}

TEST_F(TotaisNFCe, DesoneratedSumBindsItsValuesAndReportsAFailureWithTheClassName) {
    EXPECT_DOUBLE_EQ(GrupoTotalNFCe::TotalICMSDesonerado("01", "000350", "01", conexao_), 8.44);
    // A sale with nothing desonerated must give plain 0, which is what the table test sees written
    // as 0.00.
    EXPECT_DOUBLE_EQ(GrupoTotalNFCe::TotalICMSDesonerado("01", "000351", "01", conexao_), 0);
    // A quote in a value is a value, not SQL.
    EXPECT_DOUBLE_EQ(GrupoTotalNFCe::TotalICMSDesonerado("01", "1' OR ''='", "01", conexao_), 0);

    // Removing the column makes the sum fail in the database. It comes last because the calls
    // above need the column, and the database belongs to this test alone.
    Executar("ALTER TABLE NFSAIDI DROP VLRICMSDESONERADO");
    try {
        GrupoTotalNFCe::TotalICMSDesonerado("01", "000350", "01", conexao_);
        // Reached only when the call returns normally. An exception of a type other than
        // foundation::Erro is not caught here and fails the test as well.
        FAIL() << "no failure";
    } catch (const foundation::Erro& e) {
        const std::string texto = e.what();
        // The last carriage return splits the message in two. There must be text on both sides of
        // it: the first check rules out a message that begins with the break, the second one that
        // ends with it.
        const size_t quebra = texto.rfind('\r');
        ASSERT_NE(quebra, std::string::npos) << texto;
        EXPECT_GT(quebra, 0u);
        EXPECT_FALSE(texto.substr(quebra + 1).empty());
    }
}

}  // namespace
