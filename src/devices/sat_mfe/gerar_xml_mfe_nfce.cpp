// The NFC-e operations of the Integrador exchange: sending a note's batch
// and applying SEFAZ's answer to the note.
#include "devices/sat_mfe/gerar_xml_mfe.h"

#include "bindings/integrador/envelope_soap.h"
#include "foundation/erp/complnfce_dao.h"
#include "foundation/erp/nfsaidc_dao.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_format.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace devices::sat_mfe {

namespace comando = bindings::integrador::comando;

namespace {

const char* const kNamespaceAutorizacao = "http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao";

// The branch the session works for ("" when none is logged).
std::string EmpresaDaSessao() {
    try {
        return foundation::TSessao::getInstancia().getFilialLogada()->Codempresa;
    } catch (const std::exception&) {
        return "";
    }
}

std::string Escapar(const std::string& texto) {
    std::string saida;
    for (char c : texto) {
        if (c == '&') saida += "&amp;";
        else if (c == '<') saida += "&lt;";
        else if (c == '>') saida += "&gt;";
        else saida += c;
    }
    return saida;
}

void RemoverPrimeira(std::string& texto, const std::string& parte) {
    const size_t pos = texto.find(parte);
    if (pos != std::string::npos) texto.erase(pos, parte.size());
}

}  // namespace

std::string TGerarXMLMFE::EnviarNFCeIntegrador(const std::string& arquivoLote, const std::string& numero,
                                               const std::string& serie, int sessao, int cUF,
                                               foundation::SqlConnection* conexao) {
    TipoResposta = 0;
    NumeroSessao = sessao;
    const std::string dados = CarregarEnvelopeBase64(arquivoLote);
    if (dados.empty()) return kDocumentoVazio;

    comando::TXMLIntegradorType c = comando::NewIntegrador();
    c.Identificador().SetValor(std::to_string(sessao));
    c.Componente().SetNome("NFCE");
    if (Ambiente == 1) c.Componente().Metodo().SetNome("NfeAutorizacaoLote12");
    else if (Ambiente == 2) c.Componente().Metodo().SetNome("HNfeAutorizacaoLote12");
    else return kAmbienteNaoInformado;

    std::string dataHora;
    double valor = 0;
    if (conexao) {
        auto nota = foundation::TNfsaidcDao(conexao).buscaPorChave(EmpresaDaSessao(), numero, serie, false);
        if (nota) {
            const auto quando =
                foundation::TryStrToDateTime(foundation::DateToStr(nota->Dt_emissao) + " " + nota->Horasaida);
            if (quando) dataHora = foundation::FormatDateTime("yyyymmddhhnnss", *quando);
            valor = nota->Totalnf;
        }
    }
    AdicionarParametroIntegrador(c, "numeroSessao", std::to_string(sessao));
    AdicionarParametroIntegrador(c, "cUF", std::to_string(cUF));
    AdicionarParametroIntegrador(c, "dados", foundation::Trim(dados));
    AdicionarParametroIntegrador(c, "NumeroNFCe", numero);
    AdicionarParametroIntegrador(c, "DataHoraNFCeGerado", dataHora);
    AdicionarParametroIntegrador(c, "ValorNFCe", foundation::FormatFloat("#,##0.00", valor, foundation::kFormatoBrasil));
    return EnviarComandoIntegrador(c, true);
}

std::string TGerarXMLMFE::FormatarDataHoraSefaz(const std::string& texto) {
    using foundation::Copy;
    return Copy(texto, 9, 2) + "/" + Copy(texto, 6, 2) + "/" + Copy(texto, 1, 4) + " " + Copy(texto, 12, 2) + ":" +
           Copy(texto, 15, 2) + ":" + Copy(texto, 18, 2);
}

std::string TGerarXMLMFE::MontarNfeProc(const std::string& nfeAssinada, const emission::TXMLTRetEnviNFe& retorno,
                                        const std::string& portalFiscal, const std::string& versao) {
    const emission::TXMLInfProt inf = retorno.protNFe().infProt();
    const std::string atributos = " xmlns=\"" + Escapar(portalFiscal) + "\" versao=\"" + Escapar(versao) + "\"";
    auto elemento = [](const char* nome, const std::string& valor) {
        return std::string("<") + nome + ">" + Escapar(valor) + "</" + nome + ">";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><nfeProc" + atributos + ">" + nfeAssinada + "<protNFe" +
           atributos + "><infProt>" + elemento("tpAmb", inf.tpAmb()) +
           elemento("verAplic", inf.verAplic().empty() ? "SEF" : inf.verAplic()) + elemento("chNFe", inf.chNFe()) +
           elemento("dhRecbto", inf.dhRecbto()) + elemento("nProt", inf.nProt()) + elemento("digVal", inf.digVal()) +
           elemento("cStat", inf.cStat()) + elemento("xMotivo", inf.xMotivo()) + "</infProt></protNFe></nfeProc>";
}

std::string TGerarXMLMFE::ProcessarRetornoSefaz(const std::string& respostaSefaz, const std::string& numero,
                                                const std::string& serie, foundation::SqlConnection* conexao) {
    namespace soap12 = bindings::integrador::soap12;
    std::string corpo = soap12::LoadEnvelopeSoap(respostaSefaz).Body().XML();
    RemoverPrimeira(corpo, std::string("<soap:Body xmlns:soap=\"") + soap12::kNamespaceSoap12 +
                               "\"><nfeAutorizacaoLoteResult xmlns=\"" + kNamespaceAutorizacao + "\">");
    RemoverPrimeira(corpo, "</nfeAutorizacaoLoteResult></soap:Body>");
    const emission::TXMLTRetEnviNFe retorno = emission::LoadretEnviNFeTexto(corpo);
    if (retorno.cStat() == "105") return "EmProcessamento";
    if (!conexao) throw foundation::Erro("Sem conexão com o banco de dados para gravar o retorno da SEFAZ.");

    const std::string empresa = EmpresaDaSessao();
    foundation::TComplnfceDao dao(*conexao);
    std::unique_ptr<foundation::TComplnfce> nota = dao.buscaPorChave(empresa, numero, serie);
    std::string mensagem;
    if (retorno.cStat() != "104") {
        mensagem = retorno.xMotivo();
        if (nota) {
            nota->Retornoautorizacaoxml = retorno.XML();
            dao.atualiza(*nota);
        }
        return mensagem;
    }
    const emission::TXMLInfProt inf = retorno.protNFe().infProt();
    if (inf.cStat() != "100") {
        if (nota) nota->Status = "R";
        mensagem = inf.xMotivo();
    } else if (nota) {
        auto paranfce = foundation::TParametrosBO::getInstancia(conexao)->getParanfce(empresa);
        nota->Status = "A";
        nota->Protnfeassinadaxml = MontarNfeProc(nota->Nfceassinadaxml, retorno, paranfce ? paranfce->Portalfiscal : "",
                                                 paranfce ? paranfce->Versaoprocdistxml : "");
        nota->Protocolo = inf.nProt();
        const auto protocolo = foundation::TryStrToDateTime(FormatarDataHoraSefaz(inf.dhRecbto()));
        nota->Datahoraprotocolo = protocolo ? *protocolo : foundation::DateTime();
    }
    if (nota) {
        nota->Retornoautorizacaoxml = retorno.XML();
        nota->Statusproc = inf.cStat();
        nota->Datahoraemissao = foundation::Clock::Now();
        dao.atualiza(*nota);
    }
    return mensagem;
}

}  // namespace devices::sat_mfe
