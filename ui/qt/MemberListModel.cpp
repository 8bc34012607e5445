#include "MemberListModel.h"

#include "WindowText.h"

namespace kelvorn_ui {

TMemberListModel::TMemberListModel(const TArchiveRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(&rows) {}

void TMemberListModel::RowsReplaced() {
    beginResetModel();
    endResetModel();
}

void TMemberListModel::CellsChanged() {
    if (rowCount() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1),
                     {Qt::DisplayRole, Qt::ToolTipRole});
}

void TMemberListModel::Detach() {
    beginResetModel();
    rows_ = nullptr;
    endResetModel();
}

int TMemberListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !rows_ ? 0 : rows_->ShownCount();
}

int TMemberListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TMemberListModel::data(const QModelIndex& index, int role) const {
    if (!rows_ || !index.isValid() || index.row() >= rows_->ShownCount()) return {};
    const auto column = static_cast<TColumn>(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return FromEngineText(rows_->Cell(index.row(), column));
        case Qt::EditRole:
            return FromEngineText(rows_->Shown(index.row()).Shown);
        case Qt::ToolTipRole: {
            const std::string& findings = rows_->FindingsOf(rows_->Shown(index.row()).Index);
            return findings.empty() ? QVariant() : QVariant(FromEngineText(findings));
        }
        case Qt::TextAlignmentRole:
            if (column == TColumn::Name || column == TColumn::State)
                return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TMemberListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(ColumnTitle(static_cast<TColumn>(section)));
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TMemberListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == static_cast<int>(TColumn::Name)) f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace kelvorn_ui
