// ctest-label: transmission
// ctest-needs: firebird
// What the transmission makes of SEFAZ's answers that are no plain
// decision: a duplicate, an authorisation without its protocol, the
// synchronous reasons with user texts, a batch answered with 100.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "emission/flows/consultar_nfce.h"
#include "emission/flows/gravar_protocolo.h"
#include "emission/flows/montar_nfe_proc.h"
#include "emission/documents/ret_cons_reci_nfe.h"
#include "emission/flows/transmitir_xml.h"
#include "loja_transmissao.h"

using namespace emission;
using namespace testtransmissao;

namespace {

class TransmissaoTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SemBancoNaPublicacao(); }
};

}  // namespace

// SEFAZ already holds the note (its earlier answer was lost) and answers
// the resend with 204. A duplicate is never a rejection: the consultation
// records the authorisation; when it fails the note stays T with the
// duplicate as its last answer, so a later run picks it up again.
TEST_F(TransmissaoTest, DuplicateIsConsultedNeverRecordedAsRejection) {
    for (bool sincrono : {false, true}) {
        for (bool consultaResponde : {true, false}) {
            SCOPED_TRACE(std::string(sincrono ? "sync" : "async") + (consultaResponde ? ", consulted" : ", no consultation"));
            Loja loja;
            const std::string modo = sincrono ? "* envia sincrono\n" : "";
            if (sincrono) {
                loja.Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'S'");
                loja.CarregarConfig();
            }
            loja.assinador_.SetScenario(modo);
            ASSERT_EQ(TransmitirNota(loja), "");
            // The answer never reached the row.
            loja.Executar("UPDATE COMPLNFCE SET STATUS = 'T', STATUSPROC = NULL, PROTOCOLO = NULL, DATAHORAPROTOCOLO "
                          "= NULL, PROTNFEASSINADAXML = NULL, SINCEMISSAO = NULL");
            if (!consultaResponde) loja.assinador_.SetScenario(modo + "* consultanota erro-fatal Servico paralisado\n");
            const std::string resultado = TransmitirNota(loja);
            EXPECT_EQ(loja.Vezes("envia"), 2);
            if (consultaResponde) {
                EXPECT_EQ(resultado, "");
                EsperarNotaAutorizada(loja);
            } else {
                EXPECT_NE(resultado.find("Duplicidade de NF-e"), std::string::npos) << resultado;
                EXPECT_EQ(loja.Coluna("STATUS"), "T");
                EXPECT_EQ(loja.Coluna("STATUSPROC"), "<null>");
                EXPECT_NE(loja.Coluna("ULTIMORETORNOSEFAZ").find("Duplicidade de NF-e"), std::string::npos);
            }
        }
    }
}

// An authorisation is recorded only with its 15-digit protocol and the
// moment SEFAZ received the note, on every path that records one (batch
// result, synchronous answer, consultation); otherwise the note stays as it
// was and the text names what is missing. The Amazonas synchronous form
// has no protocol number at all: only its moment is required.
TEST_F(TransmissaoTest, AuthorisationWithoutProtocolOrMomentIsNotRecorded) {
    const std::string dh = "<dhRecbto>2024-03-05T14:07:09-03:00</dhRecbto>";
    const std::string prot = "<nProt>323240000000001</nProt>";
    struct Caso {
        const char* nome;
        std::string campos;  // dhRecbto and nProt elements of infProt
        std::string falta;   // part of the text; "" = recorded
        bool amazonas = false;
    };
    const std::vector<Caso> casos = {
        {"complete", dh + prot, ""},
        {"no nProt", dh, "o número do protocolo (nProt)"},
        {"empty nProt", dh + "<nProt></nProt>", "o número do protocolo (nProt)"},
        {"short nProt", dh + "<nProt>32324000001</nProt>", "um número de protocolo de 15 dígitos"},
        {"no dhRecbto", prot, "a data e hora do recebimento (dhRecbto)"},
        {"nothing", "", "(nProt) e sem a data e hora do recebimento"},
        {"Amazonas form without nProt", dh, "", true},
        {"Amazonas form without dhRecbto", "", "a data e hora do recebimento (dhRecbto)", true},
    };
    const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"";
    // One shop; the note waits again (T, nothing recorded) before each case.
    Loja loja;
    const auto reiniciar = [&loja] {
        loja.Executar("UPDATE COMPLNFCE SET STATUS = 'T', STATUSPROC = NULL, PROTOCOLO = NULL, DATAHORAPROTOCOLO = "
                      "NULL, PROTNFEASSINADAXML = NULL, SINCEMISSAO = NULL");
    };
    for (const Caso& c : casos) {
        const std::string infProt = "<infProt><tpAmb>2</tpAmb><verAplic>SEF</verAplic><chNFe>" + kChave + "</chNFe>" +
                                    c.campos + "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da "
                                    "NF-e</xMotivo></infProt>";
        const auto conferir = [&](const std::string& resultado, const char* caminho) {
            SCOPED_TRACE(std::string(c.nome) + " / " + caminho);
            if (c.falta.empty()) {
                EXPECT_EQ(loja.Coluna("STATUS"), "A");
                return;
            }
            EXPECT_NE(resultado.find(c.falta), std::string::npos) << resultado;
            EXPECT_NE(resultado.find(kChave), std::string::npos) << resultado;
            EXPECT_EQ(loja.Coluna("STATUS"), "T");
            EXPECT_EQ(loja.Coluna("PROTOCOLO"), "<null>");
            EXPECT_EQ(loja.Coluna("SINCEMISSAO"), "<null>");
        };
        {
            reiniciar();
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_string(infProt.c_str()));
            const auto no = doc.child("infProt");
            const InfProtLido inf = {no.child_value("tpAmb"),  no.child_value("verAplic"), no.child_value("chNFe"),
                                     no.child_value("dhRecbto"), no.child_value("nProt"),  no.child_value("digVal"),
                                     no.child_value("cStat"),  no.child_value("xMotivo"),  "", ""};
            conferir(FGravaProtocoloSincNFCE(loja.conexao_, inf, "01", NotaDoLote(), c.amazonas), "synchronous");
        }
        if (c.amazonas) continue;
        {
            reiniciar();
            const std::string arquivo = ArquivoRetStatus(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1"));
            testsupport::WriteFile(arquivo, "<retConsReciNFe " + ns + "><tpAmb>2</tpAmb><verAplic>SEF</verAplic>"
                                            "<nRec>231000000000001</nRec><cStat>104</cStat><xMotivo>Lote processado"
                                            "</xMotivo><cUF>23</cUF>" + dh + "<protNFe versao=\"4.00\">" + infProt +
                                            "</protNFe></retConsReciNFe>");
            conferir(FGravaProtocolo(loja.conexao_, LoadretConsReciNFe(arquivo), "01", NotaDoLote()), "batch result");
        }
        {
            reiniciar();
            testsupport::WriteFile(ArquivoRetConsulta(loja.Pasta(), kChave),
                                   "<retConsSitNFe " + ns + "><tpAmb>2</tpAmb><verAplic>SEF</verAplic><cStat>100"
                                   "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>23</cUF>" + dh + "<chNFe>" +
                                   kChave + "</chNFe><protNFe versao=\"4.00\">" + infProt + "</protNFe></retConsSitNFe>");
            std::string resultado;
            try {
                ProcessarRetornoConsulta(loja.conexao_, NotaConsultada{"01", "123", "1", kChave});
            } catch (const std::exception& e) {
                resultado = e.what();
            }
            conferir(resultado, "consultation");
        }
    }
    // A consultation that says 100 without any protNFe records nothing either.
    reiniciar();
    testsupport::WriteFile(ArquivoRetConsulta(loja.Pasta(), kChave),
                           "<retConsSitNFe " + ns + "><tpAmb>2</tpAmb><verAplic>SEF</verAplic><cStat>100</cStat>"
                           "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>23</cUF>" + dh + "<chNFe>" + kChave +
                           "</chNFe></retConsSitNFe>");
    EXPECT_THROW(ProcessarRetornoConsulta(loja.conexao_, NotaConsultada{"01", "123", "1", kChave}), foundation::Erro);
    EXPECT_EQ(loja.Coluna("STATUS"), "T");
}

// The synchronous answer's reasons that get the user text of their code:
// 854 keeps the part of SEFAZ's reason from the item marker on (then named
// by the item's code and description); 806 lists the products of the sale
// without CEST, whichever form the series of the lists is in.
TEST_F(TransmissaoTest, SynchronousReasonsWithTheirUserTexts) {
    struct Caso {
        const char* nome;
        std::string cenario;
        std::string esperado;
    };
    const std::string rodape806 =
        "\r\rPara informar o código CEST no produto acesse \"Cadastro de Produtos => Dados Tributários => ICMS/IPI\" ou "
        "\rutilize a atualização de dados dos produtos em \"Cadastros => Produtos => Atualiza Dados de Produtos\".";
    const std::vector<Caso> casos = {
        {"854", "* envia rejeita 854 Rejeicao: Unidade Tributavel incompativel com o NCM [nItem:1]\n",
         "-Rejeicao- Status: 854 - A unidade tributável do produto não corresponde à unidade exigida para o NCM. .\r\n"
         "Item: 001 - "},
        {"806", "* envia rejeita 806 Rejeicao: Operacao com ICMS-ST sem informacao do CEST\n",
         "-Rejeicao- Status: 806 - Rejeicao: Operacao com ICMS-ST sem informacao do CEST\rCódigo dos produtos sem o "
         "código CEST:\r000002,000003" + rodape806},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Loja loja;
        // The sample sale's items (the fuel is ST and has no CEST) are this note's.
        loja.Executar("UPDATE NFSAIDI SET NUMNF = '123' WHERE NUMNF = '000123'");
        loja.Executar("UPDATE PRODUTO SET CODCEST = NULL");
        loja.Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'S'");
        loja.CarregarConfig();
        loja.assinador_.SetScenario("* envia sincrono\n" + c.cenario);
        const std::string resultado = TransmitirNota(loja);
        EXPECT_EQ(resultado.substr(0, c.esperado.size()), c.esperado) << resultado;
        EXPECT_EQ(loja.Coluna("STATUS"), "R");
    }
}

// Some SEFAZ answer a synchronous batch with the note's own cStat 100 at
// batch level: it is read as a processed batch and the note is authorised.
TEST_F(TransmissaoTest, SynchronousBatchAnsweredWith100IsReadAs104) {
    Loja loja;
    loja.Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'S'");
    loja.CarregarConfig();
    const std::string resposta = loja.Pasta() + "/resposta_envia.xml";
    testsupport::WriteFile(
        resposta, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                  "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SEF</verAplic><cStat>100</cStat><xMotivo>Autorizado o "
                  "uso da NF-e</xMotivo><cUF>23</cUF><dhRecbto>2024-03-05T14:07:09-03:00</dhRecbto><protNFe "
                  "versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SEF</verAplic><chNFe>" + kChave +
                      "</chNFe><dhRecbto>2024-03-05T14:07:09-03:00</dhRecbto><nProt>323240000000042</nProt><digVal>"
                      "abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
                      "</retEnviNFe>");
    // A signer that answers the submission with that text.
    testsupport::WriteFile(loja.assinador_.program().string() + ".sh",
                           "#!/bin/sh\nif [ \"$1\" = envia ]; then cp '" + resposta + "' \"$5\"; fi\n");
    fs::remove(loja.assinador_.program());
    fs::copy_file(loja.assinador_.program().string() + ".sh", loja.assinador_.program());
    fs::permissions(loja.assinador_.program(), fs::perms::owner_all);
    EXPECT_EQ(TransmitirNota(loja), "");
    EsperarNotaAutorizada(loja);
    EXPECT_EQ(loja.Coluna("PROTOCOLO"), "323240000000042");
}

