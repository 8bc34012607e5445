// The archive window's edits: add, replace, rename and delete, each planned against the table as
// it is when the edit starts (members by key) and written as kelvorn-cli writes it
// (EditJFLArchive); the table is read again afterwards, the members the edit wrote selected.
#include <unordered_map>

#include "ArchiveWindow.h"
#include "ArchiveWindowParts.h"
#include "MemberKeys.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/DirectoryListing.h"
#include "jfl/JFLCommands.h"
#include "jfl/NameText.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;

// Adding, replacing, renaming and deleting all end in Edit, which differs between them only by the
// plan it is given. It copies the path and names before RunCommand takes over, so the command does
// not read the window's fields while it runs. The callers first turn away requests made during
// another command and gather what the user must decide. Plans for existing members carry keys and
// resolve them in edit.Archive, because row numbers on screen need not match the archive the edit
// opens.
void TArchiveWindow::Edit(const std::string& verb, const std::string& command,
                          std::function<void(JFLFile::TJFLEdit&)> plan) {
    const std::string path = path_;
    const JFLFile::TJFLNames names = WorkingNames();
    RunCommand(verb, 0,
               [path, names, command, plan = std::move(plan)](const JFLFile::TJFLSinks& sinks) {
                   TJFLArchive archive;
                   const JFLFile::TJFLEdit edit =
                       JFLFile::EditJFLArchive(archive, path, names, sinks, plan, command);
                   TCommandResult result;
                   // Set before the test for changes, so that the table is read again even when
                   // the plan changed nothing.
                   result.Reload = true;
                   if (edit.Changes.empty()) {
                       result.Status = "Nothing to change";
                       return result;
                   }
                   result.Status = Concat("Edited: ", JFLFile::JFLChangeCounts(edit.Changes));
                   // The members the edit wrote, by where they stand in the new table.
                   std::vector<std::int32_t> written;
                   // Counts only the entries that stay, which gives each its place in the new
                   // table. With A kept, B removed and C renamed, A is 0 and C is 1, so written
                   // holds just 1.
                   std::int32_t at = 0;
                   for (const JFLFile::TJFLEditedEntry& e : edit.Entries) {
                       if (e.Removed) continue;
                       if (!e.File.empty() || e.Name) written.push_back(at);
                       ++at;
                   }
                   // Handed on as keys rather than positions, since the window finds its selection
                   // by key once the table is loaded again.
                   result.Select = KeysOf(archive.Entries(), written);
                   return result;
               });
}

void TArchiveWindow::AddFiles(const std::vector<std::string>& paths) {
    if (paths.empty() || path_.empty() || commands_.Busy()) return;
    // The files, as update takes a folder's: its files, not its subfolders.
    std::vector<std::string> files;
    // The disk is looked at on the worker; the lambda fills files by reference, and the lines
    // below depend on it having finished.
    worker_.RunAndWait([&] {
        for (const std::string& p : paths) {
            if (JFLFile::DirectoryExists(p)) {
                for (std::string& f : JFLFile::GetDirFiles(p, true)) files.push_back(std::move(f));
            } else {
                files.push_back(p);
            }
        }
    });
    if (files.empty()) return;
    const JFLFile::TJFLNames names = WorkingNames();
    std::unordered_map<std::string, std::int32_t> held;
    // Goes through all entries, not just the shown ones, so a member hidden by the filter still
    // counts as a clash. When a stored name occurs twice, emplace keeps the first, which is enough
    // because only presence is asked for.
    for (std::int32_t e = 0; e < rows_.EntryCount(); ++e) held.emplace(rows_.Entry(e).Stored, e);
    std::vector<std::string> taken;
    try {
        for (const std::string& f : files) {
            // Only the file's own name, without its folder, is turned into stored form and
            // compared with the members' stored names. A name that cannot be converted throws, and
            // the whole add ends before any question or edit.
            const std::string stored =
                JFLFile::ConvertJFLFileNameToString(names.Stored(JFLFile::ExtractFileName(f)));
            if (held.count(stored)) taken.push_back(ShownPath(JFLFile::ExtractFileName(f)));
        }
    } catch (const std::exception& e) {
        Failed(JFLFile::ExplainedError(e));
        return;
    }
    // Stays false when no name clashes, as the user is then not asked.
    bool replace = false;
    if (!taken.empty()) {
        const TAnswer answer =
            view_.Ask(Concat(ArchiveName(path_), " already holds ",
                             Plural(static_cast<std::int64_t>(taken.size()), "member", "members"),
                             " of these names: ", JFLFile::NameList(taken),
                             ".\nReplace those members, or add only the new files?"),
                      {TAnswer::ReplaceThem, TAnswer::AddOnlyNew, TAnswer::Cancel});
        if (answer == TAnswer::Cancel) return;
        replace = answer == TAnswer::ReplaceThem;
    }
    Edit("Adding", "add", [files, replace](JFLFile::TJFLEdit& edit) {
        for (const std::string& f : files) {
            const std::string name = JFLFile::ExtractFileName(f);
            // Looked up again in the archive the edit has opened, which may hold names that the
            // table on screen did not. Without leave to replace, such a file is passed over and
            // the others are still added.
            if (!replace && edit.Archive->IndexByName(name) >= 0) continue;
            JFLFile::PlanJFLAdd(edit, f, name, replace);
        }
    });
}

void TArchiveWindow::AddPicked() {
    std::vector<std::string> files;
    // The picker comes last in the condition, so no dialog opens for an add that could not start.
    if (!path_.empty() && !commands_.Busy() && view_.PickFiles(files)) AddFiles(files);
}

void TArchiveWindow::DropFiles(const std::vector<std::string>& paths, std::int32_t at) {
    if (path_.empty() || commands_.Busy()) return;
    // One file dropped on a shown row replaces that member. Several paths, a folder, or a drop
    // outside the rows fall through to AddFiles.
    if (paths.size() == 1 && at >= 0 && at < rows_.ShownCount()) {
        bool folder = false;
        worker_.RunAndWait([&] { folder = JFLFile::DirectoryExists(paths.front()); });
        if (!folder) {
            const TMemberKey key = rows_.Shown(at).Key();
            const std::string file = paths.front();
            Edit("Replacing", "replace", [key, file](JFLFile::TJFLEdit& edit) {
                JFLFile::PlanJFLReplace(edit, Resolve(*edit.Archive, {key}).front(), file);
            });
            return;
        }
    }
    AddFiles(paths);
}

void TArchiveWindow::ReplaceSelected(const std::string& file) {
    if (selected_.size() != 1 || commands_.Busy()) return;
    // The selection holds entry numbers, hence Entry here, where a drop gives a row position and
    // goes through Shown.
    const TMemberKey key = rows_.Entry(selected_.front()).Key();
    Edit("Replacing", "replace", [key, file](JFLFile::TJFLEdit& edit) {
        JFLFile::PlanJFLReplace(edit, Resolve(*edit.Archive, {key}).front(), file);
    });
}

void TArchiveWindow::ReplaceSelectedPicked() {
    std::string file;
    if (selected_.size() == 1 && !commands_.Busy() && view_.PickFile(file)) ReplaceSelected(file);
}

std::string TArchiveWindow::Rename(std::int32_t at, const std::string& typed) {
    std::string refusal = RenameRefusal(at, typed);
    // The box once the view's name editor is gone: it runs from the post queue.
    if (!refusal.empty())
        posts_.Post([this, text = Concat("The member was not renamed: ", refusal, ".")] {
            view_.ShowRefusal(text);
        });
    return refusal;
}

// Does more than its name says: when nothing speaks against the new name, it also starts the
// rename. An empty result therefore means that the edit was handed on, that the name is unchanged,
// or that the row does not exist.
std::string TArchiveWindow::RenameRefusal(std::int32_t at, const std::string& typed) {
    if (at < 0 || at >= rows_.ShownCount()) return "";
    if (commands_.Busy()) return "Another command is running";
    const TArchiveRow& row = rows_.Shown(at);
    std::string stored;
    try {
        stored = JFLFile::JFLNameFromText(typed, ShownNames());
    } catch (const std::exception& e) {
        return e.what();
    }
    // Compared in stored form, so typed text that comes to the same stored name starts no edit.
    if (stored == row.Stored) return "";
    // The name as the edit reads names: the bytes, or with a code page the text they spell.
    const JFLFile::TJFLNames names = WorkingNames();
    // Begins as the stored bytes and is overwritten by Decode only when a code page is set.
    std::string name = stored;
    if (!names.Encoding().empty() && !names.Decode(stored, name))
        return Concat("The name is not ", names.Encoding(), " text");
    // The edit's own checks, against the table as it was read, before the edit starts.
    std::string refusal;
    worker_.RunAndWait([&] {
        // Errors are caught inside the job and become the refusal's text, so a member that cannot
        // be resolved is reported like any other refusal.
        try {
            refusal = JFLFile::RefusedJFLRename(reader_.Entries(), path_, names,
                                                Resolve(reader_, {row.Key()}).front(), name);
        } catch (const std::exception& e) {
            refusal = JFLFile::ExplainedError(e);
        }
    });
    if (!refusal.empty()) return refusal;
    const TMemberKey key = row.Key();
    Edit("Renaming", "rename", [key, name](JFLFile::TJFLEdit& edit) {
        JFLFile::PlanJFLRename(edit, Resolve(*edit.Archive, {key}).front(), name);
    });
    return "";
}

void TArchiveWindow::DeleteSelected() {
    if (selected_.empty() || commands_.Busy()) return;
    // Taken before the question, so the number the user agrees to and the members deleted are the
    // same set, whatever happens to the selection meanwhile.
    const std::vector<TMemberKey> keys = SelectedKeys();
    const TAnswer answer = view_.Ask(
        Concat("Delete ", Plural(static_cast<std::int64_t>(keys.size()), "member", "members"),
               " from ", ArchiveName(path_), "?"),
        {TAnswer::Yes, TAnswer::No});
    if (answer != TAnswer::Yes) return;
    Edit("Deleting", "delete", [keys](JFLFile::TJFLEdit& edit) {
        for (const std::int32_t i : Resolve(*edit.Archive, keys)) JFLFile::PlanJFLRemove(edit, i);
    });
}

}  // namespace kelvorn_ui
