// The folder window's work as the window does it, for bench/run.sh: through the window's own
// behaviour (ui/core) and a view that shows nothing, so that what is measured is the window's
// work and not a toolkit's drawing. Prints one line of figures:
//
//   kelvorn-folder-window-bench DIR [--filter PATTERN] [--span table]
//   rows=N table=S background=S filter_ms=MS plain_ms=MS first_sort_ms=MS sort_ms=MS
//   slowest_sort=COLUMN sorted_filter_ms=MS peak_kib=N
//
// table: from Open until the view is told to show the rows; background: from then until the
// copies are compared and every archive checked; filter_ms: one filter keystroke (PATTERN,
// default "*1*") on the whole table; plain_ms: the filter "123" (plain text, anywhere in the
// name); first_sort_ms: the first click on the Name header once the rows show; sort_ms: the
// slowest first click on any other header once the background work is done (slowest_sort names
// it); sorted_filter_ms: the filter PATTERN while sorted by name; peak_kib: the process's peak
// resident memory.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "FolderWindow.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using kelvorn_ui::TFolderColumn;

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The process's processor seconds so far (every thread's): user and system.
void Processor(double& user, double& system) {
    user = system = 0;
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
    system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
#endif
}

// Plays nothing: what is measured is the window's work, not a device's.
class TNoSound final : public kelvorn_ui::TSoundOutput {
  public:
    std::string Unavailable() const override { return "No sound device"; }
    void Play(std::shared_ptr<const kelvorn_ui::TSoundClip>) override {}
    void Stop() override {}
    std::int64_t Position() const override { return -1; }
};

// A view that shows nothing and tells the driver what the window did.
class THeadlessView final : public kelvorn_ui::TFolderView {
  public:
    void WakeUp() override {
        const std::lock_guard lock(lock_);
        woken_ = true;
        wake_.notify_all();
    }
    // Waits until woken, then runs what the worker posted.
    void Pump(kelvorn_ui::TFolderWindow& window) {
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
    void ShowPreview(const kelvorn_ui::TPreview&) override {}
    void ShowPlayback(const kelvorn_ui::TPlayback&) override {}
    kelvorn_ui::TSoundOutput& SoundOutput() override { return sound_; }
    void SetNamesChoice(const std::string&) override {}
    void SetFilterText(const std::string&) override {}
    void FocusFilter() override {}
    void SelectAllRows() override {}
    void ShowAbout(const kelvorn_ui::TAboutText&) override {}
    bool PickFolder(std::string&) override { return false; }
    bool ShowErrorBox(const std::string& text) override {
        std::fprintf(stderr, "kelvorn-folder-window-bench: %s\n", text.c_str());
        failed = true;
        return false;
    }
    void ShowRefusal(const std::string&) override {}
    void CloseWindow() override {}
    void EndProgram() override {}
    bool PickGameFolder(std::string&) override { return false; }
    bool AskFind(kelvorn_ui::TFindRequest&) override { return false; }
    void SetDuplicatesOnly(bool) override {}
    void OpenArchiveWindow(const std::string&, const std::string&,
                           const std::vector<kelvorn_ui::TMemberKey>&) override {}

    int rowsShown = 0;
    bool failed = false;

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
                     "usage: kelvorn-folder-window-bench DIR [--filter PATTERN] [--span table]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string pattern = "*1*", span;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--filter") == 0) pattern = argv[i + 1];
        if (std::strcmp(argv[i], "--span") == 0) span = argv[i + 1];
    }

    THeadlessView view;
    kelvorn_ui::TFolderWindow window(view);
    double user0, system0;
    Processor(user0, system0);
    Clock::time_point t = Clock::now();
    window.Open(folder);
    const int shownAtOpen = view.rowsShown;  // the empty table, until it is read
    while (view.rowsShown == shownAtOpen || window.ShownCount() == 0) {
        view.Pump(window);
        if (view.failed) return 1;
    }
    const double table = Ms(t) / 1000;
    if (span == "table") {
        double user, system;
        Processor(user, system);
        std::printf("%.4f %.4f %.4f\n", table, user - user0, system - system0);
        return 0;
    }

    // While the copies are compared and the archives checked, as a person clicks at once.
    t = Clock::now();
    window.SortBy(TFolderColumn::Name);
    const double firstSortMs = Ms(t);
    window.SortBy(TFolderColumn::Index);
    t = Clock::now();
    window.SetFilter(pattern);
    const double filterMs = Ms(t);
    t = Clock::now();
    window.SetFilter("123");
    const double plainMs = Ms(t);
    window.SetFilter("");

    t = Clock::now();
    window.WaitIdle();
    const double background = Ms(t) / 1000;

    // Each other column's first sort, with every length, state and copy known.
    double sortMs = 0;
    std::string slowest;
    for (const TFolderColumn column :
         {TFolderColumn::Archive, TFolderColumn::Length, TFolderColumn::Stored,
          TFolderColumn::Offset, TFolderColumn::State, TFolderColumn::Copies}) {
        t = Clock::now();
        window.SortBy(column);
        const double ms = Ms(t);
        if (ms > sortMs) {
            sortMs = ms;
            slowest = kelvorn_ui::FolderColumnTitle(column);
        }
    }
    window.SortBy(TFolderColumn::Name);
    t = Clock::now();
    window.SetFilter(pattern);
    const double sortedFilterMs = Ms(t);
    std::printf(
        "rows=%d table=%.4f background=%.4f filter_ms=%.1f plain_ms=%.1f first_sort_ms=%.1f "
        "sort_ms=%.1f slowest_sort=%s sorted_filter_ms=%.1f peak_kib=%ld\n",
        window.Rows().RowCount(), table, background, filterMs, plainMs, firstSortMs, sortMs,
        slowest.c_str(), sortedFilterMs, PeakKib());
    return view.failed ? 1 : 0;
}
