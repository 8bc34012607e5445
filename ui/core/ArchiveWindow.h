// What the archive window does, written once for every toolkit: open an archive and show its
// table at once, check every member in the background, filter and sort, preview, extract,
// drag members out, and edit the archive (add, replace, rename, delete, and edit a member in
// its own program). The window reads the archive only while it has something to read (the file
// is not held while the window sits idle), notices when the file changed on disk and reads it
// again, keeping the selection by name. Every change it makes is recorded in the archive's
// history, shared with kelvorn-cli: Edit > Undo and Redo step through it, whoever made the
// change. Every file operation runs on the window's worker
// thread (ArchiveWorker.h); the window's thread only shows. A command's failure is caught on
// the worker and shown in the error box, as the main window's handler boundary shows its own.
//
// One class, its parts in files of their own: ArchiveWindow.cpp (the window, its status bar,
// its menu commands and the command runner), ArchiveWindowTable.cpp (reading the table, filter,
// sort and selection), ArchiveWindowCheck.cpp (the background check), ArchiveWindowPreview.cpp,
// ArchiveWindowExtract.cpp (extraction and drags out), ArchiveWindowEdits.cpp and
// ArchiveWindowOpenWith.cpp (a member edited in its own program), ArchiveWindowHistory.cpp
// (undo, redo and the history dialog). What it shares with the folder
// window is in pieces of their own: the worker (ArchiveWorker.h), the command runner
// (CommandRunner.h), the preview's reading (PreviewReading.h) and its sound (PreviewSound.h),
// members by key and their extraction (MemberKeys.h), drags out (DragOut.h) and the background
// check (BackgroundCheck.h). A toolkit's window is a thin view over it (ArchiveView.h), its table
// drawn through MemberTable.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveMenus.h"
#include "ArchiveRows.h"
#include "ArchiveView.h"
#include "ArchiveWorker.h"
#include "CommandRunner.h"
#include "DragOut.h"
#include "HistoryListing.h"
#include "MemberPreview.h"
#include "MemberTable.h"
#include "PreviewReading.h"
#include "PreviewSound.h"
#include "TemporaryRoot.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"
#include "jfl/System.h"

namespace kelvorn_ui {

class TArchiveWindow final : public TMemberTable, public TMenuTarget {
  public:
    // `options`: the options state whose compression choices edits use (read on the window's
    // thread when an edit starts); null: the start values.
    TArchiveWindow(TArchiveView& view, const JFLFile::TJFLOptions* options);
    ~TArchiveWindow() override;
    TArchiveWindow(const TArchiveWindow&) = delete;
    TArchiveWindow& operator=(const TArchiveWindow&) = delete;

    // ---- What the view draws ----
    const TArchiveRows& Rows() const { return rows_; }
    const std::string& ArchivePath() const { return path_; }
    const std::string& NamesChoice() const { return namesChoice_; }
    bool Busy() const { return commands_.Busy(); }

    // ---- The window's thread ----
    // Runs what the worker posted (the view calls it when woken).
    void RunPosted() { posts_.RunPosted(); }
    // Waits until the worker has nothing left to do and what it posted has run: the table read,
    // checked and previewed, a command done (for tests and the benchmark's driver).
    void WaitIdle();

    // A menu item or its key (ArchiveMenus.h): what both views call for every command.
    void Run(TMenuCommand command) override;

    // Archive > Open: `path` in this window (the selection, filter and sort start afresh), the
    // members `select` names selected once it is read (the first of them current).
    void Open(const std::string& path, std::vector<TMemberKey> select = {});
    void OpenPicked();   // Ctrl+O: the archive picker, then Open
    void CloseWindow();  // Ctrl+W
    // The window closes, however it was closed (its frame's close button too): a sound playing
    // stops.
    void Closing();
    // The window was activated: when the file changed on disk, it is read again.
    void Activated();
    // View > Names.
    void SetNames(const std::string& encoding) override;

    void SetFilter(const std::string& pattern);
    void ClearFilter();  // Escape in the filter field
    void SortBy(TColumn column);
    // The rows the view has selected now, and its current row (positions as shown).
    void SelectionChanged(const std::vector<std::int32_t>& rows, std::int32_t current) override;
    // Type-ahead: the next row after `after` whose name starts with `typed`; -1 when none.
    std::int32_t FindTyped(const std::string& typed, std::int32_t after) const override;

    // ---- The table, as the view's table control reads it (MemberTable.h) ----
    int ColumnCount() const override { return kColumnCount; }
    TTableColumn Column(int column) const override;
    int NameColumn() const override { return static_cast<int>(TColumn::Name); }
    std::int32_t ShownCount() const override { return rows_.ShownCount(); }
    std::string Cell(std::int32_t at, int column) const override;
    std::string Tip(std::int32_t at) const override;
    int SortedColumn() const override { return static_cast<int>(rows_.SortColumn()); }
    bool SortedDescending() const override { return rows_.Descending(); }
    void SortByColumn(int column) override { SortBy(static_cast<TColumn>(column)); }
    bool Editable() const override { return true; }

    void PreviewAnyway();    // the preview pane's button for a member over the limit
    void ExtractSelected();  // Ctrl+E
    void ExtractAll();
    void Check();  // F9: the deep check again, now
    // Escape while a command runs, or while a sound plays (Busy, Playing): stops it.
    void Cancel();

    // ---- Sound ----
    // Space, and the preview pane's Play/Stop button: stops the sound playing, else plays the
    // selected member's sound (at once when its preview is shown, else once it is).
    void PlayOrStop();
    bool Playing() const { return sound_.Playing(); }
    // The view's sound timer, while TPlayback::Playing: the play line follows what is heard,
    // and the sound's end is told.
    void SoundTick();

    // ---- Drag out ----
    // Starts a drag of the selected members; 0 when nothing is selected.
    std::uint64_t BeginDrag() override;
    // The drop asks for the files: writes the drag's members into a folder of its own and
    // returns their paths (waiting for the worker). The same paths again for a second ask.
    // Empty when they could not be written (the error box follows once the drag is over).
    std::vector<std::string> DragFiles(std::uint64_t drag) override;

    // ---- Editing ----
    // Files (and folders: their files, as update takes them) dropped on the table or chosen
    // with Edit > Add files: added at the end, asking once what to do with names already held.
    void AddFiles(const std::vector<std::string>& paths);
    void AddPicked();  // Insert
    // A single file dropped on row `at`: replaces that member; several, or below the rows
    // (-1): added.
    void DropFiles(const std::vector<std::string>& paths, std::int32_t at) override;
    void ReplaceSelectedPicked();  // Ctrl+R
    void ReplaceSelected(const std::string& file);
    // F2's edit written: the member at row `at` gets the name typed (read by the name rule,
    // NameText.h). Returns "" when the edit starts (or there is nothing to change), else why
    // the name is refused: nothing is done, and the refusal box follows (TArchiveView::
    // ShowRefusal) once the view's editor is gone.
    std::string Rename(std::int32_t at, const std::string& typed) override;
    void DeleteSelected();  // Del, after the question
    // Edit > Open with default program: the member written to a folder of its own and opened;
    // its changes are offered back (Tick).
    void OpenSelectedInProgram();
    // The view's timer (about twice a second): looks at the files opened in other programs.
    void Tick();

    // ---- The history (jfl/History.h) ----
    // Ctrl+Z: the version before the newest change not yet undone put back; Ctrl+Y: the change
    // the last undo took back made again. The table is read again afterwards, the selection
    // kept by name; a refusal (another program changed the archive, a damaged history) in the
    // refusal box.
    void Undo();
    void Redo();
    // Edit > History...: the recorded changes in the history dialog.
    void ShowHistory();
    // What the Undo and Redo items say now.
    const THistoryItems& HistoryItemsShown() const { return historyItems_; }

  private:
    struct TOpened {  // a member being edited in another program
        TMemberKey Key;
        std::string Name;  // as shown
        std::string Path;
        JFLFile::platform::TFileStamp Stamp;
        bool Asking = false;
    };
    // What a command leaves: the status bar's text, and whether the table is read again (after
    // an edit, or when the file had changed), selecting `Select` (else the selection as it is).
    struct TCommandResult {
        std::string Status;
        bool Reload = false;
        std::vector<TMemberKey> Select;
        std::string Refusal;  // for the refusal box: the command was refused, nothing done
    };
    using TJob = std::function<TCommandResult(const JFLFile::TJFLSinks&)>;

    JFLFile::TJFLNames ShownNames() const;
    JFLFile::TJFLNames WorkingNames() const;
    std::vector<TMemberKey> SelectedKeys() const;
    std::vector<TMemberKey> AllKeys() const;
    void Load(std::vector<TMemberKey> select, bool keepView);
    void StartCheck(std::uint64_t generation);
    void CheckNext(std::uint64_t generation, std::shared_ptr<struct TCheckState> state);
    void RequestPreview(bool anyway);
    // What every preview shown goes through: the pane, and the sound it holds.
    void ShowPreview(const TPreview& preview) { sound_.Show(preview, preview.Entry); }
    void ShowStatus();
    void ShowSelection();
    // Runs a command on the worker, one at a time, cancellable with Escape: `job` opens the
    // archive afresh and acts on the members by key, so it never acts on a table gone stale.
    // `total`: how many steps the status bar counts (0: the job's bar says).
    void RunCommand(const std::string& verb, std::int32_t total, TJob job);
    // An edit of the archive (EditJFLArchive), planned by `plan` against the table as it is
    // now; afterwards the table is read again, the members the edit wrote selected.
    // `command` names the change in the archive's history ("delete").
    void Edit(const std::string& verb, const std::string& command,
              std::function<void(JFLFile::TJFLEdit&)> plan);
    void StepHistory(bool undo);
    // The Undo and Redo items as `items` say (told to the view when they change).
    void ShowHistoryItems(const THistoryItems& items);
    // Rename without its box: why the name typed is refused, or "" once the edit started.
    std::string RenameRefusal(std::int32_t at, const std::string& typed);
    void Extract(std::vector<TMemberKey> keys);
    void Failed(const std::string& message);

    TArchiveView& view_;
    const JFLFile::TJFLOptions* options_;
    TPostQueue posts_;
    TArchiveRows rows_;
    std::string path_;
    std::string namesChoice_;
    std::uint64_t generation_ = 0;  // of the table shown; work for an older one is dropped
    bool checking_ = false;
    std::int32_t checked_ = 0;
    std::int32_t archiveFindings_ = 0;    // damage about the archive as a whole
    std::vector<std::int32_t> selected_;  // entries
    std::int32_t current_ = -1;           // entry
    TPreviewTurn preview_;                // by entry
    TPreviewSound sound_{view_};          // by entry
    TCommandRunner commands_{worker_, posts_, [this] { ShowStatus(); }};  // worker_ made below
    std::string lastStatus_;  // what the last command left
    TDragOut drags_;
    std::vector<TOpened> opened_;
    bool ticking_ = false;
    THistoryItems historyItems_;  // as the view shows them

    // Shared with the worker: which table its jobs are for.
    std::atomic<std::uint64_t> workerGeneration_{0};

    // Worker-thread state: used only by the worker's jobs.
    JFLFile::TJFLArchive reader_;
    std::unique_ptr<TTemporaryRoot> temporary_ = std::make_unique<TTemporaryRoot>();

    TArchiveWorker worker_;  // last: its jobs use everything above, and it stops first
};

}  // namespace kelvorn_ui
