// Getting members out of the archive window: extraction into a folder the user picks, and the
// files a drag out carries, written only when the drop asks for them (both as extract --to
// writes them, MemberKeys.h).
#include "ArchiveWindow.h"
#include "ArchiveWindowParts.h"
#include "MemberKeys.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;
using JFLFile::Plural;

void TArchiveWindow::Extract(std::vector<TMemberKey> keys) {
    if (keys.empty() || commands_.Busy()) return;
    std::string folder;
    if (!view_.PickFolder(folder)) return;
    const std::string path = path_;
    const JFLFile::TJFLNames names = WorkingNames();
    const auto total = static_cast<std::int32_t>(keys.size());
    RunCommand("Extracting", total, [path, names, folder, keys](const JFLFile::TJFLSinks& sinks) {
        const JFLFile::TJFLExtracted done = ExtractMembers(path, names, keys, folder, sinks);
        return TCommandResult{
            Concat("Extracted ", Plural(done.Files, "member", "members"), " (",
                   Plural(done.Bytes, "byte", "bytes"), ") into ", ShownPath(folder)),
            false,
            {},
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
    if (selected_.empty() || commands_.Busy()) return 0;
    return drags_.Begin([path = path_, names = WorkingNames(), keys = SelectedKeys()](
                            const std::string& folder, std::vector<std::string>& paths) {
        ExtractMembers(path, names, keys, folder, {}, &paths);
    });
}

std::vector<std::string> TArchiveWindow::DragFiles(std::uint64_t drag) {
    std::string error;
    std::vector<std::string> paths = drags_.Files(drag, worker_, *temporary_, error);
    // Not while the drop waits for its answer: once the drag is over.
    if (!error.empty()) posts_.Post([this, error] { Failed(error); });
    return paths;
}

}  // namespace kelvorn_ui
