/*
 * Notes how to write a drag's files, has the worker write them at the first request and keeps the
 * paths for later ones.
 */
#include "DragOut.h"

#include "jfl/JFLErrors.h"

namespace kelvorn_ui {

std::uint64_t TDragOut::Begin(TWrite write) {
    drags_.push_back({std::move(write), {}, false});
    // The index plus one; drags are not taken out of the list, so a number keeps its meaning.
    return drags_.size();
}

std::vector<std::string> TDragOut::Files(std::uint64_t drag, TArchiveWorker& worker,
                                         TTemporaryRoot& temporary, std::string& error) {
    if (drag == 0 || drag > drags_.size()) return {};
    TDrag& d = drags_[drag - 1];
    if (d.Written) return d.Paths;
    // Set before the attempt, so a failed write is not tried again and later asks get an empty
    // list.
    d.Written = true;
    worker.RunAndWait([&] {
        try {
            d.Write(temporary.NewFolder("drag"), d.Paths);
        } catch (const std::exception& e) {
            d.Paths.clear();
            error = JFLFile::ExplainedError(e);
        }
    });
    return d.Paths;
}

}  // namespace kelvorn_ui
