// The folder window's table: every archive under the folder read on the worker (each table
// only: lengths and states come from the check behind it), shown filtered and sorted, the
// selection kept by archive and member across a new reading, the folder read again when an
// archive changed on disk.
#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "FolderWindow.h"
#include "WindowPaths.h"
#include "jfl/ArchiveFolder.h"
#include "jfl/FileServices.h"
#include "jfl/JFLErrors.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

namespace {

// The folder's own name, for the caption ("Data" for "games/Data/").
std::string FolderName(const std::string& path) {
    std::string trimmed = path;
    // Separators go only while no file name follows them, and one character always stays, so "/"
    // is not emptied. With no name left, the caption shows the path.
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\') &&
           JFLFile::ExtractFileName(trimmed).empty())
        trimmed.pop_back();
    const std::string name = ArchiveName(trimmed);
    return name.empty() ? ShownPath(path) : name;
}

}  // namespace

void TFolderWindow::Open(const std::string& path) {
    folder_ = path;
    // Fresh rows drop the filter, the sort, the duplicates view and a find's hits. Load takes
    // these settings over from rows_, so this must come before it.
    rows_ = TFolderRows();
    archives_.clear();
    selected_.clear();
    current_ = -1;
    preview_.Forget();
    lastStatus_.clear();
    view_.SetFilterText("");
    view_.SetDuplicatesOnly(false);
    view_.SetCaption(FolderName(path) + " - Kelvorn");
    view_.RowsChanged({}, -1);
    sound_.Show(TPreview{}, -1);
    Load({}, false);
}

void TFolderWindow::Load(std::vector<TRowKey> select, bool keepView) {
    // Each reading gets a new number. What older jobs post compares its own number with this one
    // and does nothing when they differ.
    const std::uint64_t generation = ++generation_;
    // The worker's jobs compare with this atomic copy, as generation_ belongs to the window's
    // thread.
    workerGeneration_ = generation;
    reading_ = true;
    comparing_ = checking_ = false;
    checked_ = 0;
    damaged_ = 0;
    preview_.Forget();
    sound_.Stop();      // its rows may be others now
    // Must come before the Queue below, or it would stop the new reading as well.
    worker_.StopAll();  // the work for the rows read before
    if (!keepView) lastStatus_.clear();
    ShowStatus();
    const std::string folder = folder_;
    const JFLFile::TJFLNames names = ShownNames();
    worker_.Queue([this, generation, folder, names, select = std::move(select)] {
        try {
            const JFLFile::TJFLFolderArchives found = JFLFile::FindJFLArchives(folder);
            // Made here in table order, arranged once at the end: a sort while they come would
            // sort every row again for each archive.
            auto rows = std::make_shared<TFolderRows>();
            auto archives = std::make_shared<std::vector<TArchiveInfo>>();
            // Rows and archives grow in step, one entry in `archives` for each archive added to
            // `rows`, readable or not: a row's archive number is its index in archives_.
            for (const JFLFile::TJFLUnreadable& u : found.Unlisted) {
                rows->AddUnreadable(u.Archive, u.Error);
                archives->push_back({JFLFile::JoinPath(folder, u.Archive), u.Archive, {}, false});
            }
            JFLFile::TJFLArchive reader;
            for (const JFLFile::TJFLFolderArchive& a : found.Archives) {
                // Lets a newer reading or the closing window end this one between two archives.
                JFLFile::ThrowIfInterrupted();
                TArchiveInfo info{a.Path, a.Relative, {}, false};
                try {
                    reader.OpenForReading(a.Path);  // names as bytes: the rows read them
                    // The file is closed as soon as its table is read; entries and stamp are taken
                    // from the reader afterwards, so no archive stays open behind the table.
                    reader.Close();
                    rows->AddArchive(a.Relative, reader.Entries(), names);
                    info.Stamp = reader.Stamp();
                    info.Readable = true;
                } catch (const JFLFile::EJFLInterrupted&) {
                    // Caught ahead of the general case, so that a stopped reading is not shown as
                    // an unreadable archive.
                    throw;
                } catch (const std::exception& e) {
                    // The one reader serves all the archives, so what a failed one left is cleared
                    // before the next.
                    reader.Reset();
                    rows->AddUnreadable(a.Relative, JFLFile::ExplainedError(e));
                }
                archives->push_back(std::move(info));
            }
            reader.Reset();
            // The first sort by name costs the most: done now, before anyone clicks.
            rows->PrepareOrder(TFolderColumn::Name);
            posts_.Post([this, generation, rows, archives, select] {
                if (generation != generation_) return;
                // Taken from rows_ as it is now, not as it was when the reading began: a filter or
                // sort changed meanwhile is kept.
                rows->Arrange(rows_.Filter(), rows_.SortColumn(), rows_.Descending());
                rows->SetDuplicatesOnly(rows_.DuplicatesOnly());
                if (rows_.Narrowed()) lastStatus_.clear();  // the find's hits go with the rows
                rows_ = std::move(*rows);
                archives_ = std::move(*archives);
                entries_ = 0;
                for (std::int32_t r = 0; r < rows_.RowCount(); ++r)
                    entries_ += rows_.Row(r).Unreadable() ? 0 : 1;
                // Only after rows_ is replaced, since the keys are looked up in the new rows.
                // Those the filter or the duplicates view hides are dropped next.
                selected_ = RowsOf(select);
                std::erase_if(selected_,
                              [this](std::int32_t r) { return rows_.PositionOf(r) < 0; });
                // RowsOf sorts, so this is the lowest selected row, which need not be the one
                // current before.
                current_ = selected_.empty() ? -1 : selected_.front();
                reading_ = false;
                ShowSelection();
                StartBackground(generation);
                RequestPreview(false);
            });
        } catch (const JFLFile::EJFLInterrupted&) {
            // a newer reading, or the window closing
        } catch (const std::exception& e) {
            // The folder as a whole could not be read. The text is made here on the worker, while
            // the exception exists; the table is emptied on the window's thread.
            posts_.Post([this, generation, message = JFLFile::ExplainedError(e)] {
                if (generation != generation_) return;
                rows_.Clear();
                archives_.clear();
                entries_ = 0;
                selected_.clear();
                current_ = -1;
                reading_ = false;
                lastStatus_ = "Not read";
                view_.RowsChanged({}, -1);
                ShowStatus();
                Failed(message);
            });
        }
    });
}

void TFolderWindow::Activated() {
    if (folder_.empty() || reading_ || commands_.Busy()) return;
    const std::uint64_t generation = generation_;
    // A copy for the worker, which must not read archives_ while the window's thread may replace
    // it.
    std::vector<TArchiveInfo> archives = archives_;
    worker_.Queue([this, generation, archives = std::move(archives)] {
        // A newer reading has begun since this was queued, and it takes new stamps itself.
        if (generation != workerGeneration_) return;
        const bool changed = std::any_of(archives.begin(), archives.end(), [](const auto& a) {
            JFLFile::platform::TFileStamp now;
            // A file that is gone or has no stamp to read counts as changed. Archives that could
            // not be read have no stamp to compare and are passed over.
            return a.Readable && (!JFLFile::platform::StampAt(a.Path, now) || now != a.Stamp);
        });
        if (!changed) return;
        posts_.Post([this, generation] {
            // Asked again, as a command or another reading may have begun during the check. The
            // selection is taken now, with what was selected meanwhile.
            if (generation == generation_ && !commands_.Busy()) Load(KeysOf(selected_), true);
        });
    });
}

void TFolderWindow::Check() {
    if (folder_.empty() || commands_.Busy()) return;
    // Reads without comparing stamps, and also during a reading, which this one then replaces.
    Load(KeysOf(selected_), true);
}

void TFolderWindow::SetNames(const std::string& encoding) {
    namesChoice_ = encoding;
    view_.SetNamesChoice(encoding);
    // The selection survives the change because its keys hold names as stored, not as shown.
    // During a command, the choice is kept but nothing is read.
    if (!folder_.empty() && !commands_.Busy()) Load(KeysOf(selected_), true);
}

void TFolderWindow::DropHiddenSelection() {
    // A position below 0 means the row is not shown. A current row that went out of sight gives
    // way to the first row still selected.
    std::erase_if(selected_, [this](std::int32_t r) { return rows_.PositionOf(r) < 0; });
    if (rows_.PositionOf(current_) < 0) current_ = selected_.empty() ? -1 : selected_.front();
    ShowSelection();
    RequestPreview(false);
}

void TFolderWindow::SetFilter(const std::string& pattern) {
    rows_.SetFilter(pattern);
    DropHiddenSelection();
}

void TFolderWindow::SetDuplicatesOnly(bool only) {
    rows_.SetDuplicatesOnly(only);
    view_.SetDuplicatesOnly(only);
    DropHiddenSelection();
}

void TFolderWindow::SortBy(TFolderColumn column) {
    rows_.SortBy(column);
    // Sorting moves rows but hides none, so the selection stays and no new preview is asked for;
    // only the view's positions change.
    ShowSelection();
}

void TFolderWindow::ShowSelection() {
    // selected_ holds row numbers, the view wants positions in the shown order. Rows 2 and 5 shown
    // at 7 and 3 go out as 3, 7, hence the sort.
    std::vector<std::int32_t> rows;
    rows.reserve(selected_.size());
    for (const std::int32_t r : selected_)
        if (const std::int32_t at = rows_.PositionOf(r); at >= 0) rows.push_back(at);
    std::sort(rows.begin(), rows.end());
    view_.RowsChanged(rows, rows_.PositionOf(current_));
    ShowStatus();
}

void TFolderWindow::SelectionChanged(const std::vector<std::int32_t>& rows, std::int32_t current) {
    selected_.clear();
    selected_.reserve(rows.size());
    // The way back from ShowSelection: the view's positions become row numbers, which stay valid
    // when the table is sorted or filtered. Positions outside the shown rows are ignored.
    for (const std::int32_t at : rows)
        if (at >= 0 && at < rows_.ShownCount()) selected_.push_back(rows_.ShownRow(at));
    current_ = current >= 0 && current < rows_.ShownCount() ? rows_.ShownRow(current) : -1;
    ShowStatus();
    RequestPreview(false);
}

std::int32_t TFolderWindow::FindTyped(const std::string& typed, std::int32_t after) const {
    return rows_.FindByPrefix(typed, after);
}

// ---- Rows by key ----

std::vector<TFolderWindow::TRowKey> TFolderWindow::KeysOf(
    const std::vector<std::int32_t>& rows) const {
    std::vector<std::int32_t> members;
    for (const std::int32_t r : rows)
        if (!rows_.Row(r).Unreadable()) members.push_back(r);
    const std::vector<TMemberKey> memberKeys = rows_.KeysOf(members);
    std::vector<TRowKey> keys;
    keys.reserve(rows.size());
    // Counts member rows only, as memberKeys has no entry for unreadable ones. With a member, an
    // unreadable archive and a member, m goes 0, stays, then 1, while `keys` still gets one entry
    // per row.
    std::size_t m = 0;
    for (const std::int32_t r : rows) {
        const std::string& archive = rows_.ArchivePath(rows_.Row(r).Archive);
        if (rows_.Row(r).Unreadable())
            keys.push_back({archive, {"", -1}});
        else
            keys.push_back({archive, memberKeys[m++]});
    }
    return keys;
}

std::vector<std::int32_t> TFolderWindow::RowsOf(const std::vector<TRowKey>& keys) const {
    if (keys.empty()) return {};
    std::unordered_map<std::string, std::int32_t> archives;
    for (std::int32_t a = 0; a < rows_.ArchiveCount(); ++a)
        archives.emplace(rows_.ArchivePath(a), a);
    // Each archive asked for: its members by key, counted once.
    std::map<std::int32_t, std::map<std::pair<std::string, std::int32_t>, std::int32_t>> byKey;
    std::vector<std::int32_t> rows;
    // A key whose archive or member is no longer there adds no row, so the result may be shorter
    // than `keys`.
    for (const TRowKey& key : keys) {
        const auto found = archives.find(key.Archive);
        if (found == archives.end()) continue;
        const std::int32_t archive = found->second;
        // If that archive can be read now, it has no such row and nothing is selected for it.
        if (key.Member.Occurrence < 0) {  // the row of an archive not read
            for (std::int32_t r = 0; r < rows_.RowCount(); ++r)
                if (rows_.Row(r).Archive == archive && rows_.Row(r).Unreadable()) rows.push_back(r);
            continue;
        }
        // `fresh` is true only for the first key of an archive, so many selected members of one
        // archive cost one pass over its entries.
        auto [members, fresh] = byKey.try_emplace(archive);
        if (fresh) {
            std::unordered_map<std::string, std::int32_t> seen;
            // RowOf answers below 0 past the archive's last entry, which ends the loop.
            for (std::int32_t e = 0, r; (r = rows_.RowOf(archive, e)) >= 0; ++e) {
                std::string stored = rows_.StoredName(r);
                // Numbers equal stored names in entry order: a, b, a become (a, 0), (b, 0), (a,
                // 1). It reads `stored` before the next line moves it away.
                const std::int32_t occurrence = seen[stored]++;
                members->second.emplace(std::make_pair(std::move(stored), occurrence), r);
            }
        }
        const auto row = members->second.find({key.Member.Stored, key.Member.Occurrence});
        if (row != members->second.end()) rows.push_back(row->second);
    }
    std::sort(rows.begin(), rows.end());
    // Keys given twice lead to the same row, which is kept once.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

TArchiveRow TFolderWindow::MemberRow(std::int32_t row) const {
    const TFolderRow& r = rows_.Row(row);
    TArchiveRow member;
    member.Index = r.Index;
    // The name as stored goes along with the shown one, which depends on the code page chosen.
    member.Stored = rows_.StoredName(row);
    member.Shown = r.Name;
    member.NameIsText = r.NameIsText;
    member.Offset = r.Offset;
    member.Size = r.Size;
    member.Length = r.Length;
    member.Checked = r.Checked;
    member.Damaged = r.Damaged;
    member.State = rows_.StateOf(row);
    return member;
}

}  // namespace kelvorn_ui
