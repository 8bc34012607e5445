// The folder window's commands: extraction of the selected rows (each archive's members into a
// folder of its own, as extract --to writes them), the files a drag out carries (laid out as
// that extraction lays them out), the find in members that narrows the table, and a member
// opened in its archive's window.
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "FolderWindow.h"
#include "MemberKeys.h"
#include "WindowPaths.h"
#include "jfl/FileServices.h"
#include "jfl/FolderSearch.h"
#include "jfl/JFLErrors.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;

namespace {

// The last dot counts only past the first character of the file name, so a dot in a folder's name
// or at the start of the file name cuts nothing. "sprites/patch1.jfl" has its name at 8 and its
// dot at 14, giving "sprites/patch1"; "v1.2/patch" (name at 5, dot at 2) and "mods/.jfl" (both at
// 5) come back whole.
std::string WithoutExtension(const std::string& relative) {
    const std::size_t dot = relative.rfind('.');
    const std::size_t name = relative.size() - JFLFile::ExtractFileName(relative).size();
    return dot != std::string::npos && dot > name ? relative.substr(0, dot) : relative;
}

// An overall bar that counts on from the members of the archives before: each archive's
// extraction counts its own from 0.
class TCountingOn final : public JFLFile::TJFLProgressBar {
  public:
    explicit TCountingOn(JFLFile::TJFLProgressBar* bar) : bar_(bar) {}
    // Called after each archive with the members asked of it. After an archive of 40, position 10
    // in the next one reaches the bar as 50.
    void Next(std::int32_t members) {
        base_ += members;
        position_ = 0;
    }
    // An archive's own range is dropped: the bar behind spans all the archives, and one of them
    // must not set it again.
    void SetMin(std::int32_t) override {}
    void SetMax(std::int32_t) override {}
    void SetPosition(std::int32_t v) override {
        position_ = v;
        // There may be no bar to pass it on to: a drag out extracts with empty sinks.
        if (bar_) bar_->SetPosition(base_ + v);
    }
    // The position within the current archive, without the members counted before it.
    std::int32_t Position() const override { return position_; }

  private:
    JFLFile::TJFLProgressBar* bar_;
    std::int32_t base_ = 0, position_ = 0;
};

// The folder below `folder` made, each level that is missing: extract --to writes into a
// folder that is there.
std::string MadeBelow(const std::string& folder, const std::string& below) {
    std::string path = folder;
    // Parents come before children: "sprites/patch1" below "out" makes "out/sprites", then
    // "out/sprites/patch1". Levels already there are used as they are, so archives can share a
    // parent.
    for (const std::string_view part : JFLFile::SplitComponents(below)) {
        if (part.empty()) continue;
        path = JFLFile::JoinPath(path, part);
        if (!JFLFile::DirectoryExists(path)) JFLFile::CreateDir(path);
    }
    return path;
}

}  // namespace

std::vector<TFolderWindow::TArchivePart> TFolderWindow::PartsOf(
    std::vector<std::int32_t> rows) const {
    // `rows` is the method's own copy, so dropping and sorting leave the caller's selection as it
    // was.
    std::erase_if(rows, [this](std::int32_t r) { return rows_.Row(r).Unreadable(); });
    std::sort(rows.begin(), rows.end());  // the folder's order, each archive's rows together
    std::vector<TArchivePart> parts;
    // Taken after the filter and the sort: keys[i] has to belong to rows[i] in the loop below.
    const std::vector<TRowKey> keys = KeysOf(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TArchiveInfo& archive =
            archives_[static_cast<std::size_t>(rows_.Row(rows[i]).Archive)];
        // A new part starts when the path differs from the last part's. This leans on the sort
        // above: unsorted rows could split one archive into several parts.
        if (parts.empty() || parts.back().Path != archive.Path)
            parts.push_back({archive.Path, WithoutExtension(archive.Relative), {}});
        parts.back().Keys.push_back(keys[i].Member);
    }
    return parts;
}

// Static, with all it needs passed in: it runs in jobs off the window's thread, where rows_ and
// archives_ must not be read.
JFLFile::TJFLExtracted TFolderWindow::ExtractParts(const std::vector<TArchivePart>& parts,
                                                   const JFLFile::TJFLNames& names,
                                                   const std::string& folder,
                                                   const JFLFile::TJFLSinks& sinks,
                                                   std::vector<std::string>* written) {
    TCountingOn counting(sinks.Overall);
    // Only the overall bar is replaced; the other sinks go on to each archive's extraction
    // unchanged. `counting` lives on this stack, so `each` must not outlive the call.
    JFLFile::TJFLSinks each = sinks;
    each.Overall = &counting;
    JFLFile::TJFLExtracted total;
    for (const TArchivePart& part : parts) {
        const JFLFile::TJFLExtracted done = ExtractMembers(
            part.Path, names, part.Keys, MadeBelow(folder, part.Below), each, written);
        total.Files += done.Files;
        total.Bytes += done.Bytes;
        // Counts the keys asked for, as Extract does for the bar's total, rather than the files
        // written, so the next archive starts at its proper place.
        counting.Next(static_cast<std::int32_t>(part.Keys.size()));
    }
    return total;
}

void TFolderWindow::Extract(std::vector<std::int32_t> rows) {
    // While a folder is being read, the rows are about to be replaced or are already cleared.
    if (commands_.Busy() || reading_) return;
    // Rows become paths and member keys before the picker and the job, so neither depends on row
    // numbers that a new reading would change. With only unreadable archives' rows chosen, no
    // picker opens.
    std::vector<TArchivePart> parts = PartsOf(std::move(rows));
    if (parts.empty()) return;
    std::string folder;
    if (!view_.PickFolder(folder)) return;
    const JFLFile::TJFLNames names = WorkingNames();
    std::int32_t total = 0;
    for (const TArchivePart& part : parts) total += static_cast<std::int32_t>(part.Keys.size());
    // Counted now, because `parts` is moved into the job below.
    const auto archives = static_cast<std::int64_t>(parts.size());
    commands_.Run(
        "Extracting", total, nullptr,
        [parts = std::move(parts), names, folder, archives](const JFLFile::TJFLSinks& sinks) {
            const JFLFile::TJFLExtracted done = ExtractParts(parts, names, folder, sinks, nullptr);
            return Concat("Extracted ", Plural(done.Files, "member", "members"), " (",
                          Plural(done.Bytes, "byte", "bytes"), ") of ",
                          Plural(archives, "archive", "archives"), " into ", ShownPath(folder));
        },
        nullptr,
        [this](const TCommandOutcome& outcome) {
            // The status is set before the error is shown, so the status bar already tells the
            // outcome.
            lastStatus_ = outcome.Status;
            ShowStatus();
            if (!outcome.Error.empty()) Failed(outcome.Error);
        });
}

void TFolderWindow::ExtractSelected() {
    Extract(selected_);
}

void TFolderWindow::ExtractAll() {
    // Every row of the folder, including those a filter, the duplicates view or a find hides;
    // PartsOf leaves out the unreadable archives' rows.
    std::vector<std::int32_t> rows(static_cast<std::size_t>(rows_.RowCount()));
    for (std::int32_t r = 0; r < rows_.RowCount(); ++r) rows[static_cast<std::size_t>(r)] = r;
    Extract(std::move(rows));
}

// ---- Drag out ----

std::uint64_t TFolderWindow::BeginDrag() {
    // 0 stands for no drag: a command or a reading is under way, or no member is selected.
    if (commands_.Busy() || reading_) return 0;
    std::vector<TArchivePart> parts = PartsOf(selected_);
    if (parts.empty()) return 0;
    // Nothing is extracted here. The function holds its own keys and names, so a later change of
    // the selection does not change what this drag carries.
    return drags_.Begin([parts = std::move(parts), names = WorkingNames()](
                            const std::string& folder, std::vector<std::string>& paths) {
        ExtractParts(parts, names, folder, {}, nullptr);
        // The drop gets what the drag's folder holds at its top: a folder per archive (or per
        // folder of archives), as the extraction lays them out.
        std::set<std::string> tops;
        // The set keeps each top once: "sprites/patch1", "sprites/patch2" and "ui" give two paths,
        // "sprites" and "ui".
        for (const TArchivePart& part : parts)
            tops.insert(std::string(JFLFile::SplitComponents(part.Below).front()));
        for (const std::string& top : tops) paths.push_back(JFLFile::JoinPath(folder, top));
    });
}

std::vector<std::string> TFolderWindow::DragFiles(std::uint64_t drag) {
    std::string error;
    std::vector<std::string> paths = drags_.Files(drag, worker_, *temporary_, error);
    // Not while the drop waits for its answer: once the drag is over.
    if (!error.empty()) posts_.Post([this, error] { Failed(error); });
    return paths;
}

// ---- Find in members ----

void TFolderWindow::FindPicked() {
    if (folder_.empty() || commands_.Busy() || reading_) return;
    // The dialog edits a copy; when it is cancelled, lastFind_ stays as it was.
    TFindRequest request = lastFind_;
    // Before a first find, the code page starts as the one the names are read in. Later the last
    // find's own code page comes back with its text.
    if (request == TFindRequest{}) request.CodePage = namesChoice_;
    if (view_.AskFind(request)) Find(request);
}

void TFolderWindow::Find(const TFindRequest& request) {
    if (folder_.empty() || commands_.Busy() || reading_) return;
    // Kept before the text is parsed, so a refused text is there to correct when the dialog opens
    // again.
    lastFind_ = request;
    std::string bytes, sought;
    try {
        // `bytes` is what gets searched for, `sought` what the status shows. For hex that is the
        // parsed bytes, spaced evenly however they were typed.
        if (request.Hex) {
            bytes = JFLFile::JFLBytesOfHex(request.Text);
            sought = JFLFile::HexBytes(bytes, " ");
        } else {
            bytes = JFLFile::JFLTextBytes(request.Text, JFLFile::TJFLNames(request.CodePage));
            sought = JFLFile::Quoted(request.Text);
        }
    } catch (const std::exception& e) {
        view_.ShowRefusal(Concat("Nothing to find: ", e.what()));
        return;
    }
    struct TFound {
        std::vector<std::pair<std::string, JFLFile::TJFLFoundMember>> Members;  // by archive
    };
    // Shared by the job, which fills it, and the function run when the command ends, which reads
    // it.
    auto found = std::make_shared<TFound>();
    const std::string folder = folder_;
    const JFLFile::TJFLNames names = ShownNames();
    const auto archives = static_cast<std::int32_t>(archives_.size());
    const std::uint64_t generation = generation_;
    commands_.Run(
        "Finding", archives, nullptr,
        [folder, names, bytes, found, sought](const JFLFile::TJFLSinks& sinks) {
            JFLFile::TJFLFolderQuery query;
            query.Content = bytes;
            std::int32_t searched = 0;
            JFLFile::TJFLFolderSearchSinks each;
            each.Archive = [&](const JFLFile::TJFLFolderArchive& a,
                               std::vector<JFLFile::TJFLFoundMember>&& members) {
                for (JFLFile::TJFLFoundMember& m : members)
                    found->Members.emplace_back(a.Relative, std::move(m));
                if (sinks.Overall) sinks.Overall->SetPosition(++searched);
            };
            // An archive that cannot be read still moves the bar, since the bar's length counts
            // every archive of the table.
            each.Unreadable = [&](const JFLFile::TJFLUnreadable&) {
                if (sinks.Overall) sinks.Overall->SetPosition(++searched);
            };
            JFLFile::FindInJFLFolder(folder, query, names, each);
            const auto n = static_cast<std::int64_t>(found->Members.size());
            return Concat(n == 0 ? "Found no member" : "Found " + Plural(n, "member", "members"),
                          " holding ", sought, " (Esc shows every member)");
        },
        nullptr,
        [this, found, generation](const TCommandOutcome& outcome) {
            lastStatus_ = outcome.Status;
            // After an error, a stop or a new reading, the table keeps its rows: hits would be
            // partial, or meant for rows no longer there.
            if (outcome.Error.empty() && !outcome.Stopped && generation == generation_) {
                // The search names archives by relative path, the table by number. Hits in an
                // archive the table does not have are left out.
                std::map<std::string, std::int32_t> numbers;
                for (std::int32_t a = 0; a < rows_.ArchiveCount(); ++a)
                    numbers.emplace(rows_.ArchivePath(a), a);
                std::vector<TFolderHit> hits;
                for (const auto& [relative, member] : found->Members)
                    if (const auto a = numbers.find(relative); a != numbers.end())
                        hits.push_back({a->second, member.Index, member.FirstHit});
                rows_.SetHits(hits);
                // This updates the status bar too, through ShowSelection, which is why only the
                // other branch calls ShowStatus.
                DropHiddenSelection();
            } else {
                ShowStatus();
            }
            if (!outcome.Error.empty()) Failed(outcome.Error);
        });
}

// ---- A member in its archive's window ----

void TFolderWindow::OpenCurrentArchive() {
    // The current row comes first, else the first one selected; with neither, nothing opens.
    std::int32_t row = current_;
    if (row < 0 && !selected_.empty()) row = selected_.front();
    if (row < 0 || reading_) return;
    const TArchiveInfo& archive = archives_[static_cast<std::size_t>(rows_.Row(row).Archive)];
    std::vector<TMemberKey> member;
    // An unreadable archive's window is still opened, with no member named.
    if (!rows_.Row(row).Unreadable()) member.push_back(KeysOf({row}).front().Member);
    view_.OpenArchiveWindow(archive.Path, namesChoice_, member);
}

}  // namespace kelvorn_ui
