// A window's member table on a QTableView, the archive window's and the folder window's alike:
// drawn from the window's rows on demand (MemberListModel.h, MemberTable.h), its selection kept
// in step with the window's logic both ways, the header's clicks sorting with an indicator,
// type-ahead on the names whichever column is current, members dragged out as files; in an
// editable table (the archive window's) the Name cell edited in place for a rename and files
// dropped in.
#pragma once

#include <QElapsedTimer>
#include <QTableView>
#include <cstdint>
#include <vector>

namespace kelvorn_ui {

class TMemberListModel;
class TMemberTable;

class TMemberList final : public QTableView {
    Q_OBJECT

  public:
    explicit TMemberList(QWidget* parent);
    // The logic whose rows the table shows (once, before anything is shown); Detach before it
    // goes.
    void Attach(TMemberTable& window);
    void Detach();

    // The view's RowsChanged and CellsChanged (MembersView.h).
    void ShowRows(const std::vector<std::int32_t>& selected, std::int32_t current);
    void ShowCells();
    // F2: the Name cell of the current row edited, whichever column is current.
    void EditName();

  signals:
    // Enter on a row.
    void rowEntered();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class TNameDelegate;
    void SendSelection();
    void ShowSortIndicator();
    void SizeColumns();
    void Rename(int row, const QString& typed);
    bool TakesDrop(const QDropEvent* event) const;
    void MarkDropRow(int row);

    TMemberTable* window_ = nullptr;
    TMemberListModel* model_ = nullptr;
    int columns_ = 0;       // as last sized
    bool syncing_ = false;  // the selection is being set from the logic
    QString typed_;         // type-ahead: what was typed within the keyboard's interval
    QElapsedTimer lastTyped_;
    int dropRow_ = -1;  // the row a drag of files hovers over, marked
};

}  // namespace kelvorn_ui
