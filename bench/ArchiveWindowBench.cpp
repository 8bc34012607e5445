// The archive window's work as the window does it, for bench/run.sh: through the window's own
// behaviour (ui/core) and a view that shows nothing, so that what is measured is the window's
// work and not a toolkit's drawing. Prints one line of figures:
//
//   kelvorn-archive-window-bench ARCHIVE [--preview NAME] [--filter PATTERN] [--span SPAN]
//   table=S check=S filter_ms=MS sort_ms=MS preview=S peak_kib=N
//
// table: from Open until the view is told to show the rows; check: from then until the
// background check is done; filter_ms and sort_ms: one filter keystroke (PATTERN, default
// "*1*") and one click on the Name header on the whole table; preview: from selecting NAME
// until its preview is shown; peak_kib: the process's peak resident memory. With --span table,
// check or preview it prints only that span's wall, user and system seconds ("0.123 0.100
// 0.020"), as bench/run.sh reads a driver that times itself.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "ArchiveWindow.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// A span of the run: wall time, and the process's processor time (every thread's).
struct TSpan {
    double Wall = 0, User = 0, System = 0;
};
struct TMark {
    Clock::time_point At = Clock::now();
    double User = 0, System = 0;
    TMark() {
#ifndef _WIN32
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        User = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
        System = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
#endif
    }
    TSpan Since(const TMark& from) const {
        return {std::chrono::duration<double>(At - from.At).count(), User - from.User,
                System - from.System};
    }
};

// Plays nothing: what is measured is the window's work, not a device's.
class TNoSound final : public kelvorn_ui::TSoundOutput {
  public:
    std::string Unavailable() const override { return "No sound device"; }
    void Play(std::shared_ptr<const kelvorn_ui::TSoundClip>) override {}
    void Stop() override {}
    std::int64_t Position() const override { return -1; }
};

// A view that shows nothing and tells the driver what the window did.
class THeadlessView final : public kelvorn_ui::TArchiveView {
  public:
    void WakeUp() override {
        const std::lock_guard lock(lock_);
        woken_ = true;
        wake_.notify_all();
    }
    // Waits until woken, then runs what the worker posted.
    void Pump(kelvorn_ui::TArchiveWindow& window) {
        {
            std::unique_lock lock(lock_);
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return woken_; });
            woken_ = false;
        }
        window.RunPosted();
    }
    void SetCaption(const std::string&) override {}
    void RowsChanged(const std::vector<std::int32_t>&, std::int32_t) override { ++rowsShown; }
    void CellsChanged() override {}
    void SetStatus(const std::string&) override {}
    void ShowPreview(const kelvorn_ui::TPreview& p) override {
        previewKind = p.Kind;  // a toolkit would hand the bytes to its decoder: no copy here
        previewEntry = p.Entry;
    }
    void ShowPlayback(const kelvorn_ui::TPlayback&) override {}
    kelvorn_ui::TSoundOutput& SoundOutput() override { return sound_; }
    void SetNamesChoice(const std::string&) override {}
    void SetFilterText(const std::string&) override {}
    void StartRename() override {}
    void FocusFilter() override {}
    void SelectAllRows() override {}
    void ShowOptions() override {}
    void ShowHistory(const kelvorn_ui::THistoryListing&) override {}
    void SetMenuItem(kelvorn_ui::TMenuCommand, const std::string&, bool) override {}
    void ShowAbout(const kelvorn_ui::TAboutText&) override {}
    void ShowRefusal(const std::string&) override {}
    bool PickFolder(std::string&) override { return false; }
    bool PickArchive(std::string&) override { return false; }
    bool PickFiles(std::vector<std::string>&) override { return false; }
    bool PickFile(std::string&) override { return false; }
    bool ShowErrorBox(const std::string& text) override {
        std::fprintf(stderr, "kelvorn-archive-window-bench: %s\n", text.c_str());
        failed = true;
        return false;
    }
    kelvorn_ui::TAnswer Ask(const std::string&,
                            const std::vector<kelvorn_ui::TAnswer>& a) override {
        return a.back();
    }
    bool OpenWithSystem(const std::string&) override { return false; }
    void CloseWindow() override {}
    void EndProgram() override {}

    int rowsShown = 0;
    bool failed = false;
    kelvorn_ui::TPreview::TKind previewKind = kelvorn_ui::TPreview::kNothing;
    std::int32_t previewEntry = -1;

  private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool woken_ = false;
    TNoSound sound_;
};

long PeakKib() {
#ifdef _WIN32
    return -1;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: kelvorn-archive-window-bench ARCHIVE [--preview NAME] "
                     "[--filter PATTERN]\n");
        return 2;
    }
    const std::string archive = argv[1];
    std::string previewName, pattern = "*1*", span;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--preview") == 0) previewName = argv[i + 1];
        if (std::strcmp(argv[i], "--filter") == 0) pattern = argv[i + 1];
        if (std::strcmp(argv[i], "--span") == 0) span = argv[i + 1];
    }

    THeadlessView view;
    kelvorn_ui::TArchiveWindow window(view, nullptr);
    const TMark opened;
    window.Open(archive);
    const int shownAtOpen = view.rowsShown;  // the empty table, until it is read
    while (view.rowsShown == shownAtOpen) {
        view.Pump(window);
        if (view.failed) return 1;
    }
    const TMark shown;
    window.WaitIdle();
    const TMark checked;
    const TSpan table = shown.Since(opened), check = checked.Since(shown);
    const auto print = [](const TSpan& s) {
        std::printf("%.4f %.4f %.4f\n", s.Wall, s.User, s.System);
        return 0;
    };
    if (span == "table") return print(table);
    if (span == "check") return print(check);

    Clock::time_point t = Clock::now();
    window.SetFilter(pattern);
    const double filterMs = Seconds(t) * 1000;
    window.SetFilter("");
    t = Clock::now();
    window.SortBy(kelvorn_ui::TColumn::Name);
    const double sortMs = Seconds(t) * 1000;
    window.SortBy(kelvorn_ui::TColumn::Index);

    TSpan preview{-1, 0, 0};
    if (!previewName.empty()) {
        std::int32_t at = -1;
        for (std::int32_t i = 0; i < window.Rows().ShownCount(); ++i)
            if (window.Rows().Shown(i).Shown == previewName) at = i;
        if (at < 0) {
            std::fprintf(stderr, "kelvorn-archive-window-bench: no member %s\n",
                         previewName.c_str());
            return 1;
        }
        const TMark asked;
        window.SelectionChanged({at}, at);
        while (view.previewEntry != window.Rows().Shown(at).Index) view.Pump(window);
        preview = TMark().Since(asked);
        if (view.previewKind != kelvorn_ui::TPreview::kPicture)
            std::fprintf(stderr, "kelvorn-archive-window-bench: %s previewed as kind %d\n",
                         previewName.c_str(), static_cast<int>(view.previewKind));
    }
    if (span == "preview") return print(preview);
    std::printf("table=%.4f check=%.4f filter_ms=%.1f sort_ms=%.1f preview=%.4f peak_kib=%ld\n",
                table.Wall, check.Wall, filterMs, sortMs, preview.Wall, PeakKib());
    return view.failed ? 1 : 0;
}
