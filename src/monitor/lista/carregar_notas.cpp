#include "monitor/lista/carregar_notas.h"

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
    "ULTIMATRANSMISSAO, ULTIMORETORNOSEFAZ, IIF(COMPLNFCE.NFCEASSINADAXML <> \"\", \"S\", \"N\" ) AS NFCEASSINADA, "
    "STATUSPROC, NFCEASSINADAXML FROM COMPLNFCE INNER JOIN NFSAIDC ON (NFSAIDC.CODEMPRESA = COMPLNFCE.CODEMPRESA) "
    "AND (NFSAIDC.NUMNF = COMPLNFCE.NUMNFCE) AND (NFSAIDC.SERIE = COMPLNFCE.SERIE) WHERE CODEMPRESA = :PCODEMPRESA "
    "AND ((STATUS = 'T') OR (STATUS = 'R') OR ((STATUS = 'D') AND COALESCE(NFSAIDC.CANCELADO,'N')= 'N')) AND "
    "STATUSCONTINGENCIA = 'S' ORDER BY DT_EMISSAO DESC, HORASAIDA DESC";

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
    std::vector<TNotaContingencia> notas;
    if (filial.empty()) return notas;
    foundation::SqlUnitOfWork unidade(conexao);  // one reload: the stored XML read only where it is used
    foundation::SqlQuery query(conexao, kSqlNotasContingencia);
    query.ParamByName("PCODEMPRESA").SetString(filial);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        TNotaContingencia nota;
        // The number and series are free text in COMPLNFCE: a row that names
        // no note stays out of the list (its files and queries could go
        // anywhere), and the log says which.
        const std::string numero = query.FieldByName("NUMNFCE").AsString();
        const std::string serie = query.FieldByName("SERIE").AsString();
        if (!foundation::TIdentidadeNota::Valida(filial, numero, serie)) {
            foundation::GetLogArquivo().Erro("TFTarvimel", "NFC-e de número \"" + numero + "\" e série \"" + serie +
                                                                "\" fora da lista: não é um número e uma série de nota.");
            continue;
        }
        nota.Nota = foundation::TIdentidadeNota::DaLinha(filial, numero, serie);
        nota.NumeroNF = nota.Nota.Numero();
        nota.Serie = nota.Nota.SerieMostrada();
        nota.DataEmissao = foundation::DataDoBanco(query.FieldByName("DT_EMISSAO").AsDateTime()).DateOnly();
        const std::string horaSaida = query.FieldByName("HORASAIDA").AsString();
        nota.HoraEmissao = foundation::Copy(horaSaida, 1, 5);
        nota.IndStatus = query.FieldByName("STATUS").AsString();
        nota.Status = TextoStatus(nota.IndStatus, TempoDesdeEmissao(MomentoEmissao(nota.DataEmissao, horaSaida)));
        nota.UltimaTentativa = TextoUltimaTentativa(query.FieldByName("ULTIMATRANSMISSAO").AsDateTime());
        // The signed XML (a blob fetched when read) only serves a rejection naming an item.
        const std::string retorno = query.FieldByName("ULTIMORETORNOSEFAZ").AsString();
        const std::string xmlAssinado = foundation::Pos(kMarcadorItem, retorno) > 0
                                            ? query.FieldByName("NFCEASSINADAXML").AsString()
                                            : std::string();
        nota.UltimoRetorno = RetornoLegivel(retorno, query.FieldByName("STATUSPROC").AsString(), xmlAssinado);
        nota.ChaveAcesso = query.FieldByName("CHAVEACESSO").AsString();
        nota.CodPedido = query.FieldByName("CODPEDIDO").AsString();
        nota.ChaveAcessoOriginal = query.FieldByName("CHAVEACESSOORIGINAL").AsString();
        nota.NFCeAssinada = query.FieldByName("NFCEASSINADA").AsString();
        notas.push_back(std::move(nota));
    }
    return notas;
}

}  // namespace monitor
