// The archive window's background check: the deep check in slices on the worker, the file let go
// between them, each slice's lengths and findings posted to the table as they come.
#include <chrono>
#include <memory>

#include "ArchiveWindow.h"
#include "jfl/DeepCheck.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;

namespace {

using Clock = std::chrono::steady_clock;

// The check decodes members for this long, then lets the file go and waits its turn again, so
// a preview or a command never waits longer than this for the worker.
constexpr auto kCheckSlice = std::chrono::milliseconds(40);

}  // namespace

// The background check between its steps.
struct TCheckState {
    std::unique_ptr<JFLFile::TJFLDeepCheck> Check;
    std::size_t FindingsPosted = 0;
};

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

}  // namespace kelvorn_ui
