#include "emission/flows/reconciliar_cancelamento.h"

#include <exception>
#include <fstream>
#include <optional>

#include <pugixml.hpp>

#include "emission/cancel/evento_cancelamento.h"
#include "emission/cancel/gravar_retorno_cancelamento.h"
#include "emission/documents/processa_retorno_evento_xml.h"
#include "emission/documents/ret_cons_sit_nfe.h"
#include "emission/signer/comando_assinador.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

void Gravar(const std::string& arquivo, const std::string& texto) {
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida << texto;
    saida.close();
    if (!saida) throw foundation::Erro("Não foi possível gravar o arquivo \"" + arquivo + "\".");
}

std::string Remover(std::string texto, const std::string& parte) {
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p)) texto.erase(p, parte.size());
    return texto;
}

// From `inicio` on (empty when it does not occur), up to `fim` when given.
std::string Trecho(const std::string& texto, const std::string& inicio, const std::string& fim = "") {
    const size_t p = texto.find(inicio);
    if (p == std::string::npos) return {};
    if (fim.empty()) return texto.substr(p);
    const size_t q = texto.find(fim, p);
    return texto.substr(p, q == std::string::npos ? std::string::npos : q - p);
}

// The reason (xJust) of the cancellation event text; empty when none.
std::string MotivoDoEvento(const std::string& evento) {
    pugi::xml_document documento;
    if (!documento.load_buffer(evento.data(), evento.size())) return {};
    const pugi::xml_node det = documento.document_element().child("infEvento").child("detEvento");
    return foundation::Trim(det.child_value("xJust"));
}

}  // namespace

bool ReconciliarCancelamento(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota) {
    const std::string& codEmpresa = nota.CodEmpresa();
    const std::string& chave = nota.Chave();
    foundation::SqlQuery query(conexao,
                               "SELECT PARANFCE.DIRETORIOXML FROM PARANFCE WHERE PARANFCE.CODEMPRESA = :PCODEMPRESA");
    query.ParamByName("PCODEMPRESA").SetString(codEmpresa);
    query.Open();
    if (query.Eof()) return false;
    const std::string pasta = query.FieldByName("DIRETORIOXML").AsString();
    query.SetSQL(
        "SELECT CANCELAMENTOXML, CANCELASSINADAXML, MOTIVOCANC FROM COMPLNFCE WHERE CODEMPRESA = :CODEMPRESA AND "
        "NUMNFCE = :NUMNFCE AND SERIE = :SERIE");
    nota.Vincular(query, "CODEMPRESA", "NUMNFCE", "SERIE");
    query.Open();
    if (query.Eof()) return false;
    const std::string cancelamentoGravado = query.FieldByName("CANCELAMENTOXML").AsString();
    const std::string cancelAssinadaGravada = query.FieldByName("CANCELASSINADAXML").AsString();
    const std::string motivoGravado = foundation::Trim(query.FieldByName("MOTIVOCANC").AsString());
    query.Close();

    const std::string arquivoConsulta = ArquivoRetConsulta(pasta, chave);
    std::string cStatConsulta;
    std::string cStatEventoConsulta;
    std::string texto;
    try {
        const TXMLTRetConsSitNFe resposta = LoadretConsSitNFe(arquivoConsulta);
        cStatConsulta = resposta.cStat();
        if (auto evento = resposta.PrimeiroProcEvento()) cStatEventoConsulta = evento->retEvento().infEvento().cStat();
        texto = JuntarLinhas(LerArquivoTexto(arquivoConsulta));
    } catch (const std::exception&) {
        return false;
    }
    if (cStatConsulta != "101" || cStatEventoConsulta != "135") return false;

    const std::string proc = Remover(Trecho(texto, "<procEventoNFe"), "</retConsSitNFe>");
    const std::string parteEvento = Trecho(proc, "<evento", "<retEvento");
    const std::string parteResposta = Remover(Trecho(proc, "<retEvento"), "</procEventoNFe>");

    const std::string numero8 = nota.NumeroFormatado();
    const std::string arquivoEvento = PastaArquivosAssinador(pasta) + "CANCELASSINADAXML" + numero8 + ".XML";
    const std::string arquivoResposta = PastaArquivosAssinador(pasta) + "CANCELAMENTOXML" + numero8 + ".XML";

    // What the row holds already.
    Gravar(arquivoEvento, cancelAssinadaGravada);
    Gravar(arquivoResposta, cancelamentoGravado);
    std::optional<std::string> cStatGravado;
    try {
        // A batch answer without its event registered nothing, whatever its status.
        const TProcessaRetornoEventoXML gravado(conexao, arquivoResposta);
        if (gravado.TemEvento()) cStatGravado = gravado.GetCStat();
    } catch (const std::exception&) {
        cStatGravado.reset();
    }

    // What SEFAZ holds.
    Gravar(arquivoEvento, parteEvento);
    Gravar(arquivoResposta, parteResposta);
    if (cStatGravado && *cStatGravado == "135") return false;

    // The reason the cancellation was registered with; the fixed text only
    // when neither SEFAZ's event nor the row says why.
    std::string motivo = MotivoDoEvento(parteEvento);
    if (motivo.empty()) motivo = motivoGravado;
    if (motivo.empty()) motivo = "Desistiu da compra";
    GravarRetornoCancelamento(conexao, nota, "1.00", arquivoEvento, arquivoResposta, motivo);
    return true;
}

}  // namespace emission
