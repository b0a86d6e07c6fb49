#include "emission/signer/ini_assinador.h"

#include "emission/config_ecf.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"
#include "platform/program_folder.h"

namespace emission {

namespace {

constexpr const char* kSecao = "NFe";

std::string Coluna(const foundation::SqlQuery& query, const char* nome) {
    return query.Eof() ? std::string() : query.FieldByName(nome).AsString();
}

// A value goes into the file as one line: a line break in it would add
// lines of its own to the section.
std::string UmaLinha(const std::string& valor) { return valor.substr(0, valor.find_first_of("\r\n")); }

}  // namespace

std::string ValorEntreTags(const std::string& inicio, const std::string& fim, const std::string& texto) {
    const auto posInicio = texto.find(inicio);
    const auto posFim = texto.find(fim);
    if (posInicio == std::string::npos || posFim == std::string::npos) return {};
    const auto comeco = posInicio + inicio.size();
    if (posFim < comeco) return {};
    return foundation::Trim(texto.substr(comeco, posFim - comeco));
}

std::string BuscarURLWebService(foundation::SqlQuery& query, const std::string& ufws, const std::string& tipoWs,
                                const std::string& tipoAmb, const std::string& versaoXML) {
    query.SetSQL(
        "Select URLWS From ParaNFCeWS Where UFWS = :UFWS And TipoWs = :TipoWs And TipoAmb = :TipoAmb "
        "And VersaoXML = :VersaoXML");
    query.ParamByName("UFWS").SetString(ufws);
    query.ParamByName("TipoWs").SetString(tipoWs);
    query.ParamByName("TipoAmb").SetString(tipoAmb);
    query.ParamByName("VersaoXML").SetString(versaoXML);
    query.Open();
    std::string url = Coluna(query, "URLWS");
    query.Close();
    return url;
}

void GravarIniAssinador(foundation::SqlQuery& query, const std::string& numeroLote, const TConfigECF& config,
                        const std::string& codEmpresa) {
    query.SetSQL(
        "Select TipoAmbiente, UFWS, DiretorioXSD, DiretorioXML, PortalFiscal, VersaoLayout, VersaoDadosCabecXML, "
        "VersaoEnviLoteXML, VersaoProcLoteXML From ParaNFCe Where CodEmpresa = :PCodEmpresa");
    query.ParamByName("PCodEmpresa").SetString(codEmpresa);
    query.Open();
    const std::string tipoAmbiente = Coluna(query, "TipoAmbiente");
    const std::string ufws = Coluna(query, "UFWS");
    const std::string diretorioXSD = Coluna(query, "DiretorioXSD");
    const std::string diretorioXML = Coluna(query, "DiretorioXML");
    const std::string portalFiscal = Coluna(query, "PortalFiscal");
    const std::string versaoLayout = Coluna(query, "VersaoLayout");
    const std::string versaoDadosCabecXML = Coluna(query, "VersaoDadosCabecXML");
    const std::string versaoEnviLoteXML = Coluna(query, "VersaoEnviLoteXML");
    const std::string versaoProcLoteXML = Coluna(query, "VersaoProcLoteXML");
    query.Close();

    const std::string statusURL = BuscarURLWebService(query, ufws, "1", tipoAmbiente, versaoLayout);
    const std::string enviaURL = BuscarURLWebService(query, ufws, "2", tipoAmbiente, versaoLayout);
    const std::string resultadoURL = BuscarURLWebService(query, ufws, "3", tipoAmbiente, versaoLayout);

    query.SetSQL(
        "Select NomeArquivo From ParaNFCeXsd Where TipoArquivo = \"NFC\" And VersaoXML = :VersaoXML Order By Ordem");
    query.ParamByName("VersaoXML").SetString(versaoLayout);
    query.Open();
    std::string arquivosXSD;
    for (; !query.Eof(); query.Next()) {
        if (!arquivosXSD.empty()) arquivosXSD += ';';
        arquivosXSD += query.FieldByName("NomeArquivo").AsString();
    }
    query.Close();

    // The certificate text is the section the program wrote when the user
    // chose the certificate: nomeCertificado, senhaCertificado, (nomeCSP),
    // proxyURL, proxyUsuario, proxySenha, serieCertificado. The password
    // only serves as the end marker of the name.
    const std::string& certificado = config.Certificado;
    std::string nomeCertificado = ValorEntreTags("nomeCertificado=", "senhaCertificado", certificado);
    if (nomeCertificado.empty()) nomeCertificado = ValorEntreTags("nomeCertificado=", "nomeCSP", certificado);

    // Every key changed in memory and the file written once (the same
    // text as writing each key through, without sixteen rewrites).
    const auto arquivo = foundation::ResolveFileNoCase(platform::ProgramFolder(), kIniAssinador);
    foundation::ReservarAoDono(arquivo);  // it holds the proxy's password
    foundation::TMemIniFile ini(arquivo);
    auto gravar = [&ini](const char* chave, const std::string& valor) { ini.WriteString(kSecao, chave, UmaLinha(valor)); };
    if (!numeroLote.empty()) gravar("NumeroLote", numeroLote);
    gravar("TipoAmbiente", tipoAmbiente);
    gravar("pastaNFE", diretorioXML);
    gravar("pastaXSD", diretorioXSD);
    gravar("PortalFiscal", portalFiscal);
    gravar("StatusVersaoXML", versaoDadosCabecXML);
    gravar("EnviaVersaoXML", versaoEnviLoteXML);
    gravar("ResultadoVersaoXML", versaoProcLoteXML);
    gravar("StatusURL", statusURL);
    gravar("EnviaURL", enviaURL);
    gravar("ResultadoURL", resultadoURL);
    gravar("nomeCertificado", nomeCertificado);
    gravar("proxyURL", ValorEntreTags("proxyURL=", "proxyUsuario", certificado));
    gravar("proxyUsuario", ValorEntreTags("proxyUsuario=", "proxySenha", certificado));
    gravar("proxySenha", ValorEntreTags("proxySenha=", "serieCertificado", certificado));
    gravar("arquivosXSD.NFe", arquivosXSD);
    ini.UpdateFile();
}

}  // namespace emission
