// Getting members out of the archive window: extraction into a folder the user picks, and the
// files a drag out carries, written only when the drop asks for them.
#include "ArchiveWindow.h"
#include "ArchiveWindowParts.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/JFLCommands.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;
using JFLFile::TJFLArchive;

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

}  // namespace kelvorn_ui
