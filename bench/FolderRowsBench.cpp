// The folder window's table without a window, for bench/run.sh: every archive's table under a
// game folder read into the rows the window draws from (ui/core/FolderRows), then one filter
// keystroke and one sort on all of them. Prints one line of figures:
//
//   kelvorn-folder-rows-bench DIR [--filter PATTERN]
//   rows=N tables=S filter_ms=MS plain_ms=MS first_sort_ms=MS sort_ms=MS sorted_filter_ms=MS
//   peak_kib=N
//
// tables: from the start until every table is in the rows; filter_ms: the filter PATTERN
// (default "*1*"); plain_ms: the filter "123" (plain text, found anywhere in the name);
// first_sort_ms: the first click on the Name header, which works out the names' order;
// sort_ms: a click on it once that order is known; sorted_filter_ms: the filter PATTERN while
// sorted by name; peak_kib: the process's peak resident memory.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "FolderRows.h"
#include "jfl/JFLCommands.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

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
        std::fprintf(stderr, "usage: kelvorn-folder-rows-bench DIR [--filter PATTERN]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string pattern = "*1*";
    for (int i = 2; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--filter") == 0) pattern = argv[i + 1];

    kelvorn_ui::TFolderRows rows;
    Clock::time_point t = Clock::now();
    try {
        const JFLFile::TJFLFolderArchives found = JFLFile::FindJFLArchives(folder);
        for (const JFLFile::TJFLFolderArchive& a : found.Archives) {
            JFLFile::TJFLArchive archive;
            try {
                JFLFile::ReadJFLArchive(archive, a.Path, {}, [&](JFLFile::TJFLArchive& open) {
                    rows.AddArchive(a.Relative, open.Entries(), open.Names());
                });
            } catch (const JFLFile::EJFLError& e) {
                rows.AddUnreadable(a.Relative, JFLFile::ExplainedError(e));
            }
        }
    } catch (const JFLFile::EJFLError& e) {
        std::fprintf(stderr, "kelvorn-folder-rows-bench: %s\n", e.what());
        return 1;
    }
    const double tables = Ms(t) / 1000;

    t = Clock::now();
    rows.SetFilter(pattern);
    const double filterMs = Ms(t);
    t = Clock::now();
    rows.SetFilter("123");
    const double plainMs = Ms(t);
    rows.SetFilter("");
    t = Clock::now();
    rows.SortBy(kelvorn_ui::TFolderColumn::Name);
    const double firstSortMs = Ms(t);
    rows.SortBy(kelvorn_ui::TFolderColumn::Index);
    t = Clock::now();
    rows.SortBy(kelvorn_ui::TFolderColumn::Name);
    const double sortMs = Ms(t);
    t = Clock::now();
    rows.SetFilter(pattern);
    const double sortedFilterMs = Ms(t);
    std::printf(
        "rows=%d tables=%.4f filter_ms=%.1f plain_ms=%.1f first_sort_ms=%.1f sort_ms=%.1f "
        "sorted_filter_ms=%.1f peak_kib=%ld\n",
        rows.RowCount(), tables, filterMs, plainMs, firstSortMs, sortMs, sortedFilterMs, PeakKib());
    return 0;
}
