#include "emission/flows/gravar_protocolo.h"

#include <algorithm>
#include <exception>

#include "emission/documents/ret_cons_reci_nfe.h"
#include "emission/flows/gravar_data_hora_sefaz.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/texto.h"
#include "foundation/util/transacao.h"

namespace emission {
namespace {

constexpr const char* kClasse = "TClassGerarXmlNFCe";

void Log(const std::string& texto) { foundation::GetLog().Info(kClasse, texto); }

bool Autorizado(const std::string& cStat) { return cStat == "100" || cStat == "150"; }
bool Denegado(const std::string& cStat) { return UsoDenegado(cStat); }

struct Decisao {
    std::string cStat, nProt, dhRecbto, cMsg, xMsg;
    std::string proc;  // nfeProc, for an authorisation or a denial
};

// One note's decision in its own transaction; rolled back and raised on failure.
void GravarDecisao(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota, const Decisao& d,
                   const std::string& prefixoLog) {
    const std::string& numero = nota.Numero();
    const bool comProtocolo = Autorizado(d.cStat) || Denegado(d.cStat);
    const bool comMensagem = Autorizado(d.cStat) && !foundation::Trim(d.cMsg).empty();
    try {
        foundation::IniciarTransacao(conexao, 1);
        Log(prefixoLog + " Codigo Status(CStat):" + d.cStat + " Protocolo:" + d.nProt);
        std::string sql = "Update ComplNfce Set Status =  :PStatus, ";
        if (comProtocolo)
            sql += "ProtNFEAssinadaXML = :PProtNFEAssinadaXML, Protocolo = :PProtocolo, DataHoraProtocolo = "
                   ":PDataHoraProtocolo, ";
        // The authorisation and its place in the publication queue are one write.
        if (Autorizado(d.cStat)) sql += "SincEmissao = 1, ";
        if (comMensagem) sql += "CodMensagemSefaz = :PCodMensagemSefaz, MensagemSefaz = :PMensagemSefaz, ";
        sql += "StatusProc = :PStatusProc, DataHoraEmissao = :PDataHoraEmissao Where CodEmpresa = :PCodEmpresa And "
               "NumNfce = :PNumNfce And Serie = :PSerie";
        foundation::SqlQuery query(conexao, sql);
        query.ParamByName("PStatus").SetString(Autorizado(d.cStat) ? "A" : Denegado(d.cStat) ? "D" : "R");
        if (comProtocolo) {
            query.ParamByName("PProtNFEAssinadaXML").SetBlobText(d.proc);
            query.ParamByName("PProtocolo").SetString(d.nProt);
            query.ParamByName("PDataHoraProtocolo")
                .SetDateTime(d.dhRecbto.empty() ? foundation::DateTime()
                                                : TClassGerarXmlNfe::ConverterDataHoraXML(d.dhRecbto));
        }
        if (comMensagem) {
            query.ParamByName("PCodMensagemSefaz").SetString(d.cMsg);
            query.ParamByName("PMensagemSefaz").SetString(d.xMsg);
        }
        query.ParamByName("PStatusProc").SetString(d.cStat);
        query.ParamByName("PDataHoraEmissao").SetDateTime(foundation::Clock::Now());
        nota.Vincular(query, "PCodEmpresa", "PNumNfce", "PSerie");
        if (query.ExecSQL() == 0) throw foundation::Erro("A nota " + numero + " não foi encontrada para gravar o protocolo.");
        if (comProtocolo) GravarDataHoraSefaz(d.dhRecbto, conexao);
        foundation::ConfirmarTransacao(conexao, 1);
        Log(prefixoLog + " AtualizacaoComplNFe Nota:" + numero);
    } catch (...) {
        foundation::DesfazerTransacao(conexao, 1);
        throw;
    }
}

// Records the decision of one note unless it is none (a duplicate) or an
// authorisation that lacks its protocol; returns what the caller reports
// for it ("" when recorded as given).
std::string Registrar(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota, const Decisao& d,
                      bool semNumero, const std::string& prefixoLog) {
    const std::string& numero = nota.Numero();
    const std::string& chave = nota.Chave();
    if (Duplicidade(d.cStat)) {
        Log(prefixoLog + " Duplicidade Nota:" + numero);
        return {};
    }
    if (Autorizado(d.cStat)) {
        const std::string falta = FaltaNaAutorizacao(chave, d.nProt, d.dhRecbto, semNumero);
        if (!falta.empty()) {
            foundation::GetLog().Erro(kClasse, prefixoLog + " Nota:" + numero + " " + falta);
            return falta;
        }
    }
    GravarDecisao(conexao, nota, d, prefixoLog);
    return {};
}

std::string ResultadoDaDecisao(const std::string& cStat, const std::string& xMotivo, bool sufixoDenegacao) {
    if (Autorizado(cStat)) return kProcessado;
    const std::string motivo = foundation::Trim(xMotivo).empty() ? "Status: " + cStat : xMotivo;
    if (Denegado(cStat) && sufixoDenegacao) return motivo + " junto a SEFAZ.";
    return motivo;
}

bool SoDigitos(const std::string& texto) {
    return !texto.empty() && texto.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool UsoDenegado(const std::string& cStat) { return cStat == "301" || cStat == "205"; }

std::string FaltaNaAutorizacao(const std::string& chave, const std::string& nProt, const std::string& dhRecbto,
                               bool semNumero) {
    std::vector<std::string> faltas;
    const std::string numero = foundation::Trim(nProt);
    if (!semNumero && numero.empty())
        faltas.push_back("o número do protocolo (nProt)");
    else if (!semNumero && (numero.size() != 15 || !SoDigitos(numero)))
        faltas.push_back("um número de protocolo de 15 dígitos (nProt \"" + numero + "\")");
    if (foundation::Trim(dhRecbto).empty()) faltas.push_back("a data e hora do recebimento (dhRecbto)");
    if (faltas.empty()) return {};
    std::string texto = "A SEFAZ respondeu autorizada para a nota de chave de acesso " + chave + " sem ";
    for (size_t i = 0; i < faltas.size(); ++i) texto += (i ? " e sem " : "") + faltas[i];
    return texto + ". A autorização não foi gravada; consulte a nota novamente.";
}

std::string TextoSemProtocolo(const std::string& chave) {
    return "O retorno da SEFAZ não trouxe o protocolo da nota de chave de acesso " + chave + ".";
}

std::string FGravaProtocolo(foundation::SqlConnection& conexao, const TXMLTRetConsReciNFe& retorno,
                            const std::string& codEmpresa, const NotasLote& notas) {
    if (notas.Quantidade() == 0) return TextoSemProtocolo("");
    const std::string numero = notas.numeros[0];
    Log("FGravaProtocolo Nota:" + numero);
    Log("FGravaProtocolo IniciaTransacao Nota:" + numero);
    std::string resultado = TextoSemProtocolo(notas.chaves[0]);
    const TXMLTProtNFeList protocolos = retorno.protNFe();
    for (int i = 0; i < protocolos.Count(); ++i) {
        const TXMLInfProt inf = protocolos.Item(i).infProt();
        for (size_t j = 0; j < notas.Quantidade(); ++j) {
            Log("FGravaProtocolo RetConsReciNFe:" + inf.chNFe() + " - " + notas.chaves[j]);
            if (inf.chNFe() != notas.chaves[j]) continue;
            const foundation::TIdentidadeNota nota = notas.Nota(j, codEmpresa);
            Decisao d{inf.cStat(), inf.nProt(), inf.dhRecbto(), inf.cMsg(), inf.xMsg(), {}};
            if (Autorizado(d.cStat) || Denegado(d.cStat)) d.proc = MontarNFeProc(conexao, nota, retorno);
            const std::string falta = Registrar(conexao, nota, d, false, "FGravaProtocolo");
            if (j == 0) resultado = falta.empty() ? ResultadoDaDecisao(d.cStat, inf.xMotivo(), true) : falta;
        }
    }
    Log("Fim FGravaProtocolo Nota:" + numero);
    return resultado;
}

std::string FGravaProtocoloSincNFCE(foundation::SqlConnection& conexao, const InfProtLido& inf,
                                    const std::string& codEmpresa, const NotasLote& notas, bool semNumero) {
    if (notas.Quantidade() == 0) return TextoSemProtocolo("");
    const std::string numero = notas.numeros[0];
    Log("FGravaProtocoloSincNFCE Nota:" + numero);
    Log("FGravaProtocoloSincNFCE IniciaTransacao Nota:" + numero);
    std::string resultado = TextoSemProtocolo(notas.chaves[0]);
    for (size_t j = 0; j < notas.Quantidade(); ++j) {
        Log("FGravaProtocoloSincNFCE RetConsReciNFe:" + inf.chNFe + " - " + notas.chaves[j]);
        if (inf.chNFe != notas.chaves[j]) continue;
        const foundation::TIdentidadeNota nota = notas.Nota(j, codEmpresa);
        Decisao d{inf.cStat, inf.nProt, inf.dhRecbto, inf.cMsg, inf.xMsg, {}};
        if (Autorizado(d.cStat) || Denegado(d.cStat)) d.proc = MontarNFeProcSincrono(conexao, nota, inf);
        const std::string falta = Registrar(conexao, nota, d, semNumero, "FGravaProtocoloSincNFCE");
        if (j == 0) resultado = falta.empty() ? ResultadoDaDecisao(d.cStat, inf.xMotivo, false) : falta;
    }
    Log("Fim FGravaProtocolo Nota:" + numero);
    return resultado;
}

}  // namespace emission
