// The archive window's member table on a QTableView: drawn from the window's rows on demand
// (MemberListModel.h), its selection kept in step with the window's logic both ways, the
// header's clicks sorting with an indicator, type-ahead on the names whichever column is
// current, the Name cell edited in place for a rename, members dragged out as files and files
// dropped in.
#pragma once

#include <QElapsedTimer>
#include <QTableView>
#include <cstdint>
#include <vector>

namespace kelvorn_ui {

class TMemberListModel;
class TArchiveWindow;

class TMemberList final : public QTableView {
    Q_OBJECT

  public:
    explicit TMemberList(QWidget* parent);
    // The logic whose rows the table shows (once, before anything is shown); Detach before it
    // goes.
    void Attach(TArchiveWindow& window);
    void Detach();

    // TArchiveView::RowsChanged and CellsChanged.
    void ShowRows(const std::vector<std::int32_t>& selected, std::int32_t current);
    void ShowCells();
    // F2: the Name cell of the current row edited, whichever column is current.
    void EditName();

  signals:
    // Enter on a row.
    void previewWanted();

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
    void Rename(int row, const QString& typed);
    bool TakesDrop(const QDropEvent* event) const;
    void MarkDropRow(int row);

    TArchiveWindow* window_ = nullptr;
    TMemberListModel* model_ = nullptr;
    bool syncing_ = false;  // the selection is being set from the logic
    QString typed_;         // type-ahead: what was typed within the keyboard's interval
    QElapsedTimer lastTyped_;
    int dropRow_ = -1;  // the row a drag of files hovers over, marked
};

}  // namespace kelvorn_ui
