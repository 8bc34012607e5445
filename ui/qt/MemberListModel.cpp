/*
 * Answers Qt's item views straight from the window's table, keeping only a pointer to it and the
 * column count the views were last told. Rows and cells are read live, so a change to them must be
 * followed by RowsReplaced or CellsChanged for the views to keep up.
 */
#include "MemberListModel.h"

#include "WindowText.h"

namespace kelvorn_ui {

TMemberListModel::TMemberListModel(const TMemberTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(&table), columns_(table.ColumnCount()) {}

void TMemberListModel::RowsReplaced() {
    beginResetModel();
    // Changed inside the reset, so that views never see a new column count beside their old
    // indexes.
    columns_ = table_ ? table_->ColumnCount() : 0;
    endResetModel();
}

void TMemberListModel::CellsChanged() {
    // Without rows there is no last cell to name: the bottom right index would be in row -1.
    if (rowCount() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columns_ - 1),
                     {Qt::DisplayRole, Qt::ToolTipRole});
}

void TMemberListModel::Detach() {
    beginResetModel();
    // Dropped within a reset: views forget their indexes, and later calls find no table to ask.
    table_ = nullptr;
    columns_ = 0;
    endResetModel();
}

int TMemberListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_ ? 0 : table_->ShownCount();
}

int TMemberListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TMemberListModel::data(const QModelIndex& index, int role) const {
    // An index may be older than the rows: if the table shrank from 10 rows to 4, one for row 7
    // gets an empty answer here instead of reaching the table.
    if (!table_ || !index.isValid() || index.row() >= table_->ShownCount() ||
        index.column() >= columns_)
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return FromEngineText(table_->Cell(index.row(), index.column()));
        case Qt::EditRole:
            return FromEngineText(table_->Cell(index.row(), table_->NameColumn()));
        case Qt::ToolTipRole: {
            const std::string tip = table_->Tip(index.row());
            // An invalid value, not an empty string, stands for a row without a tip.
            return tip.empty() ? QVariant() : QVariant(FromEngineText(tip));
        }
        case Qt::TextAlignmentRole:
            return QVariant(
                (table_->Column(index.column()).AlignRight ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TMemberListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!table_ || orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
    if (role == Qt::DisplayRole) return FromEngineText(table_->Column(section).Title);
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TMemberListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (table_ && table_->Editable() && index.column() == table_->NameColumn())
        f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace kelvorn_ui
