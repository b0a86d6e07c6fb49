#include "monitor/lista/carregar_notas.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "emission/documents/xml_nf_util.h"
#include "emission/xml/relogio_filial.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/data_zero.h"
#include "foundation/util/date_format.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"
#include "monitor/alertas/linha_sem_nota.h"
#include "monitor/lista/tempo_emissao.h"

namespace monitor {

const char* const kSqlNotasContingencia =
    "SELECT NUMNFCE, SERIE, CODPEDIDO, DT_EMISSAO, HORASAIDA, STATUS, CHAVEACESSO, CHAVEACESSOORIGINAL, "
    "ULTIMATRANSMISSAO, ULTIMORETORNOSEFAZ, STATUSPROC, NFCEASSINADAXML FROM COMPLNFCE INNER JOIN NFSAIDC ON "
    "(NFSAIDC.CODEMPRESA = COMPLNFCE.CODEMPRESA) AND (NFSAIDC.NUMNF = COMPLNFCE.NUMNFCE) AND "
    "(NFSAIDC.SERIE = COMPLNFCE.SERIE) WHERE CODEMPRESA = :PCODEMPRESA "
    "AND ((STATUS = 'T') OR (STATUS = 'R') OR ((STATUS = 'D') AND COALESCE(NFSAIDC.CANCELADO,'N')= 'N')) AND "
    "STATUSCONTINGENCIA = 'S'";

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


// The status text of a note (TextoStatus).
const char* StatusDaNota(std::string_view letra, std::optional<double> diasDesdeEmissao) {
    if (diasDesdeEmissao && *diasDesdeEmissao >= 1.0) return kStatusPrazoExpirado;
    if (letra == "R") return kStatusRejeitada;
    if (letra == "D") return kStatusDenegada;
    return kStatusAguardando;
}

// Something in the text besides blanks and control characters (what Trim
// leaves), without copying a signed XML to find out.
bool TemTexto(std::string_view texto) {
    return std::any_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

bool NomeiaItem(std::string_view retorno) { return retorno.find(kMarcadorItem) != std::string_view::npos; }

// The readable answers that come before the item's (RetornoLegivel): a
// denial, a missing CEST. Only a denial code needs the answer upper-cased.
const char* RetornoAntesDoItem(const std::string& retorno, const std::string& status) {
    if (status == "301" || status == "205") {
        const std::string maiusculo = foundation::AnsiUpperCase(retorno);
        if (foundation::Pos("USO DENEGADO", maiusculo) > 0 || foundation::Pos("DENEGADA", maiusculo) > 0)
            return kRetornoDenegada;
    }
    if (status == "806") return kRetornoSemCest;
    return nullptr;
}

// The readable answers that come after the item's.
const char* RetornoDepoisDoItem(std::string_view retorno) {
    if (retorno.find("conectar-se ao servidor remoto") != std::string_view::npos) return kRetornoSefazIndisponivel;
    if (retorno.find("criar um canal seguro para SSL/TLS.") != std::string_view::npos) return kRetornoFalhaCanalSeguro;
    return nullptr;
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

// The forms of a stored series, found once for all the rows that carry it.
struct FormaSerie {
    std::string armazenada;
    std::string codEmpresa;  // the branch as the note's identity holds it
    std::string daNota;      // the series the identity enters with
    std::string mostrada;
};

const FormaSerie& FormasDaSerie(std::vector<FormaSerie>& series, const std::string& filial, const std::string& numero,
                                const std::string& serieArmazenada) {
    for (const auto& serie : series)
        if (serie.armazenada == serieArmazenada) return serie;
    const auto nota = foundation::TIdentidadeNota::DaLinha(filial, numero, serieArmazenada);
    return series.emplace_back(FormaSerie{serieArmazenada, nota.CodEmpresa(), nota.Serie(), nota.SerieMostrada()});
}

// How many rows the last reload read, with some room to grow.
std::atomic<size_t> gQuantidadeAnterior{0};

// The rows are read into one vector and put in order in place, so the
// list's memory is a few large blocks the allocator can give back; rows
// allocated one at a time and then moved would leave a hole per row
// between the rows' texts, which it could neither reuse nor give back.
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
    return StatusDaNota(letra, diasDesdeEmissao);
}

bool SemTentativa(const foundation::DateTime& ultimaTransmissao) {
    return ultimaTransmissao.IsNull() || ultimaTransmissao.DateOnly() == foundation::DiaZeroDoBanco();
}

foundation::DateTime UltimaTentativaNaFilial(const emission::RelogioFilial& relogio,
                                             const foundation::DateTime& ultimaTransmissao) {
    return SemTentativa(ultimaTransmissao) ? ultimaTransmissao : relogio.DaMaquina(ultimaTransmissao);
}

std::string TextoUltimaTentativa(const foundation::DateTime& ultimaTransmissao) {
    if (SemTentativa(ultimaTransmissao)) return kNaoTransmitida;
    return foundation::FormatDateTime("dd/mm/yyyy hh:nn:ss", ultimaTransmissao);
}

std::string RetornoLegivel(const std::string& retorno, const std::string& statusProc, const std::string& xmlAssinado) {
    const std::string status = foundation::Trim(statusProc);
    if (const char* fixo = RetornoAntesDoItem(retorno, status)) return fixo;
    if (NomeiaItem(retorno) && TemTexto(xmlAssinado)) return ComItemDoXml(retorno, xmlAssinado);
    if (const char* fixo = RetornoDepoisDoItem(retorno)) return fixo;
    return retorno;
}

std::vector<TNotaContingencia> CarregarNotas(foundation::SqlConnection& conexao, const std::string& filial) {
    if (filial.empty()) return {};
    foundation::SqlUnitOfWork unidade(conexao);  // one reload: its reads share what the unit keeps
    foundation::SqlQuery query(conexao, kSqlNotasContingencia);
    query.ParamByName("PCODEMPRESA").SetString(filial);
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
    // The row's own signed XML: its text is fetched only when read, in the
    // cursor's transaction, so every row and every XML read come from one
    // reading transaction.
    const foundation::SqlField& fXmlAssinado = query.FieldByName("NFCEASSINADAXML");
    // Every time of a row on the branch's clock, and one moment for every row's age.
    const emission::RelogioFilial relogio = emission::RelogioFilial::DaFilial(conexao, filial);
    const foundation::DateTime agora = relogio.Agora();
    std::vector<FormaSerie> series;
    for (; !query.Eof(); query.Next()) {
        // The number and series are free text in COMPLNFCE: a row that names
        // no note stays out of the list, and the user is told which.
        const std::string numero = fNumero.AsString();
        const std::string serieArmazenada = fSerie.AsString();
        if (!LinhaNomeiaNota(filial, numero, serieArmazenada)) continue;
        const FormaSerie& serie = FormasDaSerie(series, filial, numero, serieArmazenada);
        const foundation::DateTime dtEmissao = fDtEmissao.AsDateTime();
        const foundation::DateTime dataEmissao = foundation::DataDoBanco(dtEmissao).DateOnly();
        const std::string horaSaida = fHora.AsString();
        const std::string hora = foundation::Copy(horaSaida, 1, 5);
        const std::string indStatus = fStatus.AsString();
        const char* status = StatusDaNota(indStatus, TempoDesdeEmissao(MomentoEmissao(dataEmissao, horaSaida), agora));
        const std::string retorno = fRetorno.AsString();
        const std::string statusProc = foundation::Trim(fStatusProc.AsString());
        std::optional<std::string> comItem;
        const char* fixo = RetornoAntesDoItem(retorno, statusProc);
        // Only a rejection naming an item needs the note's XML; whether it
        // holds one is told here (a test of every row's XML in the query
        // would make the engine open every row's blob). It is the listed
        // row's own, whatever form its number and series are stored in.
        if (!fixo && NomeiaItem(retorno)) {
            const std::string xmlAssinado = fXmlAssinado.AsString();
            if (TemTexto(xmlAssinado)) comItem = ComItemDoXml(retorno, xmlAssinado);
        }
        if (!fixo && !comItem) fixo = RetornoDepoisDoItem(retorno);
        const std::string numeroNota = foundation::Trim(numero);  // as the note's identity holds it
        const std::string chave = fChave.AsString();
        const std::string codPedido = fCodPedido.AsString();
        const std::string chaveOriginal = fChaveOriginal.AsString();
        const TCamposNota campos{
            .CodEmpresa = serie.codEmpresa,
            .NumeroNF = numeroNota,
            .SerieNota = serie.daNota,
            .Serie = serie.mostrada,
            .DataEmissao = dataEmissao,
            .HoraEmissao = hora,
            .Status = status,
            .UltimaTransmissao = UltimaTentativaNaFilial(relogio, fUltimaTransmissao.AsDateTime()),
            .UltimoRetorno = fixo ? std::string_view(fixo) : comItem ? std::string_view(*comItem) : retorno,
            .IndStatus = indStatus,
            .ChaveAcesso = chave,
            .CodPedido = codPedido,
            .ChaveAcessoOriginal = chaveOriginal,
        };
        ordem.push_back({fDtEmissao.IsNull(), dtEmissao.Ticks(), fHora.IsNull(), SemEspacosAoFim(horaSaida),
                         notas.size()});
        notas.emplace_back(campos);
    }
    query.Close();
    Ordenar(notas, ordem);
    gQuantidadeAnterior.store(notas.size() + notas.size() / 16);
    return notas;
}

}  // namespace monitor
