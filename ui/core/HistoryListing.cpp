/*
 * Turns an archive's recorded history into text for the windows: rows for the history dialog, and
 * captions for the Undo and Redo items. Each version becomes one row holding its local time, its
 * caption and a shortened list of the members it touched. The menu captions use the same version
 * caption, so both places word a change alike.
 */
#include "HistoryListing.h"

#include <ctime>

#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::TJFLEditChange;

namespace {

// A change's list of members stops here, so that one row of a big update stays one line.
constexpr std::size_t kMembersShown = 5;

// Takes milliseconds since the epoch and drops the part below a second: 1999 becomes second 1. A
// time that localtime cannot convert gives "?".
std::string LocalTime(std::int64_t when) {
    const std::time_t t = static_cast<std::time_t>(when / 1000);
    const std::tm* tm = std::localtime(&t);
    char text[32] = "?";
    if (tm) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", tm);
    return text;
}

std::string MembersOf(const JFLFile::TJFLHistoryVersion& v, const JFLFile::TJFLNames& shown) {
    if (!v.Described) return "(no longer known)";
    // Names recorded through a code page are UTF-8 text already; the others are bytes.
    const JFLFile::TJFLNames rule = v.Names.empty() ? shown : JFLFile::TJFLNames("UTF-8");
    const auto name = [&](const std::string& n) { return JFLFile::ShowJFLName(n, rule).Text; };
    std::string text;
    for (std::size_t k = 0; k < v.Changes.size() && k < kMembersShown; ++k) {
        // Works on a copy, so the history keeps its names as recorded while the converted ones go
        // into the text.
        TJFLEditChange c = v.Changes[k];
        c.Name = name(c.Name);
        if (c.Kind == TJFLEditChange::kRenamed) c.NewName = name(c.NewName);
        text += (text.empty() ? "" : ", ") + JFLFile::JFLChangeLine(c);
    }
    // Seven changes give five entries followed by " and 2 more"; exactly five give no such ending.
    if (v.Changes.size() > kMembersShown)
        text += Concat(" and ", v.Changes.size() - kMembersShown, " more");
    return text;
}

}  // namespace

THistoryListing ListHistory(const JFLFile::TJFLHistory& history, const std::string& archiveName,
                            const JFLFile::TJFLNames& shown) {
    THistoryListing listing;
    listing.Title = "History of " + archiveName;
    listing.Note = history.Versions.empty()
                       ? Concat("No change of ", archiveName, " is recorded.")
                       : Concat("The recorded changes of ", archiveName,
                                ", newest first; the history is kept in ", history.Folder, ".");
    for (const JFLFile::TJFLHistoryVersion& v : history.Versions)
        listing.Rows.push_back(
            {LocalTime(v.When), JFLFile::JFLVersionCaption(v), MembersOf(v, shown), v.Undone});
    return listing;
}

THistoryItems HistoryItems(const JFLFile::TJFLHistory& history) {
    THistoryItems items;
    // A null version leaves the item with its plain caption and not choosable.
    if (const JFLFile::TJFLHistoryVersion* v = history.NextUndo()) {
        items.Undo += " " + JFLFile::JFLVersionCaption(*v);
        items.CanUndo = true;
    }
    if (const JFLFile::TJFLHistoryVersion* v = history.NextRedo()) {
        items.Redo += " " + JFLFile::JFLVersionCaption(*v);
        items.CanRedo = true;
    }
    return items;
}

THistoryItems UnreadHistoryItems() {
    THistoryItems items;
    items.CanUndo = items.CanRedo = true;
    return items;
}

}  // namespace kelvorn_ui
