// What the archive window does, written once for every toolkit: open an archive and show its
// table at once, check every member in the background, filter and sort, preview, extract,
// drag members out, and edit the archive (add, replace, rename, delete, and edit a member in
// its own program). The window reads the archive only while it has something to read (the file
// is not held while the window sits idle), notices when the file changed on disk and reads it
// again, keeping the selection by name. Every file operation runs on the window's worker
// thread (ArchiveWorker.h); the window's thread only shows.
//
// A toolkit's window is a thin view (TArchiveView): it draws the table from Rows() on demand,
// forwards menu items, keys, clicks and drops to the handlers here, and does what they tell it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveRows.h"
#include "ArchiveWorker.h"
#include "MemberPreview.h"
#include "TemporaryRoot.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/JFLArchive.h"
#include "jfl/Reporting.h"

namespace kelvorn_ui {

// The answers of the window's questions.
enum class TAnswer { Yes, No, Cancel, ReplaceThem, AddOnlyNew };

// What an archive window's toolkit does for it.
class TArchiveView {
  public:
    virtual ~TArchiveView() = default;
    // From any thread: have the toolkit call TArchiveWindow::RunPosted on the window's thread.
    virtual void WakeUp() = 0;

    virtual void SetCaption(const std::string& text) = 0;
    // The rows shown changed (their number, order or content): draw them again from Rows(),
    // with the given rows selected and `current` the current one (-1: none).
    virtual void RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) = 0;
    // Cells of the rows shown changed in place (the background check): draw the visible ones.
    virtual void CellsChanged() = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void ShowPreview(const TPreview& preview) = 0;
    // The View > Names item now chosen ("" for as stored).
    virtual void SetNamesChoice(const std::string& encoding) = 0;
    virtual void SetFilterText(const std::string& text) = 0;

    // The system's pickers: a folder to extract into, an archive to open, files to add, a file
    // to replace a member with. Paths as UTF-8 text (engine bytes on systems whose paths are
    // bytes). True when the user chose.
    virtual bool PickFolder(std::string& path) = 0;
    virtual bool PickArchive(std::string& path) = 0;
    virtual bool PickFiles(std::vector<std::string>& paths) = 0;
    virtual bool PickFile(std::string& path) = 0;
    // The error box of the main window's kind (the program's title, an error icon, `text`, OK
    // and Abort); true when the user chose Abort.
    virtual bool ShowErrorBox(const std::string& text) = 0;
    // A question with the given answers (the first the default button).
    virtual TAnswer Ask(const std::string& text, const std::vector<TAnswer>& answers) = 0;
    // Opens the file with the program the system associates with its kind; false when none.
    virtual bool OpenWithSystem(const std::string& path) = 0;
    virtual void CloseWindow() = 0;
    // Ends the program at once, with exit code 1 (Abort in the error box).
    virtual void EndProgram() = 0;
};

// The encodings View > Names offers: "" (as stored) first, then each one this system converts.
std::vector<std::string> NameEncodingChoices();
// "As stored" for "", else the encoding itself: the menu item's text.
std::string NamesChoiceLabel(const std::string& encoding);

// The program's arguments for the window: "[--names ENC] [ARCHIVE]". Error: what is wrong
// with them (a usage message), "" when they are fine.
struct TWindowArguments {
    std::optional<std::string> Archive;
    std::string Names;
    std::string Error;
};
TWindowArguments ParseWindowArguments(const std::vector<std::string>& args);

class TArchiveWindow {
  public:
    // `options`: the options state whose compression choices edits use (read on the window's
    // thread when an edit starts); null: the start values.
    TArchiveWindow(TArchiveView& view, const JFLFile::TJFLOptions* options);
    ~TArchiveWindow();
    TArchiveWindow(const TArchiveWindow&) = delete;
    TArchiveWindow& operator=(const TArchiveWindow&) = delete;

    // ---- What the view draws ----
    const TArchiveRows& Rows() const { return rows_; }
    const std::string& ArchivePath() const { return path_; }
    const std::string& NamesChoice() const { return namesChoice_; }
    bool Busy() const { return command_.has_value(); }

    // ---- The window's thread ----
    // Runs what the worker posted (the view calls it when woken).
    void RunPosted() { posts_.RunPosted(); }
    // Waits until the worker has nothing left to do and what it posted has run: the table read,
    // checked and previewed, a command done (for tests and the benchmark's driver).
    void WaitIdle();

    // Archive > Open: `path` in this window (the selection, filter and sort start afresh).
    void Open(const std::string& path);
    void OpenPicked();   // Ctrl+O: the archive picker, then Open
    void CloseWindow();  // Ctrl+W
    // The window was activated: when the file changed on disk, it is read again.
    void Activated();
    // View > Names.
    void SetNames(const std::string& encoding);

    void SetFilter(const std::string& pattern);
    void ClearFilter();  // Escape in the filter field
    void SortBy(TColumn column);
    // The rows the view has selected now, and its current row (positions as shown).
    void SelectionChanged(const std::vector<std::int32_t>& rows, std::int32_t current);
    // Type-ahead: the next row after `after` whose name starts with `typed`; -1 when none.
    std::int32_t FindTyped(const std::string& typed, std::int32_t after) const;

    void PreviewAnyway();    // the preview pane's button for a member over the limit
    void ExtractSelected();  // Ctrl+E
    void ExtractAll();
    void Check();   // F9: the deep check again, now
    void Cancel();  // Escape while a command runs

    // ---- Drag out ----
    // Starts a drag of the selected members; 0 when nothing is selected.
    std::uint64_t BeginDrag();
    // The drop asks for the files: writes the drag's members into a folder of its own and
    // returns their paths (waiting for the worker). The same paths again for a second ask.
    // Empty when they could not be written (the error box follows once the drag is over).
    std::vector<std::string> DragFiles(std::uint64_t drag);

    // ---- Editing ----
    // Files (and folders: their files, as update takes them) dropped on the table or chosen
    // with Edit > Add files: added at the end, asking once what to do with names already held.
    void AddFiles(const std::vector<std::string>& paths);
    void AddPicked();  // Insert
    // A single file dropped on row `at`: replaces that member.
    void DropFiles(const std::vector<std::string>& paths, std::int32_t at);
    void ReplaceSelectedPicked();  // Ctrl+R
    void ReplaceSelected(const std::string& file);
    // F2's edit written: the member at row `at` gets the name typed (read by the name rule,
    // NameText.h). Returns "" when the edit starts, else why the name is refused (nothing done).
    std::string Rename(std::int32_t at, const std::string& typed);
    void DeleteSelected();  // Del, after the question
    // Edit > Open with default program: the member written to a folder of its own and opened;
    // its changes are offered back (Tick).
    void OpenSelectedInProgram();
    // The view's timer (about twice a second): looks at the files opened in other programs.
    void Tick();

  private:
    struct TCommand {
        std::string Verb;  // "Extracting", "Editing", ...
        std::int32_t Done = 0, Total = 0;
    };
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
    };
    using TJob = std::function<TCommandResult(const JFLFile::TJFLSinks&)>;

    JFLFile::TJFLNames ShownNames() const;
    JFLFile::TJFLNames WorkingNames() const;
    std::vector<TMemberKey> SelectedKeys() const;
    std::vector<TMemberKey> AllKeys() const;
    void Load(std::vector<TMemberKey> select, bool keepView);
    void StartCheck(std::uint64_t generation);
    void CheckSlice(std::uint64_t generation, std::shared_ptr<struct TCheckState> state);
    void RequestPreview(bool anyway);
    void ShowStatus();
    void ShowSelection();
    // Runs a command on the worker, one at a time, cancellable with Escape: `job` opens the
    // archive afresh and acts on the members by key, so it never acts on a table gone stale.
    // `total`: how many steps the status bar counts (0: the job's bar says).
    void RunCommand(const std::string& verb, std::int32_t total, TJob job);
    // An edit of the archive (EditJFLArchive), planned by `plan` against the table as it is
    // now; afterwards the table is read again, the members the edit wrote selected.
    void Edit(const std::string& verb, std::function<void(JFLFile::TJFLEdit&)> plan);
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
    std::int32_t previewed_ = -1;         // entry whose preview was asked for last
    std::optional<TCommand> command_;
    std::shared_ptr<std::atomic<bool>> commandCancelled_;  // Escape before the job started
    std::string lastStatus_;                               // what the last command left
    struct TDrag {
        std::vector<TMemberKey> Keys;
        std::vector<std::string> Paths;
        bool Written = false;
    };
    std::vector<TDrag> drags_;
    std::vector<TOpened> opened_;
    bool ticking_ = false;

    // Shared with the worker: which table its jobs are for, and which preview was asked last.
    std::atomic<std::uint64_t> workerGeneration_{0};
    std::atomic<std::int32_t> latestPreview_{-1};

    // Worker-thread state: used only by the worker's jobs.
    JFLFile::TJFLArchive reader_;
    std::unique_ptr<TTemporaryRoot> temporary_ = std::make_unique<TTemporaryRoot>();

    TArchiveWorker worker_;  // last: its jobs use everything above, and it stops first
};

}  // namespace kelvorn_ui
