// ctest-label: note-identity
// ctest-needs: firebird
// A branch that still emits with VERSAOLAYOUT '3.10' takes a note's
// payments from the ERP order behind the sale: order type "56", order code
// = stored series + the number's last 6 digits. Callers name the note in
// different forms (the monitor's regeneration passes the series as the
// screen shows it, 910 for the stored A0; the point of sale passes "1" and
// an 8-digit number). Every form must find the same order and write the
// same payments, in a note the schema accepts.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "geracao_fixture.h"
#include "support/xml_schema.h"

using namespace testgeracao;

namespace {

struct Forma {
    const char* nome;
    const char* numero;        // as NFSAIDC and COMPLNFCE store it
    const char* serieGravada;  // as the tables store it
    const char* passada;       // the series as the caller passes it
    const char* numeroPassado;
    const char* codPedido;  // the ERP's order of the sale
};

class PagamentosDoPedido : public GeracaoTest, public ::testing::WithParamInterface<Forma> {
protected:
    PagamentosDoPedido() {
        Executar("UPDATE PARANFCE SET VERSAOLAYOUT = '3.10' WHERE CODEMPRESA = '01'");
        Executar(
            "INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) "
            "VALUES ('NFC', '3.10', 1, 'nfe_v3.10.xsd')");
        // The QR code in its older form, the one nfe_v3.10.xsd describes.
        Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '100')");
        Executar(
            "INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
            "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')");
        foundation::TParametrosBO::DestroyInstancia();
        config_.VersaoLayout = "3.10";
    }

    // The sample sale 000123/01 with its order 01000123 (cash with change
    // and an authorised card), renumbered as the case stores it.
    void Venda(const Forma& f) {
        for (const char* tabela : {"NFSAIDC", "NFSAIDI"})
            Executar(std::string("UPDATE ") + tabela + " SET NUMNF = '" + f.numero + "', SERIE = '" + f.serieGravada +
                     "', CODPEDIDO = '" + f.codPedido + "' WHERE CODEMPRESA = '01' AND NUMNF = '000123'");
        for (const char* tabela : {"PEDIDOC", "ENCEFAT", "CONVENCEFAT"})
            Executar(std::string("UPDATE ") + tabela + " SET CODPEDIDO = '" + f.codPedido +
                     "' WHERE CODEMPRESA = '01' AND CODPEDIDO = '01000123'");
        // The point of sale stored the note's consumer.
        Executar(
            std::string("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CPFCNPJ, NOME) VALUES ('01', '") +
            f.numero + "', '" + f.serieGravada + "', 'T', '11144477735', 'CONSUMIDOR TESTE')");
    }

    // The pag groups of the stored signed note, "tPag vPag [cAut]" each.
    std::vector<std::string> Pagamentos(const Forma& f) {
        const std::string nota = testemissao::ColunaComplnfce(conexao_, "NFCEASSINADAXML", f.numero, f.serieGravada);
        EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v3.10.xsd"), "");
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(nota.c_str())) << nota;
        std::vector<std::string> pags;
        for (pugi::xml_node pag : doc.child("NFe").child("infNFe").children("pag")) {
            std::string d = std::string(pag.child_value("tPag")) + " " + pag.child_value("vPag");
            if (pag.child("card")) d += std::string(" ") + pag.child("card").child_value("cAut");
            pags.push_back(d);
        }
        return pags;
    }
};

TEST_P(PagamentosDoPedido, EveryFormOfTheNoteFindsItsOrdersPayments) {
    const Forma& f = GetParam();
    Venda(f);
    std::vector<std::string> numeros, series, chaves;
    std::string erro;
    emission::TClassGerarXmlNFCe::GerarXMLNFe(conexao_, f.numeroPassado, f.passada, config_, numeros, series, chaves,
                                              true, false, erro);
    ASSERT_EQ(erro, "");
    // 200.00 in cash less 20.00 change, and the debit card the order was
    // paid with; nothing left to put down as "other".
    EXPECT_EQ(Pagamentos(f), (std::vector<std::string>{"01 180.00", "04 124.69 123456"}));
}

INSTANTIATE_TEST_SUITE_P(Formas, PagamentosDoPedido,
                         ::testing::Values(Forma{"comum_gravada", "000123", "01", "01", "000123", "01000123"},
                                           Forma{"comum_ponto_de_venda", "00000123", "01", "1", "00000123", "01000123"},
                                           Forma{"especial_mostrada", "00000457", "A0", "910", "00000457", "A0000457"},
                                           Forma{"especial_gravada", "00000457", "A0", "A0", "00000457", "A0000457"},
                                           Forma{"especial_sem_zeros", "457", "A0", "910", "457", "A0000457"}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
