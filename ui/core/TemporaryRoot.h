// The archive window's own temporary files: one folder per window run under the system's
// temporary folder ("kelvorn-window-<user>/run-<process>-<n>"), held by a lock file beside it
// while the window lives, with a folder of its own inside for each drag and each member opened
// in another program. Receivers copy dropped files after the drop returns, so the files stay
// until the window closes; then the run's folder goes. What a crashed run left is removed by
// the next window that starts: a run whose lock nobody holds is over.
//
// Used only on the window's worker thread (its paths are UTF-8 text there).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jfl/FileServices.h"

namespace kelvorn_ui {

class TTemporaryRoot {
  public:
    TTemporaryRoot() = default;
    // Removes the run's folder.
    ~TTemporaryRoot();
    TTemporaryRoot(const TTemporaryRoot&) = delete;
    TTemporaryRoot& operator=(const TTemporaryRoot&) = delete;

    // The folder that holds the runs' folders.
    static std::string RootFolder();
    // Removes the folders of runs that are over. Returns how many it removed.
    static int RemoveLeftovers();

    // A new, empty folder for one use ("drag", "edit"), inside this run's folder, which is made
    // (with its lock) at the first call. Raises the file services' errors.
    std::string NewFolder(const std::string& use);
    // This run's folder; "" until NewFolder made it.
    const std::string& RunFolder() const { return run_; }

  private:
    std::string run_;
    std::unique_ptr<JFLFile::TFileStream> lock_;  // held while the run lives
    std::uint64_t folders_ = 0;
};

}  // namespace kelvorn_ui
