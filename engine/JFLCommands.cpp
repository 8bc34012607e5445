/*
 * Lists an archive with its damage, packs a folder into a new archive, and edits an existing one.
 * Packing and editing open the archive themselves, do the work and close it through
 * CloseRecordedJFLArchive, which is also told the command and its changes; an error on the way
 * discards the new version and is passed on. Listing leaves opening and closing to the caller.
 */
#include "jfl/JFLCommands.h"

#include "DescriptionReader.h"
#include "DirectoryPacking.h"
#include "HistoryRecording.h"
#include "LogLine.h"
#include "MemberOrder.h"
#include "Platform.h"
#include "UnpackNames.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/DirectoryListing.h"
#include "jfl/Paths.h"
#include "jfl/StructureCheck.h"

namespace JFLFile {

namespace {

// A mistyped path must not replace an archive with an empty one.
void RequirePackableFolder(const std::string& dir) {
    // A size of zero or more means something other than a folder has that path, which picks the
    // wording.
    if (!DirectoryExists(dir))
        throw EJFLError(
            Quoted(dir) + (platform::FileSize(dir) >= 0 ? " is not a folder" : " does not exist"),
            dir);
    if (!CanListDirectory(dir)) throw EJFLError(Quoted(dir) + " cannot be listed", dir);
}

}  // namespace

// Empty when neither list has a name. With both, the parts are joined by "; " after one shared
// "Damaged archive" opening.
std::string TJFLListing::DamageText(const std::string& path) const {
    if (EndsEarly.empty() && WouldSkip.empty()) return "";
    std::string message = "Damaged archive " + Quoted(path) + ":";
    if (!EndsEarly.empty()) message += " " + EndsEarlyText(EndsEarly);
    if (!WouldSkip.empty())
        message += (EndsEarly.empty() ? " " : "; ") + SkippedText(WouldSkip, true);
    return message;
}

TJFLListing ListJFLArchive(TJFLArchive& archive) {
    TJFLListing listing;
    const TStringList unpackNames = UnpackFileNames(archive);
    listing.Entries = ListJFLEntries(archive);
    for (const TJFLListedEntry& row : listing.Entries) {
        if (row.EndedEarly) listing.EndsEarly.push_back(row.Name);
        // The name judged is the one unpacking would use, looked up by the row's Index and not by
        // its place in the listing; the message shows the row's own name.
        if (!UnsafeNameReason(unpackNames[static_cast<std::size_t>(row.Index)]).empty())
            listing.WouldSkip.push_back(
                Concat(row.Index, ":", row.Name.empty() ? "(empty)" : row.Name));
    }
    return listing;
}

void PackJFLArchive(TJFLArchive& archive, const TJFLPackJob& job, const TJFLSinks& sinks) {
    if (job.RequireFolder) RequirePackableFolder(job.Folder);
    std::optional<TStringList> order;
    if (job.OrderFile) order = OrderJFLMembers(job.Folder, ReadJFLDescription(*job.OrderFile));
    // Names are checked against the encoding before the archive is opened for writing, so a name
    // that cannot be stored stops the command before any new version is begun. Without an order
    // file the names come from the folder.
    if (!job.Names.Encoding().empty())
        job.Names.RequireStorable(order ? *order : GetDirFiles(job.Folder, true));
    archive.OpenForWriting(job.Archive, job.Names);
    try {
        if (order)
            PackJFLFiles(archive, *order, sinks);
        else
            CreateFullJFLFromDirectory(archive, job.Folder, sinks);
        CloseRecordedJFLArchive(archive, {"pack", job.Names.Encoding(), {}}, {}, sinks);
    } catch (...) {
        archive.Discard();  // the file stays as it was
        throw;
    }
}

// The plan callback only fills in the edit; nothing is applied until it returns, so an error
// raised in it drops the new version.
TJFLEdit EditJFLArchive(TJFLArchive& archive, const std::string& path, const TJFLNames& names,
                        const TJFLSinks& sinks, const std::function<void(TJFLEdit&)>& plan,
                        const std::string& command) {
    archive.OpenForEditing(path, names);
    try {
        TJFLEdit edit = StartJFLEdit(archive);
        plan(edit);
        // Where each kept member stood, before the edit's table takes the table's place.
        std::vector<std::int32_t> oldOffsets;
        oldOffsets.reserve(archive.Entries().size());
        for (const TJFLFileEntry& e : archive.Entries()) oldOffsets.push_back(e.Offset);
        ApplyJFLEdit(edit, sinks);
        if (archive.IsOpen())  // an edit without changes dropped its new version
            CloseRecordedJFLArchive(archive, {command, names.Encoding(), edit.Changes},
                                    JFLEditCopies(edit, oldOffsets), sinks);
        return edit;
    } catch (...) {
        archive.Discard();
        throw;
    }
}

}  // namespace JFLFile
