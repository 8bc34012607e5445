#include "MemberList.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "MemberDrag.h"
#include "MemberListModel.h"
#include "MemberTable.h"
#include "WindowText.h"

namespace kelvorn_ui {

// The Name cell's editor: what it holds when the edit is written (Enter, or the focus leaving
// it) goes to the logic's Rename; Escape closes it without writing.
class TNameDelegate final : public QStyledItemDelegate {
  public:
    explicit TNameDelegate(TMemberList* table) : QStyledItemDelegate(table), table_(table) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setAccessibleName(QStringLiteral("New name"));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            table_->Rename(index.row(), line->text());
    }

  private:
    TMemberList* table_;
};

TMemberList::TMemberList(QWidget* parent) : QTableView(parent) {
    setAccessibleName(QStringLiteral("Members"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A slow second click on a selected name edits it; F2 goes through EditName.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(false);  // Tab goes on to the preview
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);

    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (window_) window_->SortByColumn(section);
        ShowSortIndicator();
    });
}

void TMemberList::Attach(TMemberTable& window) {
    window_ = &window;
    if (window.Editable())
        setItemDelegateForColumn(window.NameColumn(), new TNameDelegate(this));
    else
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new TMemberListModel(window, this);
    setModel(model_);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMemberList::SendSelection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TMemberList::SendSelection);
    SizeColumns();
    ShowSortIndicator();
}

void TMemberList::SizeColumns() {
    // Each column as wide as the window says it starts (the user widens one for more); the
    // last takes what is left.
    columns_ = window_ ? window_->ColumnCount() : 0;
    const int average = fontMetrics().averageCharWidth();
    for (int c = 0; c + 1 < columns_; ++c)
        setColumnWidth(c, window_->Column(c).Width * average + 12);
}

void TMemberList::Detach() {
    if (model_) model_->Detach();
    window_ = nullptr;
}

void TMemberList::ShowRows(const std::vector<std::int32_t>& selected, std::int32_t current) {
    if (!model_) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : window_->NameColumn();
    syncing_ = true;
    model_->RowsReplaced();  // drops the selection: put back the one the logic keeps
    if (window_->ColumnCount() != columns_) SizeColumns();
    QItemSelection selection;
    for (std::size_t i = 0; i < selected.size();) {
        std::size_t j = i;
        while (j + 1 < selected.size() && selected[j + 1] == selected[j] + 1) ++j;
        selection.select(model_->index(selected[i], 0),
                         model_->index(selected[j], model_->columnCount() - 1));
        i = j + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current >= 0 && current < model_->rowCount()) {
        const QModelIndex at = model_->index(current, std::min(column, model_->columnCount() - 1));
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        scrollTo(at);
    }
    syncing_ = false;
    ShowSortIndicator();
}

void TMemberList::ShowCells() {
    if (model_) model_->CellsChanged();
}

void TMemberList::ShowSortIndicator() {
    if (!window_) return;
    horizontalHeader()->setSortIndicator(window_->SortedColumn(), window_->SortedDescending()
                                                                      ? Qt::DescendingOrder
                                                                      : Qt::AscendingOrder);
}

void TMemberList::SendSelection() {
    if (syncing_ || !window_) return;
    std::vector<std::int32_t> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    window_->SelectionChanged(rows, currentIndex().isValid() ? currentIndex().row() : -1);
}

// ---- Keys ----

void TMemberList::EditName() {
    if (!model_ || !window_ || !window_->Editable() || !currentIndex().isValid()) return;
    const QModelIndex name = model_->index(currentIndex().row(), window_->NameColumn());
    scrollTo(name);
    edit(name);
}

void TMemberList::Rename(int row, const QString& typed) {
    // A refusal comes back as the window's refusal box, once the editor has closed.
    if (window_) window_->Rename(row, ToEngineText(typed));
}

void TMemberList::keyPressEvent(QKeyEvent* event) {
    // Enter in the name's editor comes here too, once the editor has taken it: not for us.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && currentIndex().isValid() &&
        state() != EditingState) {
        emit rowEntered();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TMemberList::keyboardSearch(const QString& search) {
    if (!window_ || !model_ || search.isEmpty()) return;
    // Keys typed within the interval make one prefix; a new prefix starts after the current
    // row, so that typing the same letter again goes on to the next name.
    const bool more =
        lastTyped_.isValid() && lastTyped_.elapsed() < QApplication::keyboardInputInterval();
    lastTyped_.start();
    typed_ = more ? typed_ + search : search;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const std::int32_t found =
        window_->FindTyped(ToEngineText(typed_), more ? current - 1 : current);
    if (found < 0) return;
    const QModelIndex at = model_->index(
        found, currentIndex().isValid() ? currentIndex().column() : window_->NameColumn());
    selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
}

// ---- Drag out ----

void TMemberList::startDrag(Qt::DropActions) {
    if (!window_) return;
    const std::uint64_t id = window_->BeginDrag();
    if (id == 0) return;
    TMemberTable* window = window_;
    auto* data = new TMemberDrag([window, id] { return window->DragFiles(id); }, this);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// ---- Files dropped in ----

bool TMemberList::TakesDrop(const QDropEvent* event) const {
    // Its own drag would add the members to the archive they come from: refused.
    if (!window_ || !window_->Editable() || event->source() == this ||
        qobject_cast<const TMemberDrag*>(event->mimeData()))
        return false;
    if (!event->mimeData()->hasUrls()) return false;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) return true;
    return false;
}

void TMemberList::MarkDropRow(int row) {
    if (row == dropRow_) return;
    dropRow_ = row;
    viewport()->update();
}

void TMemberList::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void TMemberList::dragMoveEvent(QDragMoveEvent* event) {
    if (!TakesDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    MarkDropRow(rowAt(event->position().toPoint().y()));
}

void TMemberList::dragLeaveEvent(QDragLeaveEvent*) {
    MarkDropRow(-1);
}

void TMemberList::dropEvent(QDropEvent* event) {
    MarkDropRow(-1);
    if (!TakesDrop(event) || !window_) {
        event->ignore();
        return;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(LocalPath(url));
    const int row = rowAt(event->position().toPoint().y());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // After the drop has returned to its source: a question or an error box must not keep the
    // other program waiting inside its drag.
    TMemberTable* window = window_;
    QTimer::singleShot(0, this, [window, paths, row] { window->DropFiles(paths, row); });
}

void TMemberList::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (dropRow_ < 0 || !model_) return;
    // The member a single file dropped here would replace.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    const int y = rowViewportPosition(dropRow_);
    painter.drawRect(QRect(1, y + 1, viewport()->width() - 2, rowHeight(dropRow_) - 2));
}

}  // namespace kelvorn_ui
