#include "monitor/lista/carregar_notas.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "emission/documents/xml_nf_util.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/data_zero.h"
#include "foundation/util/date_format.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"
#include "monitor/lista/tempo_emissao.h"

namespace monitor {

const char* const kSqlNotasContingencia =
    "SELECT NUMNFCE, SERIE, CODPEDIDO, DT_EMISSAO, HORASAIDA, STATUS, CHAVEACESSO, CHAVEACESSOORIGINAL, "
    "ULTIMATRANSMISSAO, ULTIMORETORNOSEFAZ, STATUSPROC FROM COMPLNFCE INNER JOIN NFSAIDC ON "
    "(NFSAIDC.CODEMPRESA = COMPLNFCE.CODEMPRESA) AND (NFSAIDC.NUMNF = COMPLNFCE.NUMNFCE) AND "
    "(NFSAIDC.SERIE = COMPLNFCE.SERIE) WHERE CODEMPRESA = :PCODEMPRESA "
    "AND ((STATUS = 'T') OR (STATUS = 'R') OR ((STATUS = 'D') AND COALESCE(NFSAIDC.CANCELADO,'N')= 'N')) AND "
    "STATUSCONTINGENCIA = 'S'";

const char* const kSqlXmlAssinadoDaNota =
    "SELECT NFCEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = :PCODEMPRESA AND NUMNFCE = :PNUMNFCE AND SERIE = "
    ":PSERIE";

namespace {

const char* const kMarcadorItem = " - [nItem:";
const char* const kPrefixoItem = ".\r\nCódigo/Referência: ";

// The item of a " - [nItem:N]" tail: its digits, -1 when there are none
// (or too many to be an item number).
int NumeroItem(const std::string& cauda) {
    int item = -1;
    if (!foundation::TentarTextoParaInteiro(foundation::SomenteNumeros(cauda), item)) return -1;
    return item;
}

std::string ComItemDoXml(const std::string& retorno, const std::string& xmlAssinado) {
    const int posicao = foundation::Pos(kMarcadorItem, retorno);
    const std::string cauda = foundation::Copy(retorno, posicao, foundation::Length(retorno));
    const int item = NumeroItem(cauda);
    std::string produto;
    try {
        produto = emission::TXMLNFUtil::ItemDoXML(item, xmlAssinado);
    } catch (const std::exception& e) {
        foundation::GetLog().Erro("TFTarvimel", std::string("Item da rejeição não localizado: ") + e.what());
        return retorno;
    }
    if (produto.empty()) {
        foundation::GetLog().Erro("TFTarvimel", "Item da rejeição não localizado: item " + std::to_string(item) +
                                                    " ausente no XML assinado.");
        return retorno;
    }
    return foundation::StringReplace(retorno, cauda, kPrefixoItem + produto, true, true);
}


// The list's order, ORDER BY DT_EMISSAO DESC, HORASAIDA DESC as the engine
// sorts: NULL below every value (so last), texts compared without their
// trailing spaces. Sorted here, not by the engine: its sort would carry
// every row's 2,000-character answer. Rows that tie keep the order the
// query gave them.
struct ChaveOrdem {
    bool dataNula;
    int64_t data;
    bool horaNula;
    std::string hora;
    size_t linha;
};

std::string SemEspacosAoFim(const std::string& texto) {
    const size_t fim = texto.find_last_not_of(' ');
    return fim == std::string::npos ? std::string() : texto.substr(0, fim + 1);
}

// True when `a` comes before `b` (the newer first).
bool AntesNaLista(const ChaveOrdem& a, const ChaveOrdem& b) {
    if (a.dataNula != b.dataNula) return b.dataNula;
    if (!a.dataNula && a.data != b.data) return a.data > b.data;
    if (a.horaNula != b.horaNula) return b.horaNula;
    if (!a.horaNula && a.hora != b.hora) return a.hora > b.hora;
    return false;
}

// How many rows the last reload read, with some room to grow.
std::atomic<size_t> gQuantidadeAnterior{0};

// The rows are read into one vector and put in order in place: its earlier
// sizes are a few large blocks, which the allocator can give back. Rows
// read apart (a deque holds one such row per block) and then moved into
// the list left a hole per row between the rows' texts, which it could
// neither reuse nor give back: about the list's own size stayed resident.
void Ordenar(std::vector<TNotaContingencia>& notas, std::vector<ChaveOrdem>& ordem) {
    std::stable_sort(ordem.begin(), ordem.end(), AntesNaLista);
    // ordem[i].linha is the row that goes to position i: each cycle of that
    // permutation is walked once, a row moved at a time.
    for (size_t inicio = 0; inicio < ordem.size(); ++inicio) {
        if (ordem[inicio].linha == inicio) continue;
        TNotaContingencia guardada = std::move(notas[inicio]);
        size_t destino = inicio;
        while (ordem[destino].linha != inicio) {
            const size_t origem = ordem[destino].linha;
            notas[destino] = std::move(notas[origem]);
            ordem[destino].linha = destino;
            destino = origem;
        }
        notas[destino] = std::move(guardada);
        ordem[destino].linha = destino;
    }
}

}  // namespace

std::string TextoStatus(const std::string& letra, std::optional<double> diasDesdeEmissao) {
    if (diasDesdeEmissao && *diasDesdeEmissao >= 1.0) return kStatusPrazoExpirado;
    if (letra == "R") return kStatusRejeitada;
    if (letra == "D") return kStatusDenegada;
    return kStatusAguardando;
}

std::string TextoUltimaTentativa(const foundation::DateTime& ultimaTransmissao) {
    if (ultimaTransmissao.IsNull() || ultimaTransmissao.DateOnly() == foundation::DiaZeroDoBanco())
        return kNaoTransmitida;
    return foundation::FormatDateTime("dd/mm/yyyy hh:nn:ss", ultimaTransmissao);
}

std::string RetornoLegivel(const std::string& retorno, const std::string& statusProc, const std::string& xmlAssinado) {
    const std::string status = foundation::Trim(statusProc);
    const std::string maiusculo = foundation::AnsiUpperCase(retorno);
    if ((foundation::Pos("USO DENEGADO", maiusculo) > 0 || foundation::Pos("DENEGADA", maiusculo) > 0) &&
        (status == "301" || status == "205"))
        return "NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ.";
    if (status == "806")
        return "Status: 806 - Rejeição: Operação com ICMS-ST sem informação do CEST. Existem produtos sem CEST; a "
               "SEFAZ não retornou quais os itens. Favor verificar os itens dessa venda.";
    if (foundation::Pos(kMarcadorItem, retorno) > 0 && !foundation::Trim(xmlAssinado).empty())
        return ComItemDoXml(retorno, xmlAssinado);
    if (foundation::Pos("conectar-se ao servidor remoto", retorno) > 0)
        return "A SEFAZ está indisponível no momento tente mais tarde.";
    if (foundation::Pos("criar um canal seguro para SSL/TLS.", retorno) > 0)
        return "Falha na comunicação com a SEFAZ. Verifique o certificado digital e suas cadeias.";
    return retorno;
}

std::vector<TNotaContingencia> CarregarNotas(foundation::SqlConnection& conexao, const std::string& filial) {
    if (filial.empty()) return {};
    foundation::SqlUnitOfWork unidade(conexao);  // one reload: the signed-XML statement prepared once
    foundation::SqlQuery query(conexao, kSqlNotasContingencia);
    query.ParamByName("PCODEMPRESA").SetString(filial);
    std::unique_ptr<foundation::SqlQuery> xml;  // a note's signed XML, only for a rejection naming an item
    std::vector<TNotaContingencia> notas;
    std::vector<ChaveOrdem> ordem;
    // The window reloads the list for the program's life: sized as the last
    // reload, the vector is allocated once and leaves no smaller sizes behind.
    notas.reserve(gQuantidadeAnterior.load());
    ordem.reserve(gQuantidadeAnterior.load());
    query.Open();
    // The row's columns, looked up once: they stay the same objects from row to row.
    const foundation::SqlField& fNumero = query.FieldByName("NUMNFCE");
    const foundation::SqlField& fSerie = query.FieldByName("SERIE");
    const foundation::SqlField& fDtEmissao = query.FieldByName("DT_EMISSAO");
    const foundation::SqlField& fHora = query.FieldByName("HORASAIDA");
    const foundation::SqlField& fStatus = query.FieldByName("STATUS");
    const foundation::SqlField& fUltimaTransmissao = query.FieldByName("ULTIMATRANSMISSAO");
    const foundation::SqlField& fRetorno = query.FieldByName("ULTIMORETORNOSEFAZ");
    const foundation::SqlField& fStatusProc = query.FieldByName("STATUSPROC");
    const foundation::SqlField& fChave = query.FieldByName("CHAVEACESSO");
    const foundation::SqlField& fCodPedido = query.FieldByName("CODPEDIDO");
    const foundation::SqlField& fChaveOriginal = query.FieldByName("CHAVEACESSOORIGINAL");
    for (; !query.Eof(); query.Next()) {
        // The number and series are free text in COMPLNFCE: a row that names
        // no note stays out of the list (its files and queries could go
        // anywhere), and the log says which.
        const std::string numero = fNumero.AsString();
        const std::string serieArmazenada = fSerie.AsString();
        if (!foundation::TIdentidadeNota::Valida(filial, numero, serieArmazenada)) {
            foundation::GetLogArquivo().Erro("TFTarvimel", "NFC-e de número \"" + numero + "\" e série \"" +
                                                                serieArmazenada +
                                                                "\" fora da lista: não é um número e uma série de nota.");
            continue;
        }
        TNotaContingencia& nota = notas.emplace_back();
        nota.Nota = foundation::TIdentidadeNota::DaLinha(filial, numero, serieArmazenada);
        nota.NumeroNF = nota.Nota.Numero();
        nota.Serie = nota.Nota.SerieMostrada();
        const foundation::DateTime dtEmissao = fDtEmissao.AsDateTime();
        nota.DataEmissao = foundation::DataDoBanco(dtEmissao).DateOnly();
        std::string horaSaida = fHora.AsString();
        nota.HoraEmissao = foundation::Copy(horaSaida, 1, 5);
        nota.IndStatus = fStatus.AsString();
        nota.Status = TextoStatus(nota.IndStatus, TempoDesdeEmissao(MomentoEmissao(nota.DataEmissao, horaSaida)));
        ordem.push_back({fDtEmissao.IsNull(), dtEmissao.Ticks(), fHora.IsNull(), SemEspacosAoFim(horaSaida),
                         notas.size() - 1});
        nota.UltimaTentativa = TextoUltimaTentativa(fUltimaTransmissao.AsDateTime());
        const std::string retorno = fRetorno.AsString();
        std::string xmlAssinado;
        // Only a rejection naming an item needs the note's XML; whether it
        // holds one is RetornoLegivel's to tell (a test of every row's XML
        // in the query would make the engine open every row's blob).
        if (foundation::Pos(kMarcadorItem, retorno) > 0) {
            if (!xml) xml = std::make_unique<foundation::SqlQuery>(conexao, kSqlXmlAssinadoDaNota);
            nota.Nota.Vincular(*xml, "PCODEMPRESA", "PNUMNFCE", "PSERIE");
            xml->Open();
            if (!xml->Eof()) xmlAssinado = xml->FieldByName("NFCEASSINADAXML").AsString();
            xml->Close();
        }
        nota.UltimoRetorno = RetornoLegivel(retorno, fStatusProc.AsString(), xmlAssinado);
        nota.ChaveAcesso = fChave.AsString();
        nota.CodPedido = fCodPedido.AsString();
        nota.ChaveAcessoOriginal = fChaveOriginal.AsString();
    }
    query.Close();
    Ordenar(notas, ordem);
    gQuantidadeAnterior.store(notas.size() + notas.size() / 16);
    return notas;
}

}  // namespace monitor
