// What the folder window does, written once for every toolkit: every member of every archive
// under a game's folder in one table (FolderRows.h), read on the window's worker and shown at
// once, with each archive's background check and the comparison of the copies of names several
// archives hold behind it; filter, sort, type-ahead, the preview, extraction of the selected
// rows (each archive's members into a folder of its own, as extract --to writes them), drags
// out, a find in members that narrows the table to its hits, View > Duplicates, and Enter
// opening a member in its archive's window, where edits are made. An archive that changed on
// disk is read again (the folder with it); an archive that cannot be read is one row saying
// why.
//
// It shares with the archive window the worker, the command runner, the preview's reading and
// its sound, extraction by member key, drags out and the background check (ArchiveWindow.h names
// them); a toolkit's window is a thin view over it (FolderView.h), its table drawn through
// MemberTable.h by the same table control as the archive window's.
//
// One class, its parts in files of their own: FolderWindow.cpp (the window, its status bar and
// menu commands), FolderWindowTable.cpp (reading the folder, filter, sort, selection),
// FolderWindowWork.cpp (the check, the copies, the preview), FolderWindowCommands.cpp
// (extraction, drags out, the find in members, opening a member's archive).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveMenus.h"
#include "ArchiveWorker.h"
#include "CommandRunner.h"
#include "DragOut.h"
#include "FolderRows.h"
#include "FolderView.h"
#include "MemberTable.h"
#include "PreviewReading.h"
#include "PreviewSound.h"
#include "TemporaryRoot.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/JFLArchive.h"
#include "jfl/System.h"

namespace kelvorn_ui {

class TFolderWindow final : public TMemberTable, public TMenuTarget {
  public:
    explicit TFolderWindow(TFolderView& view);
    ~TFolderWindow() override;
    TFolderWindow(const TFolderWindow&) = delete;
    TFolderWindow& operator=(const TFolderWindow&) = delete;

    // ---- What the view draws ----
    const TFolderRows& Rows() const { return rows_; }
    const std::string& FolderPath() const { return folder_; }
    const std::string& NamesChoice() const { return namesChoice_; }
    bool Busy() const { return commands_.Busy(); }
    // Whether a find in members narrows the table (Escape shows every member again).
    bool Narrowed() const { return rows_.Narrowed(); }

    // ---- The window's thread ----
    // Runs what the worker posted (the view calls it when woken).
    void RunPosted() { posts_.RunPosted(); }
    // Waits until the worker has nothing left to do and what it posted has run: the folder
    // read, its copies compared and its archives checked, a command done (for tests and the
    // benchmark's driver).
    void WaitIdle();

    // A menu item or its key (ArchiveMenus.h: FolderWindowMenus).
    void Run(TMenuCommand command) override;

    // Folder > Open folder: the game folder at `path` in this window (selection, filter, sort,
    // the duplicates view and a find's narrowing start afresh).
    void Open(const std::string& path);
    void OpenPicked();   // Ctrl+Shift+O: the folder picker, then Open
    void CloseWindow();  // Ctrl+W
    // The window closes, however it was closed (its frame's close button too): a sound playing
    // stops.
    void Closing();
    // The window was activated: when an archive changed on disk, the folder is read again.
    void Activated();
    // The view's timer, about every half second.
    void Tick();
    // View > Names: the names read again in that code page ("" as stored).
    void SetNames(const std::string& encoding) override;

    void SetFilter(const std::string& pattern);
    void SortBy(TFolderColumn column);
    // View > Duplicates: only the names several archives hold, or every member again.
    void SetDuplicatesOnly(bool only);
    // Escape: stops a command, else the sound playing; else in the filter field (`inFilter`)
    // clears it; else shows every member again after a find.
    void Escape(bool inFilter);
    void SelectionChanged(const std::vector<std::int32_t>& rows, std::int32_t current) override;
    std::int32_t FindTyped(const std::string& typed, std::int32_t after) const override;

    void PreviewAnyway();  // the preview pane's button for a member over the limit
    // Space, and the preview pane's Play/Stop button: stops the sound playing, else plays the
    // selected member's sound (at once when its preview is shown, else once it is).
    void PlayOrStop();
    bool Playing() const { return sound_.Playing(); }
    // The view's sound timer, while TPlayback::Playing: the play line follows what is heard,
    // and the sound's end is told.
    void SoundTick();
    void ExtractSelected();  // Ctrl+E
    void ExtractAll();
    void Check();  // F9: the folder read again and checked, now
    // Folder > Find in members... (Ctrl+Shift+F): the find dialog, then Find.
    void FindPicked();
    // The members whose content holds what `request` asks for: the table narrowed to them,
    // each with its first hit.
    void Find(const TFindRequest& request);
    // Enter on a row: its member in its archive's window.
    void OpenCurrentArchive();

    // ---- The table, as the view's table control reads it (MemberTable.h) ----
    int ColumnCount() const override;
    TTableColumn Column(int column) const override;
    int NameColumn() const override { return static_cast<int>(TFolderColumn::Name); }
    std::int32_t ShownCount() const override { return rows_.ShownCount(); }
    std::string Cell(std::int32_t at, int column) const override;
    std::string Tip(std::int32_t at) const override;
    int SortedColumn() const override { return static_cast<int>(rows_.SortColumn()); }
    bool SortedDescending() const override { return rows_.Descending(); }
    void SortByColumn(int column) override { SortBy(static_cast<TFolderColumn>(column)); }
    std::uint64_t BeginDrag() override;
    std::vector<std::string> DragFiles(std::uint64_t drag) override;

  private:
    // An archive of the folder as the window read it.
    struct TArchiveInfo {
        std::string Path, Relative;
        JFLFile::platform::TFileStamp Stamp;
        bool Readable = false;
    };
    // A row that outlives a new reading of the folder: its archive and its member.
    struct TRowKey {
        std::string Archive;  // relative
        TMemberKey Member;    // Occurrence -1: the archive's row that says why it is unreadable
    };
    struct TFolderCheck;
    // One archive's members to get out, and the folder they go into below the one chosen: the
    // archive's path relative to the game's folder without its extension ("sprites/patch1" for
    // "sprites/patch1.jfl").
    struct TArchivePart {
        std::string Path;
        std::string Below;
        std::vector<TMemberKey> Keys;
    };

    JFLFile::TJFLNames ShownNames() const;
    JFLFile::TJFLNames WorkingNames() const;
    std::vector<TRowKey> KeysOf(const std::vector<std::int32_t>& rows) const;
    std::vector<std::int32_t> RowsOf(const std::vector<TRowKey>& keys) const;
    // The member of a row as the preview and the archive window take it.
    TArchiveRow MemberRow(std::int32_t row) const;
    void Load(std::vector<TRowKey> select, bool keepView);
    void StartBackground(std::uint64_t generation);
    void CompareCopies(std::uint64_t generation);
    void CheckNext(std::uint64_t generation, std::shared_ptr<TFolderCheck> check);
    // The row selected alone, when it is a member's (-1: none, several, or an unreadable
    // archive's row).
    std::int32_t ChosenMember() const;
    void RequestPreview(bool anyway);
    void ShowStatus();
    void ShowSelection();
    // After a change that may hide rows: a command never acts on rows out of sight.
    void DropHiddenSelection();
    // The archives of the rows with their members (rows of unreadable archives left out), in
    // the folder's order.
    std::vector<TArchivePart> PartsOf(std::vector<std::int32_t> rows) const;
    // Writes every part below `folder` as extract --to writes it, counting on the sinks' overall
    // bar across the archives; the files' paths into `written` when given.
    static JFLFile::TJFLExtracted ExtractParts(const std::vector<TArchivePart>& parts,
                                               const JFLFile::TJFLNames& names,
                                               const std::string& folder,
                                               const JFLFile::TJFLSinks& sinks,
                                               std::vector<std::string>* written);
    // Extraction of the rows into a folder the user picks: each archive's members in a folder
    // of its own.
    void Extract(std::vector<std::int32_t> rows);
    void Failed(const std::string& message);
    // The reader `reader` set on the archive as the window read it. Raises EJFLArchiveChanged
    // when the file is no longer that one (on the worker).
    static void ReadTableOf(JFLFile::TJFLArchive& reader, const TArchiveInfo& archive);

    TFolderView& view_;
    TPostQueue posts_;
    TFolderRows rows_;
    std::vector<TArchiveInfo> archives_;  // by the rows' archive numbers
    std::string folder_;
    std::string namesChoice_;
    std::uint64_t generation_ = 0;  // of the rows shown; work for older ones is dropped
    bool reading_ = false;
    bool comparing_ = false;
    bool checking_ = false;
    std::int64_t entries_ = 0, checked_ = 0;  // members of the readable archives; checked so far
    std::int32_t damaged_ = 0;                // members the check found damaged, and archives
    std::vector<std::int32_t> selected_;      // rows
    std::int32_t current_ = -1;               // row
    TPreviewTurn preview_;                    // by row
    TPreviewSound sound_{view_};              // by row
    TCommandRunner commands_{worker_, posts_, [this] { ShowStatus(); }};  // worker_ made below
    std::string lastStatus_;                                              // what the last left
    TFindRequest lastFind_;
    TDragOut drags_;

    // Shared with the worker: which rows its jobs are for.
    std::atomic<std::uint64_t> workerGeneration_{0};

    // Worker-thread state: used only by the worker's jobs.
    JFLFile::TJFLArchive checkReader_, previewReader_;
    std::unique_ptr<TTemporaryRoot> temporary_ = std::make_unique<TTemporaryRoot>();

    TArchiveWorker worker_;  // last: its jobs use everything above, and it stops first
};

}  // namespace kelvorn_ui
