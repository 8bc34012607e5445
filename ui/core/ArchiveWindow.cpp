#include "ArchiveWindow.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <unordered_map>

#include "WindowLogic.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/DeepCheck.h"
#include "jfl/DirectoryListing.h"
#include "jfl/EntryReading.h"
#include "jfl/JFLCommands.h"
#include "jfl/NameText.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

namespace {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;
using Clock = std::chrono::steady_clock;

// The check decodes members for this long, then lets the file go and waits its turn again, so
// a preview or a command never waits longer than this for the worker.
constexpr auto kCheckSlice = std::chrono::milliseconds(40);
// A command's progress reaches the status bar at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// The window's paths are UTF-8 text (on systems whose paths are bytes, the bytes themselves).
std::string ShownPath(const std::string& path) {
    static const JFLFile::TJFLNames utf8("UTF-8");
    return JFLFile::ShowJFLName(path, utf8).Text;
}

std::string ArchiveName(const std::string& path) {
    return ShownPath(JFLFile::ExtractFileName(path));
}

// The compression an edit encodes new members with, as the options state said when it started.
class TFixedOptions final : public JFLFile::TJFLOptions {
  public:
    explicit TFixedOptions(const JFLFile::TJFLOptions& o)
        : rle_(o.RLECompression()), bitmapsOnly_(o.CompressOnlyBitmaps()) {}
    bool RLECompression() const override { return rle_; }
    bool CompressOnlyBitmaps() const override { return bitmapsOnly_; }
    bool GenerateDescription() const override { return false; }
    std::string DescriptionPath() const override { return ""; }

  private:
    bool rle_, bitmapsOnly_;
};

// The entries of `archive` that the keys name, in table order. Raises EJFLError naming a key
// the archive no longer holds (the file changed since it was shown).
std::vector<std::int32_t> Resolve(const TJFLArchive& archive, const std::vector<TMemberKey>& keys) {
    std::unordered_map<std::string, std::vector<std::int32_t>> byName;
    for (std::int32_t i = 0; i < archive.Count(); ++i)
        byName[JFLFile::ConvertJFLFileNameToString(
                   archive.Entries()[static_cast<std::size_t>(i)].Name)]
            .push_back(i);
    std::vector<std::int32_t> entries;
    for (const TMemberKey& key : keys) {
        const auto found = byName.find(key.Stored);
        if (found == byName.end() || key.Occurrence < 0 ||
            static_cast<std::size_t>(key.Occurrence) >= found->second.size())
            throw JFLFile::EJFLError(Concat(JFLFile::Quoted(ShownPath(key.Stored)),
                                            " is no longer a member of ",
                                            JFLFile::Quoted(ShownPath(archive.Path()))));
        entries.push_back(found->second[static_cast<std::size_t>(key.Occurrence)]);
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

// The keys of the entries of a table.
std::vector<TMemberKey> KeysOf(const JFLFile::TJFLFileEntries& table,
                               const std::vector<std::int32_t>& entries) {
    std::unordered_map<std::string, std::int32_t> seen;
    std::vector<TMemberKey> all;
    all.reserve(table.size());
    for (const JFLFile::TJFLFileEntry& e : table) {
        std::string stored = JFLFile::ConvertJFLFileNameToString(e.Name);
        const std::int32_t occurrence = seen[stored]++;
        all.push_back({std::move(stored), occurrence});
    }
    std::vector<TMemberKey> keys;
    for (const std::int32_t i : entries) keys.push_back(all[static_cast<std::size_t>(i)]);
    return keys;
}

}  // namespace

// The background check between its steps.
struct TCheckState {
    std::unique_ptr<JFLFile::TJFLDeepCheck> Check;
    std::size_t FindingsPosted = 0;
};

// A command's overall bar: its position reaches the status bar through the post queue.
class TCommandProgress final : public JFLFile::TJFLProgressBar {
  public:
    TCommandProgress(TPostQueue& posts, std::function<void(std::int32_t, std::int32_t)> show)
        : posts_(posts), show_(std::move(show)) {}
    void SetMin(std::int32_t) override {}
    void SetMax(std::int32_t v) override { max_ = v; }
    void SetPosition(std::int32_t v) override {
        position_ = v;
        if (v > done_) done_ = v;
        const Clock::time_point now = Clock::now();
        if (now - shown_ < kProgressInterval) return;
        shown_ = now;
        posts_.Post([show = show_, done = done_, max = max_] { show(done, max); });
    }
    std::int32_t Position() const override { return position_; }

  private:
    TPostQueue& posts_;
    std::function<void(std::int32_t, std::int32_t)> show_;
    std::int32_t position_ = 0, done_ = 0, max_ = -1;
    Clock::time_point shown_{};
};

// ---- Choices and arguments ----

std::vector<std::string> NameEncodingChoices() {
    static const char* const kOffered[] = {
        "UTF-8",      "CP1250",     "CP1251",     "CP1252",     "CP1253", "CP1254",
        "CP1255",     "CP1256",     "CP1257",     "CP1258",     "CP866",  "Shift_JIS",
        "GBK",        "GB18030",    "CP949",      "Big5",       "KOI8-R", "KOI8-U",
        "ISO-8859-1", "ISO-8859-2", "ISO-8859-5", "ISO-8859-15"};
    std::vector<std::string> choices{""};
    for (const char* name : kOffered) {
        const std::string canonical = JFLFile::CanonicalNameEncoding(name);
        if (!canonical.empty() &&
            std::find(choices.begin(), choices.end(), canonical) == choices.end())
            choices.push_back(canonical);
    }
    return choices;
}

std::string NamesChoiceLabel(const std::string& encoding) {
    return encoding.empty() ? "As stored" : encoding;
}

TWindowArguments ParseWindowArguments(const std::vector<std::string>& args) {
    TWindowArguments parsed;
    const std::string usage = "usage: kelvorn [--names ENCODING] [ARCHIVE]";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--names" || a.starts_with("--names=")) {
            const std::string value =
                a == "--names" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(8);
            parsed.Names = JFLFile::CanonicalNameEncoding(value);
            if (parsed.Names.empty()) {
                parsed.Error = Concat("Unknown encoding for names: \"", value, "\"\n", usage);
                return parsed;
            }
        } else if (a.starts_with("-") && a.size() > 1 && !parsed.Archive) {
            parsed.Error = Concat("Unknown option \"", a, "\"\n", usage);
            return parsed;
        } else if (!parsed.Archive) {
            parsed.Archive = a;
        } else {
            parsed.Error = Concat("One archive at a time: \"", a, "\" is one too many\n", usage);
            return parsed;
        }
    }
    return parsed;
}

// ---- The window ----

TArchiveWindow::TArchiveWindow(TArchiveView& view, const JFLFile::TJFLOptions* options)
    : view_(view), options_(options), posts_([this] { view_.WakeUp(); }) {
    worker_.Queue([] { TTemporaryRoot::RemoveLeftovers(); });
    view_.SetCaption("Kelvorn");
    ShowStatus();
}

TArchiveWindow::~TArchiveWindow() {
    worker_.StopAll();
    worker_.RunAndWait([this] {
        reader_.Reset();
        temporary_.reset();
    });
}

void TArchiveWindow::WaitIdle() {
    // Until a round of the worker's work and what it posted starts nothing more.
    for (;;) {
        worker_.Drain();
        if (posts_.RunPosted() == 0 && !checking_ && !command_ && !ticking_) return;
    }
}

JFLFile::TJFLNames TArchiveWindow::ShownNames() const {
    return JFLFile::TJFLNames(namesChoice_);
}

JFLFile::TJFLNames TArchiveWindow::WorkingNames() const {
    return namesChoice_.empty() ? JFLFile::SystemTextNames() : JFLFile::TJFLNames(namesChoice_);
}

std::vector<TMemberKey> TArchiveWindow::SelectedKeys() const {
    std::vector<std::int32_t> entries = selected_;
    std::sort(entries.begin(), entries.end());
    std::vector<TMemberKey> keys;
    for (const std::int32_t e : entries) keys.push_back(rows_.Entry(e).Key());
    return keys;
}

std::vector<TMemberKey> TArchiveWindow::AllKeys() const {
    std::vector<TMemberKey> keys;
    for (std::int32_t e = 0; e < rows_.EntryCount(); ++e) keys.push_back(rows_.Entry(e).Key());
    return keys;
}

// ---- Reading the table ----

void TArchiveWindow::Open(const std::string& path) {
    path_ = path;
    rows_ = TArchiveRows();
    selected_.clear();
    current_ = previewed_ = -1;
    lastStatus_.clear();
    view_.SetFilterText("");
    view_.SetCaption(ArchiveName(path) + " - Kelvorn");
    view_.RowsChanged({}, -1);
    view_.ShowPreview(TPreview{});
    Load({}, false);
}

void TArchiveWindow::Load(std::vector<TMemberKey> select, bool keepView) {
    const std::uint64_t generation = ++generation_;
    workerGeneration_ = generation;
    checking_ = false;
    checked_ = 0;
    archiveFindings_ = 0;
    previewed_ = -1;
    worker_.StopAll();  // a check or preview of the table read before
    const std::string path = path_;
    const JFLFile::TJFLNames names = ShownNames();
    if (!keepView) lastStatus_ = "Reading...";
    ShowStatus();
    worker_.Queue([this, generation, path, names, select = std::move(select)] {
        try {
            reader_.OpenForReading(path);  // names as bytes: the window reads them itself
            auto rows = std::make_shared<TArchiveRows>();
            rows->Load(reader_.Entries(), names);
            reader_.Close();
            posts_.Post([this, generation, rows, select] {
                if (generation != generation_) return;
                rows->Arrange(rows_.Filter(), rows_.SortColumn(), rows_.Descending());
                rows_ = std::move(*rows);
                selected_ = rows_.EntriesOf(select);
                current_ = selected_.empty() ? -1 : selected_.front();
                if (lastStatus_ == "Reading...") lastStatus_.clear();
                ShowSelection();
                StartCheck(generation);
                RequestPreview(false);
            });
        } catch (const std::exception& e) {
            reader_.Reset();
            posts_.Post([this, generation, message = JFLFile::ExplainedError(e)] {
                if (generation != generation_) return;
                rows_.Clear();
                selected_.clear();
                lastStatus_ = "Not read";
                view_.RowsChanged({}, -1);
                ShowStatus();
                Failed(message);
            });
        }
    });
}

void TArchiveWindow::Activated() {
    if (path_.empty() || command_) return;
    const std::uint64_t generation = generation_;
    worker_.Queue([this, generation] {
        if (generation != workerGeneration_ || !reader_.ChangedOnDisk()) return;
        posts_.Post([this, generation] {
            if (generation == generation_ && !command_) Load(SelectedKeys(), true);
        });
    });
}

void TArchiveWindow::SetNames(const std::string& encoding) {
    namesChoice_ = encoding;
    rows_.ShowNames(ShownNames());
    view_.SetNamesChoice(encoding);
    ShowSelection();
    previewed_ = -1;
    RequestPreview(false);
}

// ---- The background check ----

void TArchiveWindow::StartCheck(std::uint64_t generation) {
    checking_ = true;
    checked_ = 0;
    ShowStatus();
    auto state = std::make_shared<TCheckState>();
    worker_.Queue([this, generation, state] { CheckSlice(generation, state); });
}

void TArchiveWindow::CheckSlice(std::uint64_t generation, std::shared_ptr<TCheckState> state) {
    if (generation != workerGeneration_) return;
    try {
        reader_.Reopen();
        if (!state->Check) state->Check = std::make_unique<JFLFile::TJFLDeepCheck>(reader_);
        JFLFile::TJFLDeepCheck& check = *state->Check;
        const std::int32_t from = check.Checked();
        const Clock::time_point until = Clock::now() + kCheckSlice;
        bool more;
        do {
            more = check.Step(reader_, 16);
        } while (more && Clock::now() < until);
        reader_.Close();

        const std::int32_t to = check.Checked();
        std::vector<std::int64_t> lengths(check.Lengths().begin() + from,
                                          check.Lengths().begin() + to);
        std::vector<JFLFile::TJFLFinding> findings(
            check.Findings().begin() + static_cast<std::ptrdiff_t>(state->FindingsPosted),
            check.Findings().end());
        state->FindingsPosted = check.Findings().size();
        posts_.Post([this, generation, from, to, more, lengths = std::move(lengths),
                     findings = std::move(findings)] {
            if (generation != generation_) return;
            for (std::int32_t i = from; i < to; ++i)
                rows_.SetChecked(i, lengths[static_cast<std::size_t>(i - from)], false, {});
            for (const JFLFile::TJFLFinding& f : findings) {
                if (f.Entry < 0)
                    archiveFindings_ += f.Damage ? 1 : 0;
                else
                    rows_.AddFinding(f.Entry, f.Damage, f.What);
            }
            checked_ = to;
            checking_ = more;
            view_.CellsChanged();
            ShowStatus();
        });
        if (more) worker_.Queue([this, generation, state] { CheckSlice(generation, state); });
    } catch (const JFLFile::EJFLArchiveChanged&) {
        reader_.Discard();
        posts_.Post([this, generation] {
            if (generation == generation_ && !command_) Load(SelectedKeys(), true);
        });
    } catch (const JFLFile::EJFLInterrupted&) {
        reader_.Discard();  // stopped for a newer table, or the window closing
    } catch (const std::exception& e) {
        reader_.Discard();
        posts_.Post([this, generation, message = JFLFile::ExplainedError(e)] {
            if (generation != generation_) return;
            checking_ = false;
            lastStatus_ = "The check stopped: " + message;
            ShowStatus();
        });
    }
}

void TArchiveWindow::Check() {
    if (path_.empty() || command_) return;
    Load(SelectedKeys(), true);
}

// ---- Filter, sort, selection ----

void TArchiveWindow::SetFilter(const std::string& pattern) {
    rows_.SetFilter(pattern);
    // What the filter hides is no longer chosen: a command never acts on rows out of sight.
    std::erase_if(selected_, [this](std::int32_t e) { return rows_.PositionOf(e) < 0; });
    if (rows_.PositionOf(current_) < 0) current_ = selected_.empty() ? -1 : selected_.front();
    ShowSelection();
    RequestPreview(false);
}

void TArchiveWindow::ClearFilter() {
    view_.SetFilterText("");
    SetFilter("");
}

void TArchiveWindow::SortBy(TColumn column) {
    rows_.SortBy(column);
    ShowSelection();
}

void TArchiveWindow::ShowSelection() {
    std::vector<std::int32_t> rows;
    rows.reserve(selected_.size());
    for (const std::int32_t e : selected_)
        if (const std::int32_t at = rows_.PositionOf(e); at >= 0) rows.push_back(at);
    std::sort(rows.begin(), rows.end());
    view_.RowsChanged(rows, rows_.PositionOf(current_));
    ShowStatus();
}

void TArchiveWindow::SelectionChanged(const std::vector<std::int32_t>& rows, std::int32_t current) {
    selected_.clear();
    selected_.reserve(rows.size());
    for (const std::int32_t at : rows)
        if (at >= 0 && at < rows_.ShownCount()) selected_.push_back(rows_.Shown(at).Index);
    current_ = current >= 0 && current < rows_.ShownCount() ? rows_.Shown(current).Index : -1;
    ShowStatus();
    RequestPreview(false);
}

std::int32_t TArchiveWindow::FindTyped(const std::string& typed, std::int32_t after) const {
    return rows_.FindByPrefix(typed, after);
}

void TArchiveWindow::ShowStatus() {
    std::vector<std::string> parts;
    if (path_.empty()) {
        parts.push_back("No archive open");
    } else {
        parts.push_back(Concat(Plural(rows_.EntryCount(), "entry", "entries"), ", ",
                               Plural(rows_.TotalLength(), "byte", "bytes"),
                               checking_ ? " so far" : ""));
        if (rows_.ShownCount() != rows_.EntryCount())
            parts.push_back(Concat(rows_.ShownCount(), " shown"));
        if (!selected_.empty()) {
            std::int64_t length = 0;
            for (const std::int32_t e : selected_)
                length += std::max<std::int64_t>(0, rows_.Entry(e).Length);
            parts.push_back(
                Concat(selected_.size(), " selected, ", Plural(length, "byte", "bytes")));
        }
        const std::int32_t damaged = rows_.DamagedCount() + archiveFindings_;
        if (checking_ && rows_.EntryCount() > 0)
            parts.push_back(Concat(
                "Checking ", static_cast<std::int64_t>(checked_) * 100 / rows_.EntryCount(), "%"));
        else if (!checking_ && lastStatus_ != "Not read")
            parts.push_back(damaged == 0 ? std::string("No damage found")
                                         : Concat(damaged, damaged == 1 ? " damage finding"
                                                                        : " damage findings"));
    }
    if (command_)
        parts.push_back(command_->Total > 0 ? Concat(command_->Verb, " ", command_->Done, " of ",
                                                     command_->Total, " (Esc cancels)")
                                            : command_->Verb + "... (Esc cancels)");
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

// ---- Preview ----

void TArchiveWindow::RequestPreview(bool anyway) {
    if (selected_.size() != 1) {
        if (previewed_ != -1 || selected_.empty()) view_.ShowPreview(TPreview{});
        previewed_ = -1;
        latestPreview_ = -1;
        return;
    }
    const std::int32_t entry = selected_.front();
    if (!anyway && previewed_ == entry) return;
    previewed_ = entry;
    latestPreview_ = entry;
    const TArchiveRow row = rows_.Entry(entry);
    if (!anyway &&
        (row.Length > kPreviewLimit || (row.Length < 0 && row.StoredBytes() > kPreviewLimit))) {
        view_.ShowPreview(TooLargePreview(row));
        return;
    }
    const std::uint64_t generation = generation_;
    const JFLFile::TJFLNames names = ShownNames();
    worker_.Queue(
        [this, generation, entry, row, names, anyway] {
            if (generation != workerGeneration_ || latestPreview_ != entry) return;
            struct TFull {};
            TPreview preview;
            try {
                reader_.Reopen();
                std::vector<std::uint8_t> bytes;
                // Its length when the check has told it, else about what it stores.
                bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(
                    row.Length >= 0 ? row.Length : row.StoredBytes(), kPreviewLimit + 1)));
                JFLFile::TDecodeResult decoded;
                bool complete = true;
                try {
                    decoded = JFLFile::DecodeJFLEntry(
                        reader_, reader_.Entries()[static_cast<std::size_t>(entry)],
                        [&](const std::uint8_t* b, std::size_t n) {
                            bytes.insert(bytes.end(), b, b + n);
                            if (!anyway && static_cast<std::int64_t>(bytes.size()) > kPreviewLimit)
                                throw TFull{};
                        });
                } catch (const TFull&) {
                    complete = false;
                }
                reader_.Close();
                preview = complete
                              ? MakePreview(row, std::move(bytes), true, decoded.EndedEarly, names)
                              : TooLargePreview(row);
            } catch (const JFLFile::EJFLArchiveChanged&) {
                reader_.Discard();
                posts_.Post([this, generation] {
                    if (generation == generation_ && !command_) Load(SelectedKeys(), true);
                });
                return;
            } catch (const JFLFile::EJFLInterrupted&) {
                reader_.Discard();
                return;
            } catch (const std::bad_alloc&) {
                reader_.Discard();
                preview.Kind = TPreview::kFailed;
                preview.Entry = entry;
                preview.Facts = FactsOf(row, row.Length);
                preview.Text = "Not read: too large for the memory at hand";
            } catch (const std::exception& e) {
                reader_.Discard();
                preview.Kind = TPreview::kFailed;
                preview.Entry = entry;
                preview.Facts = FactsOf(row, row.Length);
                preview.Text = "Not read: " + JFLFile::ExplainedError(e);
            }
            posts_.Post([this, generation, entry, preview = std::move(preview)] {
                if (generation == generation_ && previewed_ == entry) view_.ShowPreview(preview);
            });
        },
        true);
}

void TArchiveWindow::PreviewAnyway() {
    RequestPreview(true);
}

// ---- Commands ----

void TArchiveWindow::Failed(const std::string& message) {
    if (view_.ShowErrorBox(ErrorBoxText(message))) view_.EndProgram();
}

void TArchiveWindow::RunCommand(const std::string& verb, std::int32_t total, TJob job) {
    if (command_ || path_.empty()) return;
    command_ = TCommand{verb, 0, total};
    commandCancelled_ = std::make_shared<std::atomic<bool>>(false);
    ShowStatus();
    auto options = std::make_shared<TFixedOptions>(
        JFLFile::OptionsOf({nullptr, nullptr, nullptr, options_, nullptr}));
    const std::uint64_t generation = generation_;
    worker_.Queue(
        [this, verb, generation, options, cancelled = commandCancelled_, job = std::move(job)] {
            TCommandProgress progress(posts_, [this](std::int32_t done, std::int32_t max) {
                if (!command_) return;
                command_->Done = done;
                if (max > 0 && command_->Total == 0) command_->Total = max;
                ShowStatus();
            });
            const JFLFile::TJFLSinks sinks{nullptr, &progress, nullptr, options.get(), nullptr};
            TCommandResult result;
            std::string error;
            bool stopped = false;
            try {
                if (*cancelled) throw JFLFile::EJFLInterrupted(0);  // before it started
                result = job(sinks);
            } catch (const JFLFile::EJFLInterrupted&) {
                stopped = true;
            } catch (const std::bad_alloc&) {
                error = "Out of memory";
            } catch (const std::exception& e) {
                error = JFLFile::ExplainedError(e);
            }
            // A table that another program changed meanwhile is read again whatever happened.
            // A failed edit left the file as it was (and one held by another program could not
            // be read again now): the table stands.
            const bool changed = generation == workerGeneration_ && reader_.ChangedOnDisk();
            posts_.Post([this, verb, stopped, changed, error, result = std::move(result)] {
                command_.reset();
                lastStatus_ = stopped          ? verb + " cancelled"
                              : !error.empty() ? verb + " failed"
                                               : result.Status;
                if (result.Reload || changed)
                    Load(result.Select.empty() ? SelectedKeys() : result.Select, true);
                else
                    ShowStatus();
                if (!error.empty()) Failed(error);
            });
        },
        false, true);
}

void TArchiveWindow::Cancel() {
    if (!command_) return;
    *commandCancelled_ = true;
    worker_.Cancel();
}

void TArchiveWindow::Extract(std::vector<TMemberKey> keys) {
    if (keys.empty() || command_) return;
    std::string folder;
    if (!view_.PickFolder(folder)) return;
    const std::string path = path_;
    const JFLFile::TJFLNames names = WorkingNames();
    const auto total = static_cast<std::int32_t>(keys.size());
    RunCommand("Extracting", total, [path, names, folder, keys](const JFLFile::TJFLSinks& sinks) {
        TJFLArchive archive;
        const JFLFile::TJFLExtracted done =
            JFLFile::ReadJFLArchive(archive, path, names, [&](TJFLArchive& a) {
                return JFLFile::ExtractJFLEntries(a, Resolve(a, keys), folder, sinks);
            });
        return TCommandResult{
            Concat("Extracted ", Plural(done.Files, "member", "members"), " (",
                   Plural(done.Bytes, "byte", "bytes"), ") into ", ShownPath(folder)),
            false,
            {}};
    });
}

void TArchiveWindow::ExtractSelected() {
    Extract(SelectedKeys());
}

void TArchiveWindow::ExtractAll() {
    Extract(AllKeys());
}

// ---- Drag out ----

std::uint64_t TArchiveWindow::BeginDrag() {
    if (selected_.empty() || command_) return 0;
    drags_.push_back({SelectedKeys(), {}, false});
    return drags_.size();
}

std::vector<std::string> TArchiveWindow::DragFiles(std::uint64_t drag) {
    if (drag == 0 || drag > drags_.size()) return {};
    TDrag& d = drags_[drag - 1];
    if (d.Written) return d.Paths;
    d.Written = true;
    std::string error;
    const std::string path = path_;
    const JFLFile::TJFLNames names = WorkingNames();
    worker_.RunAndWait([&] {
        try {
            const std::string folder = temporary_->NewFolder("drag");
            TJFLArchive archive;
            JFLFile::ReadJFLArchive(archive, path, names, [&](TJFLArchive& a) {
                JFLFile::ExtractJFLEntries(a, Resolve(a, d.Keys), folder, {}, &d.Paths);
            });
        } catch (const std::exception& e) {
            error = JFLFile::ExplainedError(e);
        }
    });
    // Not while the drop waits for its answer: once the drag is over.
    if (!error.empty()) posts_.Post([this, error] { Failed(error); });
    return d.Paths;
}

// ---- Editing ----

void TArchiveWindow::Edit(const std::string& verb, std::function<void(JFLFile::TJFLEdit&)> plan) {
    const std::string path = path_;
    const JFLFile::TJFLNames names = WorkingNames();
    RunCommand(verb, 0, [path, names, plan = std::move(plan)](const JFLFile::TJFLSinks& sinks) {
        TJFLArchive archive;
        const JFLFile::TJFLEdit edit = JFLFile::EditJFLArchive(archive, path, names, sinks, plan);
        TCommandResult result;
        result.Reload = true;
        if (edit.Changes.empty()) {
            result.Status = "Nothing to change";
            return result;
        }
        result.Status = Concat("Edited: ", JFLFile::JFLChangeCounts(edit.Changes));
        // The members the edit wrote, by where they stand in the new table.
        std::vector<std::int32_t> written;
        std::int32_t at = 0;
        for (const JFLFile::TJFLEditedEntry& e : edit.Entries) {
            if (e.Removed) continue;
            if (!e.File.empty() || e.Name) written.push_back(at);
            ++at;
        }
        result.Select = KeysOf(archive.Entries(), written);
        return result;
    });
}

void TArchiveWindow::AddFiles(const std::vector<std::string>& paths) {
    if (paths.empty() || path_.empty() || command_) return;
    // The files, as update takes a folder's: its files, not its subfolders.
    std::vector<std::string> files;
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
    for (std::int32_t e = 0; e < rows_.EntryCount(); ++e) held.emplace(rows_.Entry(e).Stored, e);
    std::vector<std::string> taken;
    try {
        for (const std::string& f : files) {
            const std::string stored =
                JFLFile::ConvertJFLFileNameToString(names.Stored(JFLFile::ExtractFileName(f)));
            if (held.count(stored)) taken.push_back(ShownPath(JFLFile::ExtractFileName(f)));
        }
    } catch (const std::exception& e) {
        Failed(JFLFile::ExplainedError(e));
        return;
    }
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
    Edit("Adding", [files, replace](JFLFile::TJFLEdit& edit) {
        for (const std::string& f : files) {
            const std::string name = JFLFile::ExtractFileName(f);
            if (!replace && edit.Archive->IndexByName(name) >= 0) continue;
            JFLFile::PlanJFLAdd(edit, f, name, replace);
        }
    });
}

void TArchiveWindow::AddPicked() {
    std::vector<std::string> files;
    if (!path_.empty() && !command_ && view_.PickFiles(files)) AddFiles(files);
}

void TArchiveWindow::DropFiles(const std::vector<std::string>& paths, std::int32_t at) {
    if (path_.empty() || command_) return;
    if (paths.size() == 1 && at >= 0 && at < rows_.ShownCount()) {
        bool folder = false;
        worker_.RunAndWait([&] { folder = JFLFile::DirectoryExists(paths.front()); });
        if (!folder) {
            const TMemberKey key = rows_.Shown(at).Key();
            const std::string file = paths.front();
            Edit("Replacing", [key, file](JFLFile::TJFLEdit& edit) {
                JFLFile::PlanJFLReplace(edit, Resolve(*edit.Archive, {key}).front(), file);
            });
            return;
        }
    }
    AddFiles(paths);
}

void TArchiveWindow::ReplaceSelected(const std::string& file) {
    if (selected_.size() != 1 || command_) return;
    const TMemberKey key = rows_.Entry(selected_.front()).Key();
    Edit("Replacing", [key, file](JFLFile::TJFLEdit& edit) {
        JFLFile::PlanJFLReplace(edit, Resolve(*edit.Archive, {key}).front(), file);
    });
}

void TArchiveWindow::ReplaceSelectedPicked() {
    std::string file;
    if (selected_.size() == 1 && !command_ && view_.PickFile(file)) ReplaceSelected(file);
}

std::string TArchiveWindow::Rename(std::int32_t at, const std::string& typed) {
    if (at < 0 || at >= rows_.ShownCount()) return "";
    if (command_) return "Another command is running";
    const TArchiveRow& row = rows_.Shown(at);
    std::string stored;
    try {
        stored = JFLFile::JFLNameFromText(typed, ShownNames());
    } catch (const std::exception& e) {
        return e.what();
    }
    if (stored == row.Stored) return "";
    // The name as the edit reads names: the bytes, or with a code page the text they spell.
    const JFLFile::TJFLNames names = WorkingNames();
    std::string name = stored;
    if (!names.Encoding().empty() && !names.Decode(stored, name))
        return Concat("The name is not ", names.Encoding(), " text");
    // The edit's own checks, against the table as it was read, before the edit starts.
    std::string refusal;
    worker_.RunAndWait([&] {
        try {
            refusal = JFLFile::RefusedJFLRename(reader_.Entries(), path_, names,
                                                Resolve(reader_, {row.Key()}).front(), name);
        } catch (const std::exception& e) {
            refusal = JFLFile::ExplainedError(e);
        }
    });
    if (!refusal.empty()) return refusal;
    const TMemberKey key = row.Key();
    Edit("Renaming", [key, name](JFLFile::TJFLEdit& edit) {
        JFLFile::PlanJFLRename(edit, Resolve(*edit.Archive, {key}).front(), name);
    });
    return "";
}

void TArchiveWindow::DeleteSelected() {
    if (selected_.empty() || command_) return;
    const std::vector<TMemberKey> keys = SelectedKeys();
    const TAnswer answer = view_.Ask(
        Concat("Delete ", Plural(static_cast<std::int64_t>(keys.size()), "member", "members"),
               " from ", ArchiveName(path_), "?"),
        {TAnswer::Yes, TAnswer::No});
    if (answer != TAnswer::Yes) return;
    Edit("Deleting", [keys](JFLFile::TJFLEdit& edit) {
        for (const std::int32_t i : Resolve(*edit.Archive, keys)) JFLFile::PlanJFLRemove(edit, i);
    });
}

void TArchiveWindow::OpenSelectedInProgram() {
    if (selected_.size() != 1 || command_) return;
    const TArchiveRow& row = rows_.Entry(selected_.front());
    const TMemberKey key = row.Key();
    const std::string shown = row.Shown;
    const std::string path = path_;
    const JFLFile::TJFLNames names = WorkingNames();
    RunCommand("Opening", 1, [this, path, names, key, shown](const JFLFile::TJFLSinks& sinks) {
        const std::string folder = temporary_->NewFolder("edit");
        std::vector<std::string> written;
        TJFLArchive archive;
        JFLFile::ReadJFLArchive(archive, path, names, [&](TJFLArchive& a) {
            JFLFile::ExtractJFLEntries(a, Resolve(a, {key}), folder, sinks, &written);
        });
        if (written.empty()) throw JFLFile::EJFLError("Nothing was written to open");
        TOpened opened{key, shown, written.front(), {}, false};
        JFLFile::platform::StampAt(opened.Path, opened.Stamp);
        posts_.Post([this, opened] {
            opened_.push_back(opened);
            if (!view_.OpenWithSystem(opened.Path))
                Failed(Concat("No program is set to open ", JFLFile::Quoted(opened.Name)));
        });
        return TCommandResult{Concat("Opened ", shown, " in its program"), false, {}};
    });
}

void TArchiveWindow::Tick() {
    if (opened_.empty() || ticking_ || command_) return;
    ticking_ = true;
    std::vector<std::string> paths;
    for (const TOpened& o : opened_) paths.push_back(o.Path);
    worker_.Queue([this, paths] {
        std::vector<JFLFile::platform::TFileStamp> stamps(paths.size());
        std::vector<bool> there(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i)
            there[i] = JFLFile::platform::StampAt(paths[i], stamps[i]);
        posts_.Post([this, paths, stamps, there] {
            ticking_ = false;
            for (std::size_t i = 0; i < paths.size(); ++i) {
                // An editor that saves by writing a new file and renaming it over the old one
                // leaves a moment with no file: that is no change yet.
                const auto o = std::find_if(opened_.begin(), opened_.end(),
                                            [&](const TOpened& x) { return x.Path == paths[i]; });
                if (o == opened_.end() || !there[i] || stamps[i] == o->Stamp || o->Asking ||
                    command_)
                    continue;
                o->Asking = true;
                const TOpened asked = *o;  // the question's event loop may change opened_
                const TAnswer answer = view_.Ask(
                    Concat(asked.Name, " was changed. Put it back into ", ArchiveName(path_), "?"),
                    {TAnswer::Yes, TAnswer::No});
                for (TOpened& x : opened_)
                    if (x.Path == asked.Path) {
                        x.Stamp = stamps[i];
                        x.Asking = false;
                    }
                if (answer == TAnswer::Yes) {
                    const TMemberKey key = asked.Key;
                    const std::string file = asked.Path;
                    Edit("Replacing", [key, file](JFLFile::TJFLEdit& edit) {
                        JFLFile::PlanJFLReplace(edit, Resolve(*edit.Archive, {key}).front(), file);
                    });
                    return;  // one at a time: the rest wait for the next tick
                }
            }
        });
    });
}

void TArchiveWindow::OpenPicked() {
    std::string path;
    if (!command_ && view_.PickArchive(path)) Open(path);
}

void TArchiveWindow::CloseWindow() {
    worker_.StopAll();
    view_.CloseWindow();
}

}  // namespace kelvorn_ui
