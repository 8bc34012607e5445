// What Edit > History... shows of an archive's recorded changes, and what the Undo and Redo
// items say: the same words on every toolkit.
#pragma once

#include <string>
#include <vector>

#include "jfl/History.h"
#include "jfl/NameText.h"

namespace kelvorn_ui {

// One recorded change as the history dialog lists it.
struct THistoryRow {
    std::string When;     // local time, "2026-12-18 13:05:09"
    std::string What;     // "delete of 2 members"
    std::string Members;  // what it did to them: "removed: a.bmp, removed: b.bmp"
    bool Undone = false;
    bool operator==(const THistoryRow&) const = default;
};

// The dialog's title, the line above its table and the table, newest change first.
struct THistoryListing {
    std::string Title;  // "History of data.jfl"
    std::string Note;
    std::vector<THistoryRow> Rows;
};
// The dialog's column headings, in the order of THistoryRow's fields.
inline constexpr const char* kHistoryColumns[] = {"When", "What", "Members", "Undone"};

// The listing of `history`, for the archive the window shows as `archiveName`. Names the
// history holds as bytes are shown through `shown` (the window's View > Names choice).
THistoryListing ListHistory(const JFLFile::TJFLHistory& history, const std::string& archiveName,
                            const JFLFile::TJFLNames& shown);

// What the Undo and Redo items say and whether they can be chosen.
struct THistoryItems {
    std::string Undo = "&Undo", Redo = "&Redo";
    bool CanUndo = false, CanRedo = false;
    bool operator==(const THistoryItems&) const = default;
};
// The items for `history`: "&Undo delete of 2 members", disabled and plain when there is
// nothing to undo (the same for Redo).
THistoryItems HistoryItems(const JFLFile::TJFLHistory& history);
// The items when the history could not be read (damaged): both can be chosen, so that the
// refusal says why.
THistoryItems UnreadHistoryItems();

}  // namespace kelvorn_ui
