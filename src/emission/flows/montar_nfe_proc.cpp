#include "emission/flows/montar_nfe_proc.h"

#include "emission/documents/no_xml.h"
#include "emission/documents/ret_cons_reci_nfe.h"
#include "emission/documents/texto.h"
#include "emission/documents/textos_sefaz.h"
#include "foundation/database/sql_query.h"

namespace emission {

namespace {

std::string Tag(const char* nome, const std::string& valor) {
    return std::string("<") + nome + ">" + texto::EscaparXml(valor) + "</" + nome + ">";
}

struct DadosNFeProc {
    std::string portalFiscal;
    std::string versaoProcDist;
    std::string notaAssinada;
};

DadosNFeProc LerDados(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota) {
    const std::string& codEmpresa = nota.CodEmpresa();
    DadosNFeProc dados;
    foundation::SqlQuery query(conexao,
                               "Select VersaoProcDistXML, PortalFiscal From ParaNFCE Where CodEmpresa = :PCodEmpresa");
    query.ParamByName("PCodEmpresa").SetString(codEmpresa);
    query.Open();
    if (!query.Eof()) {
        dados.versaoProcDist = query.FieldByName("VersaoProcDistXML").AsString();
        dados.portalFiscal = query.FieldByName("PortalFiscal").AsString();
    }
    query.SetSQL(
        "Select ChaveAcesso, NFCEAssinadaXML From ComplNFCe Where CodEmpresa = :PCodEmpresa And NumNFCe = :PNumNFCe "
        "And Serie = :PSerie");
    nota.Vincular(query, "PCodEmpresa", "PNumNFCe", "PSerie");
    query.Open();
    if (!query.Eof()) dados.notaAssinada = query.FieldByName("NFCEAssinadaXML").AsString();
    return dados;
}

}  // namespace

std::string NotaSemDeclaracao(const std::string& nota) {
    size_t inicio = nota.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    inicio = nota.find_first_not_of(" \t\r\n", inicio);
    if (inicio == std::string::npos) return {};
    if (nota.compare(inicio, 5, "<?xml") == 0) {
        const size_t fim = nota.find("?>", inicio);
        if (fim == std::string::npos) return {};
        inicio = nota.find_first_not_of(" \t\r\n", fim + 2);
        if (inicio == std::string::npos) return {};
    }
    const size_t ultimo = nota.find_last_not_of(" \t\r\n");
    return nota.substr(inicio, ultimo + 1 - inicio);
}

std::string TextoNFeProc(const std::string& ns, const std::string& versao, const std::string& notaAssinada,
                         const std::string& protNFe) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + texto::EscaparXml(ns) + "\" versao=\"" +
           texto::EscaparXml(versao) + "\">\r\n" + NotaSemDeclaracao(notaAssinada) + protNFe + "\r\n</nfeProc>\r\n";
}

std::string MontarNFeProc(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                          const TXMLTRetConsReciNFe& retorno) {
    const std::string& chave = nota.Chave();
    const DadosNFeProc dados = LerDados(conexao, nota);
    return TextoNFeProc(dados.portalFiscal, dados.versaoProcDist, dados.notaAssinada,
                        MontarProtNFe(chave, dados.portalFiscal, retorno));
}

std::string MontarNFeProcSincrono(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                                  const InfProtLido& inf) {
    const std::string& chave = nota.Chave();
    const DadosNFeProc dados = LerDados(conexao, nota);
    std::string prot = "---";
    if (inf.chNFe == chave && (inf.cStat == "100" || inf.cStat == "150")) {
        prot = "<protNFe xmlns=\"" + texto::EscaparXml(dados.portalFiscal) + "\" versao=\"" +
               texto::EscaparXml(dados.versaoProcDist) + "\"><infProt>" + Tag("tpAmb", inf.tpAmb) +
               Tag("verAplic", inf.verAplic.empty() ? std::string("SEF") : inf.verAplic) + Tag("chNFe", inf.chNFe) +
               Tag("dhRecbto", inf.dhRecbto);
        // The Amazonas form carries neither; the layout leaves both optional, never empty.
        if (!inf.nProt.empty()) prot += Tag("nProt", inf.nProt);
        if (!inf.digVal.empty()) prot += Tag("digVal", inf.digVal);
        prot += Tag("cStat", inf.cStat) + Tag("xMotivo", inf.xMotivo);
        // Empty message elements are not allowed by the layout.
        if (!inf.cMsg.empty()) prot += Tag("cMsg", inf.cMsg) + Tag("xMsg", inf.xMsg);
        prot += "</infProt></protNFe>";
    }
    return TextoNFeProc(dados.portalFiscal, dados.versaoProcDist, dados.notaAssinada, prot);
}

std::string ProtNFeDaConsulta(const std::string& chave, const std::string& versao, const std::string& ns,
                              const TXMLTRetConsSitNFe& retorno) {
    const std::string recibo = MontarRetConsReciNFe(chave, versao, retorno, ns);
    const size_t inicio = recibo.find("<protNFe");
    const size_t fim = recibo.rfind("</protNFe>");
    if (inicio == std::string::npos || fim == std::string::npos) return {};
    return recibo.substr(inicio, fim + 10 - inicio);
}

std::string MontarNFeProc40(const std::string& notaAssinada, const std::string& protNFe) {
    return TextoNFeProc(kNamespaceNFe, "4.00", notaAssinada, protNFe);
}

}  // namespace emission
