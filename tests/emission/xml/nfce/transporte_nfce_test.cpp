// ctest-label: generation
// ctest-needs: firebird
#include "emission/xml/nfce/transporte_nfce.h"

#include <gtest/gtest.h>

#include <map>

#include "emission/xml/nfce/informacoes_adicionais_nfce.h"
#include "emission/xml/nfce/totais_fixture.h"
#include "foundation/erp/filiais.h"
#include "foundation/util/texto.h"

using emission::GrupoInfAdicNFCe;
using emission::GrupoTranspNFCe;

namespace {

// Marks a missing element, so that it differs from one that is present and empty.
const char* const kAusente = "<ausente>";

// A parent that is itself an empty node also gives the marker, so callers may pass the result of a
// search that found nothing.
std::string Texto(pugi::xml_node pai, const char* caminho) {
    return pai.select_node(caminho) ? pai.select_node(caminho).node().text().get() : kAusente;
}

// Paths left out of esperado are not compared, so each case names only what it is about.
struct CasoTransp {
    const char* nome;
    const char* numero;
    std::string sql;
    std::map<std::string, std::string> esperado;  // path under transp/transporta
};

TEST(TransporteNFCe, NamesTheCarrierOrTheBranchAndWritesIEOnlyWhenThereIsOne) {
    // Three sources are covered: the carrier's row, the branch when the sale has no carrier, and
    // nothing when the code matches no row, where the branch does not step in. Documents are
    // filled up with zeros to full length: the ten digits 1234567890 become the CPF 01234567890.
    // An IE made of blanks counts as no IE. The branch address joins street, number and district
    // into one text.
    const std::vector<CasoTransp> casos = {
        {"carrier without IE", "000350", "",
         {{"CPF", "52998224725"}, {"CNPJ", kAusente}, {"xNome", "JOSE ENTREGAS RAPIDAS"}, {"IE", kAusente},
          {"xEnder", "RUA DOS MOTOBOYS 45"}, {"xMun", "SAO PAULO"}, {"UF", "SP"}}},
        {"carrier with an IE of blanks", "000350", "UPDATE TRANSPT SET INSCEST = '   ' WHERE CODTRANSPT = '000010'",
         {{"CPF", "52998224725"}, {"IE", kAusente}}},
        {"carrier with IE and a CNPJ that lost its leading zero", "000350",
         "UPDATE NFSAIDC SET CODTRANSPT = '000011' WHERE NUMNF = '000350'",
         {{"CNPJ", "04252011000110"}, {"CPF", kAusente}, {"IE", "110042490114"}, {"xNome", "TRANSPORTADORA LESTE LTDA"}}},
        {"carrier CPF that lost its leading zeros", "000350",
         "UPDATE TRANSPT SET CGCCPF = '1234567890' WHERE CODTRANSPT = '000010'", {{"CPF", "01234567890"}}},
        {"no carrier: the branch delivers", "000351", "",
         {{"CNPJ", "11222333000181"}, {"xNome", "LOJA MODELO"}, {"IE", "111222333444"},
          {"xEnder", "RUA DAS FLORES 100 CENTRO"}, {"xMun", "SAO PAULO"}, {"UF", "SP"}}},
        {"branch without IE", "000351", "UPDATE FILIAIS SET INSCEST = '' WHERE CODEMPRESA = '01'",
         {{"CNPJ", "11222333000181"}, {"IE", kAusente}}},
        // A code that names no carrier row names nobody: no document of zeros.
        {"carrier code without a carrier row", "000350",
         "UPDATE NFSAIDC SET CODTRANSPT = '999999' WHERE NUMNF = '000350'",
         {{"CPF", kAusente}, {"CNPJ", kAusente}, {"xNome", kAusente}}},
    };
    for (const CasoTransp& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases change carriers, the branch and the sale itself, so each starts from the
        // untouched sample rows.
        testsupport::TestDatabase db = testtotais::BancoTotais();
        foundation::SqlConnection conexao({db.path().string(), db.user(), db.password(), ""});
        conexao.Open();
        // Comes before both queries are opened, since the header and the branch are read at that
        // point.
        if (!caso.sql.empty()) conexao.ExecuteDirect(caso.sql);
        emission::ContextoGeracao contexto;
        testtotais::NotaMinima nota;
        // The item goes in first because det must stand before transp. The missing total is
        // inserted between them later, when the note is validated.
        nota.Itens({10.00}, contexto);
        foundation::SqlQuery cabecalho(conexao);
        testtotais::AbrirCabecalho(cabecalho, caso.numero);
        foundation::SqlQuery filial(conexao);
        testtotais::AbrirFilial(filial);
        GrupoTranspNFCe::GerarGrupoTranspNFCe(conexao, nota.documento, nota.infNFe, cabecalho, filial);

        // modFrete 0 puts the freight on the sender, and it is expected in every case, even when
        // no carrier could be named.
        EXPECT_EQ(Texto(nota.infNFe, "transp/modFrete"), "0");
        pugi::xml_node transporta = nota.infNFe.select_node("transp/transporta").node();
        for (const auto& [caminho, valor] : caso.esperado) EXPECT_EQ(Texto(transporta, caminho.c_str()), valor) << caminho;
        EXPECT_EQ(nota.Validar(), "");
    }
}

// The accountant's two documents, the consumer's document, and the one tag that should result.
struct CasoAutXML {
    const char* nome;
    std::string cnpjContador;
    std::string cpfContador;
    std::string consumidor;
    const char* tag;    // nullptr: no autXML
    const char* valor;
};

TEST(InformacoesAdicionaisNFCe, AutXMLNamesTheAccountantUnlessTheAccountantIsTheConsumer) {
    // The CNPJ is tried first and the CPF second, and a document equal to the consumer's is passed
    // over. In the second case the CNPJ 04252011000110 is also the consumer's, so the CPF
    // 52998224725 is written; when no candidate is left there is no group.
    const std::vector<CasoAutXML> casos = {
        {"accountant CNPJ", "04252011000110", "52998224725", "12345678909", "CNPJ", "04252011000110"},
        {"CNPJ is the consumer's: CPF tried", "04252011000110", "52998224725", "04252011000110", "CPF",
         "52998224725"},
        {"only a CPF", "", "52998224725", "", "CPF", "52998224725"},
        {"CPF is the consumer's", "", "52998224725", "52998224725", nullptr, nullptr},
        {"no accountant", "", "", "52998224725", nullptr, nullptr},
    };
    for (const CasoAutXML& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Filled in by hand, with the two accountant fields only, so this test needs no database.
        foundation::TFiliais filial;
        filial.Cnpjcontador = caso.cnpjContador;
        filial.Cpfcontador = caso.cpfContador;
        emission::ContextoGeracao contexto;
        testtotais::NotaMinima nota;
        // Generated before the items because the layout puts autXML between emit and det, and the
        // nodes are expected in that order.
        GrupoInfAdicNFCe::GerarGrupoAutXML(nota.documento, nota.infNFe, caso.consumidor, filial);
        nota.Itens({10.00}, contexto);
        const auto grupos = nota.infNFe.select_nodes("autXML");
        if (!caso.tag) {
            EXPECT_EQ(grupos.size(), 0u);
        } else {
            // An ASSERT and not an EXPECT, because the next line reads the first match. If it
            // fails it leaves the whole test, so later cases are not run.
            ASSERT_EQ(grupos.size(), 1u);
            EXPECT_EQ(Texto(grupos.first().node(), caso.tag), caso.valor);
        }
        EXPECT_EQ(nota.Validar(), "");
    }
}

// infCpl holds at most 5,000 characters: a longer text is cut on
// characters (an accent removed or not), and the note stays valid.
TEST(InformacoesAdicionaisNFCe, InfCplLongerThanTheLayoutIsCutOnCharacters) {
    testsupport::TestDatabase db = testtotais::BancoTotais();
    foundation::SqlConnection conexao({db.path().string(), db.user(), db.password(), ""});
    conexao.Open();
    // Grown below to at least 6000, well over the limit. The accented letter takes two bytes in
    // UTF-8, so a cut by bytes could fall in the middle of one.
    std::string extra;
    while (foundation::Length(extra) < 6000) extra += "Obrigado pela preferência ";
    emission::ContextoGeracao contexto;
    testtotais::NotaMinima nota;
    nota.Itens({10.00}, contexto);
    foundation::SqlQuery cabecalho(conexao);
    // Sale 000351 adds no text of its own, so infCpl starts directly with the text built above.
    testtotais::AbrirCabecalho(cabecalho, "000351");
    GrupoInfAdicNFCe::GerarGrupoInfAdic(nota.documento, nota.infNFe, cabecalho, extra);
    const std::string texto = Texto(nota.infNFe, "infAdic/infCpl");
    EXPECT_LE(foundation::Length(texto), 5000);
    // The lower bound makes sure the text was cut close to the limit and not dropped or shortened
    // far more than needed.
    EXPECT_GE(foundation::Length(texto), 4990);
    // With a start position of 0, rfind only looks at the beginning, so this is a starts-with
    // test. It also shows that the accent is gone and that one blank separates the repeats.
    EXPECT_EQ(texto.rfind("Obrigado pela preferencia Obrigado", 0), 0u) << texto.substr(0, 60);
    EXPECT_EQ(nota.Validar(), "");
}

// dadosAdic is not written to the database: it only selects the sale, "-" for the one without text
// and anything else for the one with text.
struct CasoInfAdic {
    const char* nome;
    std::string dadosAdic;  // "" keeps the sample note's text
    std::string extra;
    const char* esperado;   // nullptr: no infAdic
};

TEST(InformacoesAdicionaisNFCe, InfAdicJoinsTheNoteTextAndTheSettingsTextWithoutAccentsOrLineBreaks) {
    // Both texts are trimmed, line breaks turn into a blank, and the parts are joined by one
    // blank: "  Volte\r\nsempre " ends up as "Volte sempre" after the note's own text.
    const std::vector<CasoInfAdic> casos = {
        {"sample text with accents and a line break", "", "", "Entrega apos as 18h Portao azul"},
        {"settings text appended", "", "  Volte\r\nsempre ", "Entrega apos as 18h Portao azul Volte sempre"},
        {"settings text alone", "-", "Obrigado", "Obrigado"},
        {"nothing", "-", "  ", nullptr},
    };
    // One database serves all cases here, since nothing in the loop changes a row.
    testsupport::TestDatabase db = testtotais::BancoTotais();
    foundation::SqlConnection conexao({db.path().string(), db.user(), db.password(), ""});
    conexao.Open();
    for (const CasoInfAdic& caso : casos) {
        SCOPED_TRACE(caso.nome);
        emission::ContextoGeracao contexto;
        testtotais::NotaMinima nota;
        nota.Itens({10.00}, contexto);
        foundation::SqlQuery cabecalho(conexao);
        testtotais::AbrirCabecalho(cabecalho, caso.dadosAdic == "-" ? "000351" : "000350");
        GrupoInfAdicNFCe::GerarGrupoInfAdic(nota.documento, nota.infNFe, cabecalho, caso.extra);
        if (caso.esperado) {
            EXPECT_EQ(Texto(nota.infNFe, "infAdic/infCpl"), caso.esperado);
        } else {
            // When both parts come to nothing the whole group must be missing; an empty infCpl
            // would not do, as the schema wants at least one character in it.
            EXPECT_FALSE(nota.infNFe.child("infAdic"));
        }
        EXPECT_EQ(nota.Validar(), "");
    }
}

}  // namespace
