#include "emission/xml/nfce/gravar_nfce_assinada.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "emission/documents/texto.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "emission/xml/nfce/grupos_nfce.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/para_nfce.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"

namespace emission {

namespace {

constexpr const char* kClasse = "TClassGerarXmlNFCe";

const char* const kSqlEnderecoQRCode =
    "SELECT PARAM.URLWS AS URLQR, PARANFCE.IDTOKEN, PARANFCE.CODIGOTOKEN FROM PARANFCE "
    "INNER JOIN FILIAIS ON (FILIAIS.CODEMPRESA = PARANFCE.CODEMPRESA) "
    "INNER JOIN PARANFCEWS AS PARAM ON (PARAM.UFWS = FILIAIS.ESTADO AND PARAM.TIPOAMB = PARANFCE.TIPOAMBIENTE "
    "AND PARAM.VERSAOXML = PARANFCE.VERSAOCONSSITXML) "
    "WHERE PARAM.TIPOWS = :PTIPOWS AND PARANFCE.CODEMPRESA = :PCODEMPRESA";

foundation::TLog& Log() { return foundation::GetLog(); }

// Binds the note's key (series in its stored form) to :PCodEmpresa, :PNumNF and :PSerie.
void VincularNota(foundation::SqlQuery& query, const std::string& codEmpresa, const std::string& numero,
                  const std::string& serie) {
    foundation::TIdentidadeNota(codEmpresa, numero, serie).Vincular(query, "PCodEmpresa", "PNumNF", "PSerie");
}

bool Layout400(foundation::SqlConnection& conexao, const std::string& codEmpresa) {
    const auto para = foundation::TParametrosBO::getInstancia(&conexao)->getParanfce(codEmpresa);
    return para && foundation::Trim(para->Versaolayout) == "4.00";
}

}  // namespace

std::string PreencherMarcadoresQRCode(const std::string& assinada, const std::string& qrCode,
                                      const std::string& urlConsulta, bool layout400) {
    std::string xml = foundation::StringReplace(assinada, "&QR-CODE&", qrCode);
    if (layout400) xml = foundation::StringReplace(xml, "*URL-QR*", texto::EscaparXml(urlConsulta));
    return xml;
}

bool QRCodeNoDocumento(const std::string& tipoAmbiente) {
    return foundation::Clock::Today() > foundation::DateTime::FromParts(2015, 11, 30) || tipoAmbiente == "2";
}

std::string LerArquivoNFCe(const std::string& arquivo) {
    std::string falha;
    auto conteudo = foundation::LerArquivoInteiro(arquivo, falha);
    if (!conteudo) throw foundation::Erro("Não foi possível abrir o arquivo " + arquivo + ".");
    return std::move(*conteudo);
}

std::string GravarArquivoNFCe(const std::string& arquivo, const std::string& conteudo) {
    // Written as a new file rather than cut and written over: cutting a
    // file makes the file system write it out and free its blocks at once
    // (the disk told of every freed block), while a new file that the
    // generation deletes soon after never reaches the disk. Only a plain
    // file we may write goes: anything else fails or is written as before.
    std::error_code ec;
    if (std::filesystem::symlink_status(arquivo, ec).type() == std::filesystem::file_type::regular &&
        ::access(arquivo.c_str(), W_OK) == 0)
        std::filesystem::remove(arquivo, ec);
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    if (!saida) return std::strerror(errno);
    saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    saida.close();
    return saida ? std::string() : std::string("falha na gravação de ") + arquivo;
}

bool TClassGerarXmlNFCe::CancelamentoRegistrado(const std::string& cancelamentoXml) {
    return EventoRegistrado(cancelamentoXml) || CStatEvento(cancelamentoXml) == "155";
}

void TClassGerarXmlNFCe::InserirQRCodeXML(foundation::SqlConnection& conexao, const std::string& assinada,
                                          const std::string& qrCode, const std::string& codEmpresa,
                                          const std::string& arquivoAssinada, const std::string& urlConsulta,
                                          std::string& xml) {
    xml = PreencherMarcadoresQRCode(assinada, qrCode, urlConsulta, Layout400(conexao, codEmpresa));
    const std::string falha = GravarArquivoNFCe(arquivoAssinada, xml);
    if (!falha.empty()) {
        foundation::ExibirMensagem("Erro ao gravar XML Assinado: " + falha, foundation::ui::TipoMensagem::Erro,
                                   foundation::ui::BotoesMensagem::Ok);
    }
}

bool TClassGerarXmlNFCe::GerarQRCodeNFCe(foundation::SqlConnection& conexao, const ContextoGeracao& contexto,
                                         const std::string& codEmpresa, const std::string& numero,
                                         const std::string& serie, const std::string& chave,
                                         const std::string& assinada, const std::string& arquivoAssinada,
                                         std::string& qrCode, std::string& xmlComQRCode) {
    // Without a signed text (the A3 flow signs at transmission) there is
    // nothing to read the QR values from; no message, no QR code.
    if (foundation::Trim(assinada).empty()) return false;
    try {
        foundation::SqlQuery query(conexao, kSqlEnderecoQRCode);
        query.ParamByName("PTIPOWS").SetString("Q");
        query.ParamByName("PCODEMPRESA").SetString(codEmpresa);
        query.Open();
        if (query.Eof()) return false;
        std::string url = query.FieldByName("URLQR").AsString();
        const std::string idToken = query.FieldByName("IDTOKEN").AsString();
        const std::string csc = query.FieldByName("CODIGOTOKEN").AsString();

        qrCode = grupos_nfce::MontarUrlQRCode(conexao, assinada, codEmpresa, numero, serie, chave, idToken, csc, url);

        if (QRCodeNoDocumento(contexto.tipoAmbiente)) {
            query.ParamByName("PTIPOWS").SetString("C");
            query.Open();
            if (!query.Eof()) url = query.FieldByName("URLQR").AsString();
            InserirQRCodeXML(conexao, assinada, qrCode, codEmpresa, arquivoAssinada, url, xmlComQRCode);
        }
        return true;
    } catch (const std::exception& e) {
        Log().Erro(kClasse, "GerarQRCodeNFCe " + std::string(e.what()));
        return false;
    }
}

void TClassGerarXmlNFCe::FGravarNFCEAssinada(foundation::SqlConnection& conexao, const ContextoGeracao& contexto,
                                             const std::string& codEmpresa, const std::string& numero,
                                             const std::string& serie, const std::string& chave,
                                             const std::string& assinada, const std::string& arquivoAssinada,
                                             bool regerar, std::string& erro) {
    erro.clear();
    Log().Info(kClasse, "FGravarNFCEAssinada Nota: " + numero + " ChaveAcesso:" + chave);
    std::string qrCode;
    std::string xmlComQRCode;
    GerarQRCodeNFCe(conexao, contexto, codEmpresa, numero, serie, chave, assinada, arquivoAssinada, qrCode,
                    xmlComQRCode);
    const std::string xml = xmlComQRCode.empty() ? assinada : xmlComQRCode;
    try {
        foundation::SqlQuery query(conexao,
                                   "Select Serie, CancelamentoXML, MotivoCanc From ComplNFCe Where CodEmpresa = "
                                   ":PCodEmpresa And NumNFCe = :PNumNF And Serie = :PSerie");
        VincularNota(query, codEmpresa, numero, serie);
        query.Open();
        const bool existe = !query.Eof() && !foundation::Trim(query.FieldByName("SERIE").AsString()).empty();
        if (existe && CancelamentoRegistrado(query.FieldByName("CANCELAMENTOXML").AsString())) {
            // The first reason stands: nothing is written and nothing else is checked.
            erro = "A nota fiscal eletrônica " + numero + " está cancelada e não poderá ser emitida." + "\r" +
                   "Pesquise esta nota fiscal na opção de pesquisa status NF-e no menu NF-e.";
            Log().Info(kClasse, "Fim FGravarNFCEAssinada [" + erro + "]");
            return;
        }
        query.Close();

        foundation::SqlQuery gravacao(conexao);
        if (existe) {
            gravacao.SetSQL(std::string("Update ComplNFCe Set NFCEASSINADAXML = :PNFCEASSINADAXML, ") +
                            "CHAVEACESSOORIGINAL = IIF(COALESCE(CHAVEACESSOORIGINAL, '') = '', CHAVEACESSO, "
                            "CHAVEACESSOORIGINAL), CHAVEACESSO = :PCHAVEACESSO, " +
                            (regerar ? "" : "STATUS = 'I', ") +
                            "QRCODE = :PQRCODE, TIPOAMBIENTE = :PTIPOAMBIENTE Where CodEmpresa = :PCodEmpresa And "
                            "NumNFCe = :PNumNF And Serie = :PSerie");
        } else {
            gravacao.SetSQL(
                "Insert Into ComplNFCe (CodEmpresa, NumNFCe, Serie, Status, ChaveAcesso, NFCeAssinadaXml, "
                "TipoAmbiente, QRCODE) Values (:PCodEmpresa, :PNumNF, :PSerie, :PStatus, :PCHAVEACESSO, "
                ":PNFCEASSINADAXML, :PTIPOAMBIENTE, :PQRCODE)");
            if (regerar) {
                gravacao.ParamByName("PStatus").Clear();
            } else {
                gravacao.ParamByName("PStatus").SetString("I");
            }
        }
        VincularNota(gravacao, codEmpresa, numero, serie);
        gravacao.ParamByName("PCHAVEACESSO").SetString(chave);
        gravacao.ParamByName("PNFCEASSINADAXML").SetBlobText(xml);
        gravacao.ParamByName("PTIPOAMBIENTE").SetString(contexto.tipoAmbiente);
        gravacao.ParamByName("PQRCODE").SetBlobText(qrCode);
        gravacao.ExecSQL();
        Log().Info(kClasse, std::string(existe ? "FGravarNFCEAssinada AtualizacaoComplNFCe Nota: "
                                               : "FGravarNFEAssinada InsercaoComplNFe Nota: ") +
                                numero + " ChaveAcesso:" + chave);

        if (!regerar) {
            foundation::SqlQuery status(conexao,
                                        "Select Status From ComplNFCe Where CodEmpresa = :PCodEmpresa And NumNFCe = "
                                        ":PNumNF And Serie = :PSerie");
            VincularNota(status, codEmpresa, numero, serie);
            status.Open();
            if (status.Eof() || status.FieldByName("STATUS").AsString() != "I") {
                erro = "Não existe o registro correspondente da nota fiscal eletrônica na tabela complnfce.";
            }
        }
    } catch (const std::exception& e) {
        erro = e.what();
        Log().Erro(kClasse, "FGravarNFCEAssinada " + erro);
    }
    Log().Info(kClasse, "Fim FGravarNFCEAssinada [" + erro + "]");
}

}  // namespace emission
