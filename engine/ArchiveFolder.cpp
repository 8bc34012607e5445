#include "jfl/ArchiveFolder.h"

#include "PathRules.h"
#include "jfl/FileServices.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace JFLFile {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct TEntry {
    std::string Name;
    TFolderEntry Kind;
};

// One folder of the walk: its entries as listed, and how far the walk is through them.
struct TFrame {
    std::string Relative;  // "" for the folder searched
    std::vector<TEntry> Entries;
    std::size_t Next = 0;
};

std::string Below(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : JoinPath(relative, name);
}

// The folder and a path below it, without a second separator after a folder given with one
// ("games/", "/", "C:\\").
std::string InFolder(const std::string& folder, const std::string& relative) {
    if (!folder.empty() && kPathSeparators.find(folder.back()) != std::string_view::npos)
        return folder + relative;
    return JoinPath(folder, relative);
}

}  // namespace

bool IsJFLFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".jfl";
    if (name.size() < kExtension.size()) return false;
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i)
        if (LowerAscii(tail[i]) != kExtension[i]) return false;
    return true;
}

TJFLFolderArchives FindJFLArchives(const std::string& folder) {
    if (!DirectoryExists(folder))
        throw EJFLError(Quoted(folder) + (platform::FileSize(folder) >= 0 ? " is not a folder"
                                                                          : " does not exist"),
                        folder);
    TJFLFolderArchives found;
    // The walk keeps the folders from the top down to the one it is in, each listed whole
    // before its entries are taken, so that a deep tree costs no stack.
    std::vector<TFrame> path;
    const auto list = [&](const std::string& relative) {
        TFrame frame{relative, {}, 0};
        int err = 0;
        const std::string at = relative.empty() ? folder : InFolder(folder, relative);
        const bool listed = EnumerateFolder(
            at,
            [&](const std::string& name, TFolderEntry kind) {
                frame.Entries.push_back({name, kind});
            },
            err);
        if (!listed) {
            const std::string why =
                Quoted(at) + " cannot be listed (" + platform::SystemErrorText(err) + ")";
            if (relative.empty()) throw EJFLError(why, folder, err);
            found.Unlisted.push_back({relative, why});
            return;
        }
        path.push_back(std::move(frame));
    };
    list("");
    while (!path.empty()) {
        TFrame& frame = path.back();
        if (frame.Next == frame.Entries.size()) {
            path.pop_back();
            continue;
        }
        const TEntry entry = std::move(frame.Entries[frame.Next++]);
        const std::string relative = Below(frame.Relative, entry.Name);
        if (entry.Kind == TFolderEntry::Folder)
            list(relative);  // `frame` may move now
        else if (entry.Kind == TFolderEntry::File && IsJFLFileName(entry.Name))
            found.Archives.push_back({InFolder(folder, relative), relative});
    }
    return found;
}

}  // namespace JFLFile
