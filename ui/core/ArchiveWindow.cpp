// The archive window itself: made and ended, the names and keys its parts share, the status
// bar, and the command runner that every extraction and edit goes through.
#include "ArchiveWindow.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "ArchiveWindowParts.h"
#include "WindowLogic.h"
#include "jfl/NameText.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;

namespace {

using Clock = std::chrono::steady_clock;

// A command's progress reaches the status bar at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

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

}  // namespace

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

void TArchiveWindow::Run(TMenuCommand command) {
    switch (command) {
        case TMenuCommand::OpenArchive:
            return OpenPicked();
        case TMenuCommand::ExtractSelected:
            return ExtractSelected();
        case TMenuCommand::ExtractAll:
            return ExtractAll();
        case TMenuCommand::CheckArchive:
            return Check();
        case TMenuCommand::CloseWindow:
            return CloseWindow();
        case TMenuCommand::AddFiles:
            return AddPicked();
        case TMenuCommand::ReplaceSelected:
            return ReplaceSelectedPicked();
        case TMenuCommand::RenameMember:
            if (!path_.empty() && !command_) view_.StartRename();
            return;
        case TMenuCommand::DeleteMembers:
            return DeleteSelected();
        case TMenuCommand::OpenWithProgram:
            return OpenSelectedInProgram();
        case TMenuCommand::ShowOptions:
            return view_.ShowOptions();
        case TMenuCommand::AboutKelvorn:
            return view_.ShowAbout(AboutText());
        case TMenuCommand::FocusFilter:
            return view_.FocusFilter();
        case TMenuCommand::SelectAll:
            return view_.SelectAllRows();
        case TMenuCommand::Separator:
        case TMenuCommand::NamesChoices:
            return;
    }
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
