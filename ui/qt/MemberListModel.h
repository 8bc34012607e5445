// A window's member table as Qt's item views read it: each cell made from the window's rows
// (MemberTable.h) when the view asks for it, so 100,000 entries cost only the rows on screen.
// Nothing is copied: the model answers for whatever the rows hold now, and the window tells it
// when they changed.
#pragma once

#include <QAbstractTableModel>

#include "MemberTable.h"

namespace kelvorn_ui {

class TMemberListModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    TMemberListModel(const TMemberTable& table, QObject* parent);

    // The rows shown changed in number, order or columns: views drop their selection (put it
    // back).
    void RowsReplaced();
    // Cells changed in place (lengths and states from the background check).
    void CellsChanged();
    // From now on the model shows no rows (its logic is going away).
    void Detach();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: the cell's text. ToolTip: the row's findings. Edit: the name as shown (in an
    // editable table the name's column can be edited: F2 renames).
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const TMemberTable* table_;
    int columns_ = 0;  // as the view was last told
};

}  // namespace kelvorn_ui
