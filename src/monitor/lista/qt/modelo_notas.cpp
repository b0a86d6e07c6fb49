/*
 * Serves lista_ to the grid without keeping a copy: data() reads the note when asked, and Texto()
 * picks the field by column. The model does not notice changes to the list by itself, so whoever
 * alters it must then call Recarregado, LinhaAlterada or TodasAlteradas, or the grid goes on
 * showing old cells. The Coluna values index kColunas, so the enum and the table must keep the
 * same order.
 */
#include "monitor/lista/qt/modelo_notas.h"

#include "foundation/util/date_format.h"
#include "monitor/lista/qt/cores_monitor.h"

namespace monitor::qt {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct DefinicaoColuna {
    const char* titulo;
    int largura;
};
// Titles and widths of the grid; the date, time and last-attempt columns
// take widths that fit their texts.
const DefinicaoColuna kColunas[TModeloNotas::colQuantidade] = {
    {"Marcar", 41},
    {"Numero NFC-e", 80},
    {"Série", 37},
    {"Data Emissao", 82},
    {"Hora Emissao", 82},
    {"Status", 181},
    {"Ultima tentativa de transmissão", 176},
    {"Ultimo Retorno da Sefaz", 840},
};

std::string Texto(const TNotaContingencia& n, int coluna) {
    switch (coluna) {
        case TModeloNotas::colMarcar: return n.MARCADOR();
        case TModeloNotas::colNumeroNF: return n.NumeroNF();
        case TModeloNotas::colSerie: return n.Serie();
        case TModeloNotas::colDataEmissao: {
            const foundation::DateTime data = n.DataEmissao();
            // A null date gives an empty cell instead of being formatted.
            return data.IsNull() ? "" : foundation::DateToStr(data);
        }
        case TModeloNotas::colHoraEmissao: return n.HoraEmissao();
        case TModeloNotas::colStatus: return n.Status();
        case TModeloNotas::colUltimaTentativa: return n.UltimaTentativa();
        case TModeloNotas::colUltimoRetorno: return n.UltimoRetorno();
    }
    return {};
}

// A grid cell shows one line.
QString UmaLinha(QString texto) {
    // The pair goes first so that it becomes one blank: "a\r\nb" turns into "a b", while replacing
    // the single characters first would leave two blanks.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texto.replace(QChar('\r'), QChar(' '));
    texto.replace(QChar('\n'), QChar(' '));
    return texto;
}

}  // namespace

TModeloNotas::TModeloNotas(TListaNotas& lista, QObject* parent) : QAbstractTableModel(parent), lista_(lista) {}

// A valid parent is a cell, and cells of a table have no children, hence 0.
int TModeloNotas::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : lista_.Quantidade(); }

int TModeloNotas::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colQuantidade; }

QVariant TModeloNotas::data(const QModelIndex& index, int role) const {
    // CarregarNotas replaces the rows before it calls Recarregado, so an index may for a moment
    // point past the end; it gets an empty value.
    if (!index.isValid() || index.row() >= lista_.Quantidade()) return {};
    const TNotaContingencia& nota = lista_.Nota(index.row());
    switch (role) {
        case Qt::DisplayRole: return UmaLinha(Q(Texto(nota, index.column())));
        case PapelTextoCompleto: return Q(Texto(nota, index.column()));
        case Qt::ToolTipRole:
            // Gives the return message whole, with its line breaks, since the cell may show it cut
            // short.
            return index.column() == colUltimoRetorno ? QVariant(Q(nota.UltimoRetorno())) : QVariant();
        case Qt::ForegroundRole: {
            const auto cor = CorDoStatus(nota.Status());
            return cor ? QVariant(*cor) : QVariant();
        }
        case Qt::BackgroundRole: return QColor(Qt::white);
        default: return {};
    }
}

QVariant TModeloNotas::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    if (section < 0 || section >= colQuantidade) return {};
    return QString::fromUtf8(kColunas[section].titulo);
}

// The list has already been replaced when this runs, so nothing stands between the two calls. The
// reset makes the views drop their old indexes, the current row included, and ask for everything
// again.
void TModeloNotas::Recarregado() {
    beginResetModel();
    endResetModel();
}

void TModeloNotas::LinhaAlterada(int linha) {
    emit dataChanged(index(linha, 0), index(linha, colQuantidade - 1));
}

void TModeloNotas::TodasAlteradas() {
    // With no rows the last index would be row -1, which is invalid.
    if (lista_.Quantidade() > 0) emit dataChanged(index(0, 0), index(lista_.Quantidade() - 1, colQuantidade - 1));
}

// Statuses not listed give no colour; data() then returns an empty value and the delegate writes
// in black.
std::optional<QColor> TModeloNotas::CorDoStatus(const std::string& status) {
    if (status == kStatusRejeitada || status == kStatusDenegada) return CorBGR(255);
    if (status == kStatusAguardando) return CorBGR(32768);
    if (status == kStatusTransmitindo) return CorBGR(16711680);
    if (status == kStatusPrazoExpirado) return CorBGR(33023);
    return std::nullopt;
}

int TModeloNotas::Largura(int coluna) { return coluna >= 0 && coluna < colQuantidade ? kColunas[coluna].largura : 0; }

}  // namespace monitor::qt
