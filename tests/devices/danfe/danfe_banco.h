#pragma once
// The ERP database with the sample sales, the signer stand-in and the
// session of branch 01 (SP, homologation) that the generation tests use,
// plus what the DANFE needs: the state's consultation ("C") and QR ("Q")
// addresses, an NFC-e device object on the connection, and ConfigMail.ini
// in the program folder when e-mail is to be configured.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devices/nfce/controle_nfce.h"
#include "emission/flows/internet_conectada.h"
#include "emission/flows/loja_transmissao.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/xml/nfce/geracao_fixture.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/util/modulo.h"
#include "pdf_ferramentas.h"

namespace testdanfe {

inline const std::string kUrlConsultaSP = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";

class DanfeBancoTest : public testgeracao::GeracaoTest {
protected:
    static void SetUpTestSuite() { testtransmissao::SemBancoNaPublicacao(); }

    explicit DanfeBancoTest(const std::string& charset = "WIN1252") : GeracaoTest(charset) {
        emission::DefinirTesteInternet([] { return true; });
        foundation::DefinirCodigoModulo("KDX");
        Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', '" +
                 kUrlConsultaSP + "')");
        for (const char* tipo : {"2", "3", "6"})
            Executar(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") +
                     tipo + "', '2', '4.00', 'https://sefaz.example/SP/" + tipo + "')");
        foundation::TParametrosBO::DestroyInstancia();
        controle_.ConfigurarConexao(&conexao_, &config_);
    }
    ~DanfeBancoTest() override {
        emission::DefinirTesteInternet({});
        foundation::DefinirCodigoModulo("");
    }

    void ConfigurarEmail() { testsupport::WriteFile(programa_.path() / "ConfigMail.ini", "[Email]\r\nSMTP=localhost\r\n"); }

    // The sale through the project's own road: generated, signed, batched
    // and authorised by the signer stand-in acting as SEFAZ.
    std::string Autorizar(const std::string& numero) {
        numeros_.clear(), series_.clear(), chaves_.clear();
        std::string erro;
        emission::TClassGerarXmlNFCe::GerarXMLNFe(conexao_, numero, "01", config_, numeros_, series_, chaves_, false,
                                                  false, erro);
        EXPECT_EQ(erro, "") << numero;
        EXPECT_EQ(emission::FTransmitirXML(conexao_, "01", emission::NotasLote{numeros_, series_, chaves_}, config_),
                  "")
            << numero;
        EXPECT_EQ(Coluna("STATUS", numero), "A") << numero;
        return chaves_.empty() ? std::string() : chaves_[0];
    }

    // A cash sale copied from the sample sale 000310 under `numero`, paid in
    // cash with `total` (an SQL expression), without its items.
    void NovaVendaSemItens(const std::string& numero, const std::string& total) {
        const std::string pedido = "01" + numero;
        Executar("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, CODCLIENTE, "
                 "CODOPER, TIPOFRETE, CODTRANSPT, TOTALNF, NOP, NOP2, DATASAIDA, HORASAIDA, MODELO, "
                 "ENTREGADOMICILIO, DESCONTOVLR, CANCELADO) SELECT CODEMPRESA, '" + numero + "', SERIE, '" + pedido +
                 "', TIPOPEDIDO, DT_EMISSAO, CODCLIENTE, CODOPER, TIPOFRETE, CODTRANSPT, " + total +
                 ", NOP, NOP2, DATASAIDA, HORASAIDA, MODELO, ENTREGADOMICILIO, 0, CANCELADO FROM NFSAIDC "
                 "WHERE CODEMPRESA = '01' AND NUMNF = '000310'");
        Executar("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_PEDIDO, VLRACRESCIMO, "
                 "DESCCREDITO) VALUES ('01', '56', '" + pedido + "', '000001', '2024-05-10', 0, 0)");
        Executar("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_MOVIMENTO, VLRDINHEIRO, "
                 "VLRTROCO, VLRCARTAO) VALUES ('01', '56', '" + pedido + "', '000001', '2024-05-10', " + total +
                 ", 0, 0)");
    }

    // A sale whose items need more decimals than the monitor's settings
    // (2 and 2): 10 L of fuel at 5.899 (58.99) and 0.345 kg weighed at 24.90
    // (8.59), 67.58 in all.
    void VendaCombustivelEPesado(const std::string& numero) {
        NovaVendaSemItens(numero, "67.58");
        const std::string colunas =
            "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, PRECOUNIT, "
            "DESCONTOVLR, ALIQICM, CODTRIBUT, CFOP, CODCSOSN, UNIDADESAIDA, QTDEUNIDPADRAO, TOTPRODUTO, TOTALRATEADO, "
            "SEQUENCIA) VALUES ('01', '" + numero + "', '01', ";
        Executar(colunas + "1, '000003', '', 10, 5.899, 0, 0, '060', '5656', '500', 'L', 10, 58.99, 58.99, 1)");
        Executar(colunas + "2, '000001', '', 0.345, 24.90, 0, 7, '020', '5102', '102', 'KG', 0.345, 8.59, 8.59, 2)");
    }

    // The monitor's call: every flag off but, when asked, contingency.
    bool Imprimir(const std::string& numero, bool contingencia = false) {
        return controle_.ImprimirDanfe(conexao_, foundation::TIdentidadeNota("01", numero, "01"), "01" + numero, contingencia, false, false, false,
                                       false);
    }

    std::filesystem::path Pdf(const std::string& numero) const {
        return xml_.path() / ("DANFE_NFCE" + numero + "_01.pdf");
    }

    devices::TControleNFCe controle_;
    std::vector<std::string> numeros_, series_, chaves_;
};

}  // namespace testdanfe
