// The files a drag out of a window carries: noted when the drag starts, written on the window's
// worker into a folder of their own only when the drop asks for them, and the same paths given
// again for a second ask. Receivers copy dropped files after the drop returns, so the folders
// stay until the window closes (TTemporaryRoot).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveWorker.h"
#include "TemporaryRoot.h"

namespace kelvorn_ui {

class TDragOut {
  public:
    // Writes a drag's files into `folder` (on the worker) and their paths, as the drop gets
    // them, into `paths`. May raise.
    using TWrite = std::function<void(const std::string& folder, std::vector<std::string>& paths)>;

    // A drag whose files `write` makes; its number (never 0).
    std::uint64_t Begin(TWrite write);
    // The drag's files, written the first time they are asked for (waiting for the worker, in
    // a new folder of `temporary`, which only the worker uses); empty for no such drag, and
    // when they could not be written (`error` says why, the first time).
    std::vector<std::string> Files(std::uint64_t drag, TArchiveWorker& worker,
                                   TTemporaryRoot& temporary, std::string& error);

  private:
    struct TDrag {
        TWrite Write;
        std::vector<std::string> Paths;
        bool Written = false;
    };
    std::vector<TDrag> drags_;
};

}  // namespace kelvorn_ui
