// A file replaced by a new version on Windows: the new version written beside it under a name
// of its own, flushed, and moved over the file only when whole (ReplaceFileW keeps the old
// file's attributes and security).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "Platform.h"
#include "ScopeExit.h"
#include "SystemPaths_win32.h"
#include "WindowsApi.h"
#include "jfl/FileServices.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace platform {

namespace {

// A name for the new version that nobody would take for the file itself, and that no other
// replacement of the same file (in this process or another) can be using.
std::string NewVersionPath(const std::string& target, int attempt) {
    static std::uint32_t serial = 0;
    const auto id = static_cast<std::uint32_t>(::GetCurrentProcessId()) * 2654435761u +
                    ++serial * 40503u + static_cast<std::uint32_t>(attempt);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".kelvorn-new-%08x", static_cast<unsigned>(id));
    std::string name(1, '.');
    name += ExtractFileName(target);
    name += suffix;
    return JoinPath(ExtractFileDir(target), name);
}

// The file's identity: its volume and its number there.
bool IdentityOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    return ::GetFileInformationByHandle(h, &info) != FALSE;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Whether `path` names the file `held` is open on. Asking needs no sharing: only the file's
// attributes are read. A path whose file cannot be asked about for another reason than its
// absence is taken to name it.
bool PathNamesFile(const std::string& path, HANDLE held) {
    BY_HANDLE_FILE_INFORMATION mine, named;
    if (!IdentityOf(held, mine)) return true;
    HANDLE h = ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND;
    }
    const bool got = IdentityOf(h, named);
    ::CloseHandle(h);
    return !got || SameIdentity(mine, named);
}

// How often BeginReplace takes the file again when the path names another one once it is held,
// before it gives up as on a file held elsewhere.
constexpr int kTakeRounds = 64;

// Whether `entry` is a name NewVersionPath gives for the file `name`, in any process.
bool IsNewVersionName(const std::string& entry, const std::string& name) {
    const std::string lead = "." + name + ".kelvorn-new-";
    if (entry.size() != lead.size() + 8 || entry.compare(0, lead.size(), lead) != 0) return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(lead.size()), entry.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the new versions of the file at `target` that nobody holds: a killed process left
// them. Every replacement holds its new version without sharing from its creation until the
// moment of the swap, and a file held so cannot be deleted, so one that deletes is nobody's.
void RemoveLeftNewVersions(const std::string& target) {
    const std::string folder = ExtractFileDir(target);
    const std::string name = ExtractFileName(target);
    const std::string pattern = JoinPath(folder, "." + name + ".kelvorn-new-*");
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(SystemPath(pattern).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    const TScopeExit close([search] { ::FindClose(search); });
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::string entry = Narrow(found.cFileName);
        if (IsNewVersionName(entry, name))
            ::DeleteFileW(SystemPath(JoinPath(folder, entry)).c_str());
    } while (::FindNextFileW(search, &found));
}

}  // namespace

bool BeginReplace(const std::string& path, TReplacement& r, int& err) {
    r = TReplacement{};
    r.TargetPath = path;
    // Held for reading and writing without sharing: a read-only file fails as creating it
    // would, and while it is held no one else opens it.
    HANDLE target = INVALID_HANDLE_VALUE;
    for (int round = 0;; ++round) {
        target = OpenUnshared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, err);
        if (target == INVALID_HANDLE_VALUE) {
            if (static_cast<DWORD>(err) != ERROR_FILE_NOT_FOUND) return false;
            break;
        }
        RunBeforeTakingHook();
        // The open takes the file, and a file held without sharing is neither renamed nor
        // replaced; still, the path must name the file held, as on systems that lock after the
        // open, or a new version of it would overwrite whatever now has the name.
        if (PathNamesFile(path, target)) break;
        ::CloseHandle(target);
        target = INVALID_HANDLE_VALUE;
        if (round + 1 == kTakeRounds) {
            err = ERROR_SHARING_VIOLATION;  // replaced again and again: as good as held elsewhere
            return false;
        }
    }
    if (target != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        ::GetFileSizeEx(target, &size);
        r.Target = FromHandle(target);
        r.TargetSize = size.QuadPart;
    }
    RemoveLeftNewVersions(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        r.NewVersionPath = NewVersionPath(path, attempt);
        HANDLE fresh =
            OpenUnshared(r.NewVersionPath, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, err);
        if (fresh != INVALID_HANDLE_VALUE) {
            r.NewVersion = FromHandle(fresh);
            return true;
        }
        if (static_cast<DWORD>(err) != ERROR_FILE_EXISTS) break;
    }
    r.NewVersionPath.clear();
    AbortReplace(r);
    return false;
}

bool CommitReplace(TReplacement& r, int& err) {
    // The data reaches the disk before the name does: after a power cut the name holds the old
    // file or the whole new one.
    if (!::FlushFileBuffers(ToHandle(r.NewVersion))) {
        err = static_cast<int>(::GetLastError());
        return false;
    }
    // Windows renames no file over one that is open: both are let go first. In that moment
    // another program could take the file, and then the rename fails and the file stays its.
    ::CloseHandle(ToHandle(r.NewVersion));
    r.NewVersion = kNoHandle;
    const bool existed = r.Target != kNoHandle;
    if (existed) ::CloseHandle(ToHandle(r.Target));
    r.Target = kNoHandle;
    const std::wstring from = SystemPath(r.NewVersionPath), to = SystemPath(r.TargetPath);
    // ReplaceFileW keeps the replaced file's attributes and security; a new file has its own.
    const BOOL moved =
        (existed && ::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
        ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!moved) {
        err = static_cast<int>(::GetLastError());
        return false;
    }
    r.NewVersionPath.clear();
    if (!VersionStampAt(r.TargetPath, r.Placed)) r.Placed = TVersionStamp{};
    return true;
}

// Windows writes a replacing file out on its own time; nothing waits for it at the swap.
void StartWritingOut(TReplacement&, std::int64_t) {}

void LetGoOfReplaced(TReplacement&, std::int64_t, std::int64_t) {}

void AbortReplace(TReplacement& r) {
    if (r.NewVersion != kNoHandle) ::CloseHandle(ToHandle(r.NewVersion));
    if (!r.NewVersionPath.empty()) ::DeleteFileW(SystemPath(r.NewVersionPath).c_str());
    if (r.Target != kNoHandle) ::CloseHandle(ToHandle(r.Target));
    r = TReplacement{};
}

}  // namespace platform

}  // namespace JFLFile
