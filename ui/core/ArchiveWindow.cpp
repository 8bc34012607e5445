// The archive window itself: made and ended, the names and keys its parts share, the status
// bar, and the command runner that every extraction and edit goes through.
#include "ArchiveWindow.h"

#include <algorithm>

#include "ArchiveWindowParts.h"
#include "WindowLogic.h"
#include "jfl/NameText.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;

TArchiveWindow::TArchiveWindow(TArchiveView& view, const JFLFile::TJFLOptions* options)
    : view_(view), options_(options), posts_([this] { view_.WakeUp(); }) {
    // Done on the worker, so the window does not wait for the disk before it shows.
    worker_.Queue([] { TTemporaryRoot::RemoveLeftovers(); });
    view_.SetCaption("Kelvorn");
    ShowStatus();
}

TArchiveWindow::~TArchiveWindow() {
    sound_.Stop();
    worker_.StopAll();
    // The reader and the temporary folder belong to the worker's thread, so they are released
    // there. Waiting matters because the job uses this object, whose members go once the
    // destructor's body ends.
    worker_.RunAndWait([this] {
        reader_.Reset();
        temporary_.reset();
    });
}

void TArchiveWindow::WaitIdle() {
    // Until a round of the worker's work and what it posted starts nothing more.
    for (;;) {
        worker_.Drain();
        // Something posted may queue new work, so a round in which anything ran is followed by
        // another. The flags cover a check, command or tick still under way when nothing happens
        // to be posted.
        if (posts_.RunPosted() == 0 && !checking_ && !commands_.Busy() && !ticking_) return;
    }
}

JFLFile::TJFLNames TArchiveWindow::ShownNames() const {
    return JFLFile::TJFLNames(namesChoice_);
}

JFLFile::TJFLNames TArchiveWindow::WorkingNames() const {
    // Differs from ShownNames only when no encoding was chosen: the system's text encoding is then
    // used.
    return namesChoice_.empty() ? JFLFile::SystemTextNames() : JFLFile::TJFLNames(namesChoice_);
}

std::vector<TMemberKey> TArchiveWindow::SelectedKeys() const {
    // Sorted in a copy, so the keys come in table order whatever order the view reported: entries
    // 7, 2 give the keys of 2, then 7. Keys, unlike entry numbers, still find their members after
    // the table is read again.
    std::vector<std::int32_t> entries = selected_;
    std::sort(entries.begin(), entries.end());
    std::vector<TMemberKey> keys;
    for (const std::int32_t e : entries) keys.push_back(rows_.Entry(e).Key());
    return keys;
}

std::vector<TMemberKey> TArchiveWindow::AllKeys() const {
    std::vector<TMemberKey> keys;
    // Goes over the entries rather than the rows shown, so members hidden by the filter are
    // included.
    for (std::int32_t e = 0; e < rows_.EntryCount(); ++e) keys.push_back(rows_.Entry(e).Key());
    return keys;
}

void TArchiveWindow::ShowStatus() {
    std::vector<std::string> parts;
    if (path_.empty()) {
        parts.push_back("No archive open");
    } else {
        // The total leaves out lengths not yet known, which is why it is marked "so far" during a
        // check.
        parts.push_back(Concat(Plural(rows_.EntryCount(), "entry", "entries"), ", ",
                               Plural(rows_.TotalLength(), "byte", "bytes"),
                               checking_ ? " so far" : ""));
        if (rows_.ShownCount() != rows_.EntryCount())
            parts.push_back(Concat(rows_.ShownCount(), " shown"));
        if (!selected_.empty()) {
            // Members with an unknown length, held as -1, count as 0 here instead of lowering the
            // sum.
            std::int64_t length = 0;
            for (const std::int32_t e : selected_)
                length += std::max<std::int64_t>(0, rows_.Entry(e).Length);
            parts.push_back(
                Concat(selected_.size(), " selected, ", Plural(length, "byte", "bytes")));
        }
        // Damaged members count once each, however many findings they have; damage to the archive
        // as a whole is added.
        const std::int32_t damaged = rows_.DamagedCount() + archiveFindings_;
        // The test for entries prevents a division by zero. The count is widened before it is
        // multiplied by 100, which would overflow 32 bits above about 21 million entries; 50
        // checked of 200 gives 25%. The verdict on damage waits until the check is over, and is
        // left out for an archive that was not read.
        if (checking_ && rows_.EntryCount() > 0)
            parts.push_back(Concat(
                "Checking ", static_cast<std::int64_t>(checked_) * 100 / rows_.EntryCount(), "%"));
        else if (!checking_ && lastStatus_ != "Not read")
            parts.push_back(damaged == 0 ? std::string("No damage found")
                                         : Concat(damaged, damaged == 1 ? " damage finding"
                                                                        : " damage findings"));
    }
    // A running command's text takes the place of what the last one left.
    if (commands_.Busy())
        parts.push_back(commands_.RunningText());
    else if (!lastStatus_.empty())
        parts.push_back(lastStatus_);
    const JFLFile::TJFLOptions& o =
        JFLFile::OptionsOf({nullptr, nullptr, nullptr, options_, nullptr});
    parts.push_back(!o.RLECompression()       ? "Compression: off"
                    : o.CompressOnlyBitmaps() ? "Compression: RLE, bitmaps only"
                                              : "Compression: RLE");
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : "  |  ") + p;
    view_.SetStatus(text);
}

void TArchiveWindow::Failed(const std::string& message) {
    // The box's answer decides whether the whole program ends or the window carries on.
    if (view_.ShowErrorBox(ErrorBoxText(message))) view_.EndProgram();
}

void TArchiveWindow::RunCommand(const std::string& verb, std::int32_t total, TJob job) {
    // A second command is dropped, not queued, so callers need no check of their own to keep to
    // one at a time.
    if (commands_.Busy() || path_.empty()) return;
    // The options are read here, on the window's thread, and the job gets an object of its own
    // instead of reading the window's options from the worker.
    const std::shared_ptr<const JFLFile::TJFLOptions> options = std::make_shared<TFixedOptions>(
        JFLFile::OptionsOf({nullptr, nullptr, nullptr, options_, nullptr}));
    // Kept by value to be compared on the worker later: if another table has been taken up by
    // then, the reader no longer stands for the one this command began with, and its change on
    // disk is not asked about.
    const std::uint64_t generation = generation_;
    // Shared by the callbacks, which run after this function has returned: the worker's side fills
    // in both values and the last callback reads them.
    auto result = std::make_shared<TCommandResult>();
    auto changed = std::make_shared<bool>(false);
    commands_.Run(
        verb, total, options,
        [job = std::move(job), result](const JFLFile::TJFLSinks& sinks) {
            *result = job(sinks);
            // If the job throws, the result keeps its defaults: no reload, no selection and no
            // refusal.
            return result->Status;
        },
        // A table that another program changed meanwhile is read again whatever happened. A
        // failed edit left the file as it was (and one held by another program could not be
        // read again now): the table stands.
        [this, generation, changed] {
            *changed = generation == workerGeneration_ && reader_.ChangedOnDisk();
        },
        [this, result, changed](const TCommandOutcome& outcome) {
            // Set before the table is loaded or the bar drawn, since ShowStatus takes its text
            // from here.
            lastStatus_ = outcome.Status;
            // A change its history could not record was still made: the bar says so.
            for (const std::string& w : outcome.Warnings) lastStatus_ += "  |  " + w;
            // Members named by the job are selected after the reload; otherwise the present
            // selection is turned into keys while the old rows still exist.
            if (result->Reload || *changed)  // a job that did not end well left no result
                Load(result->Select.empty() ? SelectedKeys() : result->Select, true);
            else
                ShowStatus();
            // The boxes come after the table and bar have been dealt with, so the outcome is
            // already in place behind them.
            if (!outcome.Error.empty()) Failed(outcome.Error);
            if (!result->Refusal.empty()) view_.ShowRefusal(result->Refusal);
        });
}

void TArchiveWindow::Cancel() {
    // One call stops one thing: while a command runs, a sound keeps playing and needs another call
    // once the command is over.
    if (!commands_.Busy()) return sound_.Stop();
    commands_.Cancel();
}

void TArchiveWindow::Run(TMenuCommand command) {
    switch (command) {
        case TMenuCommand::OpenArchive:
            return OpenPicked();
        case TMenuCommand::ExtractSelected:
            return ExtractSelected();
        case TMenuCommand::ExtractAll:
            return ExtractAll();
        case TMenuCommand::CheckArchive:
            return Check();
        case TMenuCommand::CloseWindow:
            return CloseWindow();
        case TMenuCommand::AddFiles:
            return AddPicked();
        case TMenuCommand::ReplaceSelected:
            return ReplaceSelectedPicked();
        case TMenuCommand::RenameMember:
            // Checked here because the view opens its name editor at once, with no step of this
            // class in between that could refuse.
            if (!path_.empty() && !commands_.Busy()) view_.StartRename();
            return;
        case TMenuCommand::DeleteMembers:
            return DeleteSelected();
        case TMenuCommand::UndoChange:
            return Undo();
        case TMenuCommand::RedoChange:
            return Redo();
        case TMenuCommand::ShowHistory:
            return ShowHistory();
        case TMenuCommand::OpenWithProgram:
            return OpenSelectedInProgram();
        case TMenuCommand::ShowOptions:
            return view_.ShowOptions();
        case TMenuCommand::AboutKelvorn:
            return view_.ShowAbout(AboutText());
        case TMenuCommand::FocusFilter:
            return view_.FocusFilter();
        case TMenuCommand::SelectAll:
            return view_.SelectAllRows();
        case TMenuCommand::PlayOrStop:
            return PlayOrStop();
        // These do nothing in this window. They are listed without a default, so a compiler that
        // warns of unhandled enum values points here when a command is added.
        case TMenuCommand::Separator:
        case TMenuCommand::NamesChoices:
        case TMenuCommand::OpenFolder:
        case TMenuCommand::OpenMemberArchive:
        case TMenuCommand::FindInMembers:
        case TMenuCommand::DuplicatesOnly:
            return;
    }
}

void TArchiveWindow::OpenPicked() {
    std::string path;
    // Busy is tested first, so the picker does not appear while a command runs; the path is used
    // only if the user chose one.
    if (!commands_.Busy() && view_.PickArchive(path)) Open(path);
}

void TArchiveWindow::CloseWindow() {
    // The sound and the worker's jobs are stopped before the view is told to close. The destructor
    // makes the same two stops, which covers a window that ends another way.
    sound_.Stop();
    worker_.StopAll();
    view_.CloseWindow();
}

}  // namespace kelvorn_ui
