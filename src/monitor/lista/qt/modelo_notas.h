#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <optional>

#include "monitor/lista/lista_notas.h"

namespace monitor::qt {

// The contingency list as the grid sees it: one row per note, the grid's
// columns, the status colours as the text colour of every cell.
class TModeloNotas : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna {
        colMarcar = 0,
        colNumeroNF,
        colSerie,
        colDataEmissao,
        colHoraEmissao,
        colStatus,
        colUltimaTentativa,
        colUltimoRetorno,
        colQuantidade
    };
    // The stored text of a cell (the shown text has its line breaks as blanks).
    static constexpr int PapelTextoCompleto = Qt::UserRole + 1;

    explicit TModeloNotas(TListaNotas& lista, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    TListaNotas& Lista() { return lista_; }
    // The rows were replaced.
    void Recarregado();
    // One row's cells changed (its mark or its status text).
    void LinhaAlterada(int linha);
    // Every row's cells changed.
    void TodasAlteradas();

    // Text colour of a status text; none for texts without a colour of their own.
    static std::optional<QColor> CorDoStatus(const std::string& status);
    // Grid widths of the columns (0: the grid's default).
    static int Largura(int coluna);

private:
    TListaNotas& lista_;
};

}  // namespace monitor::qt
