// The folder window itself: made and ended, its status bar, its menu commands and Escape, and
// its table's columns as the view's table control reads them.
#include "FolderWindow.h"

#include "WindowLogic.h"
#include "WindowPaths.h"
#include "jfl/NameText.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;

TFolderWindow::TFolderWindow(TFolderView& view) : view_(view), posts_([this] { view_.WakeUp(); }) {
    // Queued on the worker, so the window is not held up while leftovers are removed.
    worker_.Queue([] { TTemporaryRoot::RemoveLeftovers(); });
    view_.SetCaption("Kelvorn");
    ShowStatus();
}

// The worker itself lets go of the readers and then of the temporary root, once StopAll has ended
// its other work. The wait matters because the lambda uses members of this object, which must
// outlive it.
TFolderWindow::~TFolderWindow() {
    sound_.Stop();
    worker_.StopAll();
    worker_.RunAndWait([this] {
        checkReader_.Reset();
        previewReader_.Reset();
        temporary_.reset();
    });
}

void TFolderWindow::WaitIdle() {
    // Until a round of the worker's work and what it posted starts nothing more.
    for (;;) {
        // The worker is drained before its posts are run, since a post may queue new work. All
        // five conditions must hold in the same round; a flag left set with nothing pending to
        // clear it would keep this looping.
        worker_.Drain();
        if (posts_.RunPosted() == 0 && !reading_ && !comparing_ && !checking_ && !commands_.Busy())
            return;
    }
}

JFLFile::TJFLNames TFolderWindow::ShownNames() const {
    return JFLFile::TJFLNames(namesChoice_);
}

// Differs from ShownNames only when no encoding was chosen: names are then read as the system's
// text instead of with an empty choice.
JFLFile::TJFLNames TFolderWindow::WorkingNames() const {
    return namesChoice_.empty() ? JFLFile::SystemTextNames() : JFLFile::TJFLNames(namesChoice_);
}

void TFolderWindow::ShowStatus() {
    std::vector<std::string> parts;
    if (folder_.empty()) {
        parts.push_back("No folder open");
    } else if (reading_) {
        parts.push_back("Reading the archives...");
    } else {
        std::int32_t readable = 0;
        for (const TArchiveInfo& a : archives_) readable += a.Readable ? 1 : 0;
        // Archives that could not be read are counted apart: with 4 archives of which 1 failed,
        // the bar starts "3 archives" and ends that part with ", 1 not read".
        const auto unreadable = static_cast<std::int32_t>(archives_.size()) - readable;
        parts.push_back(Concat(Plural(readable, "archive", "archives"), ", ",
                               Plural(entries_, "member", "members"),
                               unreadable > 0 ? Concat(", ", unreadable, " not read") : ""));
        if (rows_.ShownCount() != rows_.RowCount())
            parts.push_back(Concat(rows_.ShownCount(), " shown"));
        if (!selected_.empty()) {
            // A length is -1 until the check reaches the row, so it counts as 0 here: 100, -1 and
            // 50 give 150, not 149. The sum can grow while a check runs.
            std::int64_t length = 0;
            for (const std::int32_t r : selected_)
                length += std::max<std::int64_t>(0, rows_.Row(r).Length);
            parts.push_back(
                Concat(selected_.size(), " selected, ", Plural(length, "byte", "bytes")));
        }
        if (comparing_) parts.push_back("Comparing copies");
        // The division rounds down, so 999 of 1000 shows 99%. With no entries it is skipped, and
        // the second test of checking_ keeps a running check from being reported as "No damage
        // found".
        if (checking_ && entries_ > 0)
            parts.push_back(Concat("Checking ", checked_ * 100 / entries_, "%"));
        else if (!checking_ && lastStatus_ != "Not read")
            parts.push_back(damaged_ == 0 ? std::string("No damage found")
                                          : Concat(damaged_, damaged_ == 1 ? " damage finding"
                                                                           : " damage findings"));
    }
    // Outside the branches above, so a command's progress or last result shows even with no folder
    // open. Running text takes the place of the last result.
    if (commands_.Busy())
        parts.push_back(commands_.RunningText());
    else if (!lastStatus_.empty())
        parts.push_back(lastStatus_);
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : "  |  ") + p;
    view_.SetStatus(text);
}

void TFolderWindow::Failed(const std::string& message) {
    if (view_.ShowErrorBox(ErrorBoxText(message))) view_.EndProgram();
}

void TFolderWindow::Run(TMenuCommand command) {
    switch (command) {
        case TMenuCommand::OpenFolder:
            return OpenPicked();
        case TMenuCommand::OpenMemberArchive:
            return OpenCurrentArchive();
        case TMenuCommand::ExtractSelected:
            return ExtractSelected();
        case TMenuCommand::ExtractAll:
            return ExtractAll();
        case TMenuCommand::FindInMembers:
            return FindPicked();
        case TMenuCommand::CheckArchive:
            return Check();
        case TMenuCommand::CloseWindow:
            return CloseWindow();
        case TMenuCommand::DuplicatesOnly:
            // Reverses what the rows hold, so the menu's tick is never read back.
            return SetDuplicatesOnly(!rows_.DuplicatesOnly());
        case TMenuCommand::AboutKelvorn:
            return view_.ShowAbout(AboutText());
        case TMenuCommand::FocusFilter:
            return view_.FocusFilter();
        case TMenuCommand::SelectAll:
            return view_.SelectAllRows();
        case TMenuCommand::PlayOrStop:
            return PlayOrStop();
        default:  // the archive window's
            return;
    }
}

void TFolderWindow::OpenPicked() {
    std::string path;
    // Busy is tested first, so the picker does not even open while a command runs.
    if (!commands_.Busy() && view_.PickGameFolder(path)) Open(path);
}

void TFolderWindow::CloseWindow() {
    sound_.Stop();
    worker_.StopAll();
    view_.CloseWindow();
}

// Each press undoes one thing, the most pressing first. With a filter typed and a find narrowing
// the table, the first press in the filter field clears the filter and the second shows every row
// again. Outside that field the filter stays.
void TFolderWindow::Escape(bool inFilter) {
    if (commands_.Busy()) {
        commands_.Cancel();
    } else if (sound_.Playing()) {
        sound_.Stop();
    } else if (inFilter && !rows_.Filter().empty()) {
        // The view's field and the rows' filter are separate, so both are emptied.
        view_.SetFilterText("");
        SetFilter("");
    } else if (rows_.Narrowed()) {
        rows_.ClearHits();
        lastStatus_.clear();
        ShowSelection();
    }
}

// ---- The table's columns ----

int TFolderWindow::ColumnCount() const {
    // First hit only while a find narrows the table.
    return rows_.Narrowed() ? kFolderColumnCount + 1 : kFolderColumnCount;
}

// The view's column numbers are TFolderColumn's values. FirstHit must stay last, at 8, because
// ColumnCount reveals it by adding one to the columns always shown.
TTableColumn TFolderWindow::Column(int column) const {
    const auto c = static_cast<TFolderColumn>(column);
    switch (c) {
        case TFolderColumn::Archive:
            return {FolderColumnTitle(c), false, 16};
        case TFolderColumn::Index:
            return {FolderColumnTitle(c), true, 6};
        case TFolderColumn::Name:
            return {FolderColumnTitle(c), false, 20};
        case TFolderColumn::State:
            return {FolderColumnTitle(c), false, 12};
        case TFolderColumn::Copies:
            return {FolderColumnTitle(c), false, 10};
        default:  // Length, Stored, Offset, First hit
            return {FolderColumnTitle(c), true, 8};
    }
}

std::string TFolderWindow::Cell(std::int32_t at, int column) const {
    return rows_.Cell(at, static_cast<TFolderColumn>(column));
}

std::string TFolderWindow::Tip(std::int32_t at) const {
    // `at` is a position in the table, while StateOf takes a row number, and the two differ once
    // the table is sorted or filtered.
    return rows_.StateOf(rows_.ShownRow(at));
}

}  // namespace kelvorn_ui
