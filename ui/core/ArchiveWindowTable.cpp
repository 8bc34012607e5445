// The archive window's table: read from the file on the worker (the file held only while it is
// read), read again when it changed on disk, shown filtered and sorted, and the selection kept by
// member across all of it.
#include <algorithm>
#include <memory>

#include "ArchiveWindow.h"
#include "ArchiveWindowParts.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;

// A table arrives in two halves: Load cancels older work and queues the read, then a post swaps in
// the new rows, restores the selection by key and starts the check and preview. Each load has its
// own generation, and results from an earlier one are dropped. Between loads the selection is held
// as entry numbers, which filtering and sorting leave alone; ShowSelection turns them into row
// positions for the view, and SelectionChanged turns the view's rows back into entries.
void TArchiveWindow::Open(const std::string& path, std::vector<TMemberKey> select) {
    path_ = path;
    rows_ = TArchiveRows();
    selected_.clear();
    current_ = -1;
    preview_.Forget();
    lastStatus_.clear();
    view_.SetFilterText("");
    view_.SetCaption(ArchiveName(path) + " - Kelvorn");
    view_.RowsChanged({}, -1);
    ShowPreview(TPreview{});
    Load(std::move(select), false);
}

void TArchiveWindow::Load(std::vector<TMemberKey> select, bool keepView) {
    // Posted results test generation_ and worker jobs test workerGeneration_, so both move on
    // before the old work is stopped. A check step queued under 4 that still gets its turn finds 5
    // and returns.
    const std::uint64_t generation = ++generation_;
    workerGeneration_ = generation;
    checking_ = false;
    checked_ = 0;
    archiveFindings_ = 0;
    preview_.Forget();
    sound_.Stop();      // its entries may be others now
    worker_.StopAll();  // a check or preview of the table read before
    const std::string path = path_;
    const JFLFile::TJFLNames names = ShownNames();
    if (!keepView) lastStatus_ = "Reading...";
    ShowStatus();
    worker_.Queue([this, generation, path, names, select = std::move(select)] {
        try {
            reader_.OpenForReading(path);  // names as bytes: the window reads them itself
            auto rows = std::make_shared<TArchiveRows>();
            rows->Load(reader_.Entries(), names);
            reader_.Close();
            const THistoryItems items = ReadHistoryItems(path);
            posts_.Post([this, generation, rows, select, items] {
                if (generation != generation_) return;
                ShowHistoryItems(items);
                // The filter and sort are taken from the old rows now, not when the read was
                // queued, so changes made during the read are kept. This must come before rows_ is
                // overwritten.
                rows->Arrange(rows_.Filter(), rows_.SortColumn(), rows_.Descending());
                rows_ = std::move(*rows);
                // Resolved only after the swap, because the keys must be looked up in the new
                // table; a member's entry number may have changed.
                selected_ = rows_.EntriesOf(select);
                current_ = selected_.empty() ? -1 : selected_.front();
                // Clears only the text Load itself put there; a status set by something else stays
                // on show.
                if (lastStatus_ == "Reading...") lastStatus_.clear();
                ShowSelection();
                StartCheck(generation);
                RequestPreview(false);
            });
        } catch (const std::exception& e) {
            reader_.Reset();
            posts_.Post([this, generation, message = JFLFile::ExplainedError(e)] {
                if (generation != generation_) return;
                rows_.Clear();
                selected_.clear();
                ShowHistoryItems(THistoryItems{});
                lastStatus_ = "Not read";
                view_.RowsChanged({}, -1);
                ShowStatus();
                Failed(message);
            });
        }
    });
}

void TArchiveWindow::Activated() {
    if (path_.empty() || commands_.Busy()) return;
    const std::uint64_t generation = generation_;
    worker_.Queue([this, generation] {
        // The disk is asked on the worker, and only if no newer load has begun.
        if (generation != workerGeneration_ || !reader_.ChangedOnDisk()) return;
        posts_.Post([this, generation] {
            // Tested again because a command or another load may have started while the disk was
            // being asked.
            if (generation == generation_ && !commands_.Busy()) Load(SelectedKeys(), true);
        });
    });
}

void TArchiveWindow::SetNames(const std::string& encoding) {
    namesChoice_ = encoding;
    // The rows are relabelled without reading the file again. The preview is read with the shown
    // names too, so it is forgotten and requested anew.
    rows_.ShowNames(ShownNames());
    view_.SetNamesChoice(encoding);
    ShowSelection();
    preview_.Forget();
    RequestPreview(false);
}

void TArchiveWindow::SetFilter(const std::string& pattern) {
    rows_.SetFilter(pattern);
    // What the filter hides is no longer chosen: a command never acts on rows out of sight.
    std::erase_if(selected_, [this](std::int32_t e) { return rows_.PositionOf(e) < 0; });
    // A hidden current entry gives way to the first one still selected. With 3, 7 and 9 selected
    // and 7 current, a filter that hides 7 leaves 3 and 9, and 3 becomes current.
    if (rows_.PositionOf(current_) < 0) current_ = selected_.empty() ? -1 : selected_.front();
    ShowSelection();
    RequestPreview(false);
}

void TArchiveWindow::ClearFilter() {
    view_.SetFilterText("");
    SetFilter("");
}

void TArchiveWindow::SortBy(TColumn column) {
    rows_.SortBy(column);
    ShowSelection();
}

void TArchiveWindow::ShowSelection() {
    std::vector<std::int32_t> rows;
    rows.reserve(selected_.size());
    for (const std::int32_t e : selected_)
        if (const std::int32_t at = rows_.PositionOf(e); at >= 0) rows.push_back(at);
    // Entries need not stand in table order: entries 2 and 5 at rows 8 and 1 are passed on as 1,
    // 8.
    std::sort(rows.begin(), rows.end());
    view_.RowsChanged(rows, rows_.PositionOf(current_));
    ShowStatus();
}

// Rows outside the shown range are skipped, and a current row outside it becomes -1. The view is
// not told of the rows again, since the choice came from there.
void TArchiveWindow::SelectionChanged(const std::vector<std::int32_t>& rows, std::int32_t current) {
    selected_.clear();
    selected_.reserve(rows.size());
    for (const std::int32_t at : rows)
        if (at >= 0 && at < rows_.ShownCount()) selected_.push_back(rows_.Shown(at).Index);
    current_ = current >= 0 && current < rows_.ShownCount() ? rows_.Shown(current).Index : -1;
    ShowStatus();
    RequestPreview(false);
}

std::int32_t TArchiveWindow::FindTyped(const std::string& typed, std::int32_t after) const {
    return rows_.FindByPrefix(typed, after);
}

TTableColumn TArchiveWindow::Column(int column) const {
    const auto c = static_cast<TColumn>(column);
    switch (c) {
        case TColumn::Index:
            return {ColumnTitle(c), true, 7};
        case TColumn::Name:
            return {ColumnTitle(c), false, 24};
        case TColumn::State:
            return {ColumnTitle(c), false, 24};
        default:  // Length, Stored, Offset: room for the numbers of a large archive
            return {ColumnTitle(c), true, 10};
    }
}

std::string TArchiveWindow::Cell(std::int32_t at, int column) const {
    return rows_.Cell(at, static_cast<TColumn>(column));
}

std::string TArchiveWindow::Tip(std::int32_t at) const {
    // Findings are filed by entry number, as the check reports them, so the row position is
    // translated first; it must be that of a shown row.
    return rows_.FindingsOf(rows_.Shown(at).Index);
}

}  // namespace kelvorn_ui
