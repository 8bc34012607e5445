// The file services on Windows. Names are the 8-bit strings of the system's ANSI code page,
// as the archives store them (UTF-8 text instead while the user has chosen a code page for the
// names, CodePages.h); they reach the system through its wide entry points, converted
// from that code page exactly as the ANSI entry points convert them, so that paths longer than
// MAX_PATH still work and a listed name the code page cannot hold is never mapped to a
// look-alike name of another file. Exclusive access is the share mode: every handle is opened
// without sharing, so while one is open no other open of the file succeeds, in this process
// or any other. A file is emptied only once the handle is ours, so a file that someone else
// holds is never truncated.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "CodePages.h"
#include "Platform.h"
#include "ScopeExit.h"
#include "SystemPaths_win32.h"
#include "WindowsApi.h"
#include "jfl/FileServices.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

// The code page of the engine's paths: the ANSI one, or UTF-8 while names are text in a code
// page the user chose (CodePages.h).
UINT PathCodePage() {
    return platform::Utf8Paths() ? CP_UTF8 : CP_ACP;
}

// The path's string as the ANSI entry points would hand it to the system (or its UTF-8 text).
std::wstring Widen(std::string_view s) {
    if (s.empty()) return {};
    const UINT cp = PathCodePage();
    const int n = ::MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

}  // namespace

std::string Narrow(const wchar_t* w) {
    const UINT cp = PathCodePage();
    const DWORD flags = cp == CP_UTF8 || ::GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n = ::WideCharToMultiByte(cp, flags, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(cp, flags, w, -1, s.data(), n, nullptr, nullptr);
    s.pop_back();  // the terminating NUL
    return s;
}

namespace {

// Paths at least this long go to the system in their absolute "\\?\" form, which has no
// MAX_PATH limit (directories are limited to MAX_PATH - 12 without it).
constexpr std::size_t kLongPath = MAX_PATH - 12;

}  // namespace

std::wstring SystemPath(std::string_view path) {
    std::wstring w = Widen(path);
    if (w.size() < kLongPath) return w;
    const DWORD size = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (size == 0) return w;
    std::wstring full(size, L'\0');
    const DWORD len = ::GetFullPathNameW(w.c_str(), size, full.data(), nullptr);
    if (len == 0 || len >= size) return w;
    full.resize(len);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

namespace platform {

namespace {

// One ReadFile or WriteFile moves at most a DWORD's worth; the callers loop over the rest.
constexpr std::size_t kMaxTransfer = 1u << 30;

OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    ov.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return ov;
}

}  // namespace

HANDLE OpenUnshared(const std::string& path, DWORD access, DWORD disposition, int& err,
                    DWORD flags) {
    HANDLE h = ::CreateFileW(SystemPath(path).c_str(), access, 0, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = static_cast<int>(::GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        err = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

namespace {

// Empties a file that we hold; an empty file is left alone, which saves a metadata update
// per file when unpacking into a fresh directory.
bool Empty(HANDLE h, int& err) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h, &size)) {
        err = static_cast<int>(::GetLastError());
        return false;
    }
    if (size.QuadPart == 0) return true;
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) {
        err = static_cast<int>(::GetLastError());
        return false;
    }
    return true;
}

TOsHandle CreateOrReplace(const std::string& path, DWORD access, int& err) {
    HANDLE h = OpenUnshared(path, access, OPEN_ALWAYS, err);
    if (h == INVALID_HANDLE_VALUE) return kNoHandle;
    if (!Empty(h, err)) {
        ::CloseHandle(h);
        return kNoHandle;
    }
    return FromHandle(h);
}

// Causes that Windows reports as "access denied" or not at all, told apart for the reasons
// a name is refused.
constexpr DWORD kLinkOnThePath = 681;   // ERROR_STOPPED_ON_SYMLINK
constexpr DWORD kFolderInTheWay = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr DWORD kNotAFolder = ERROR_DIRECTORY;

// The folders of a name from an archive, below a directory the caller chose, each checked to
// be a folder of its own (no symbolic link, no junction) and held open without delete sharing
// until the file is made, so that no one can swap a link into its place meanwhile.
class TFoldersBelow {
  public:
    TFoldersBelow() = default;
    TFoldersBelow(const TFoldersBelow&) = delete;
    TFoldersBelow& operator=(const TFoldersBelow&) = delete;
    ~TFoldersBelow() {
        for (HANDLE h : held_) ::CloseHandle(h);
    }

    // Walks the folders of `name` below `dir` ("\\" or "/" between them; empty and "." parts
    // passed over, ".." refused). Sets `path` to the file's place and returns true, or sets
    // err and returns false.
    bool Walk(const std::string& dir, const std::string& name, std::string& path, int& err) {
        path = dir;
        std::size_t start = 0;
        for (;;) {
            const std::size_t cut = name.find_first_of("\\/", start);
            if (cut == std::string::npos) break;
            const std::string part = name.substr(start, cut - start);
            start = cut + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                err = ERROR_BAD_PATHNAME;
                return false;
            }
            path = JoinPath(path, part);
            if (!Hold(path, err)) return false;
        }
        const std::string last = name.substr(start);
        if (last.empty() || last == "." || last == "..") {
            err = last == ".." ? ERROR_BAD_PATHNAME : kFolderInTheWay;
            return false;
        }
        path = JoinPath(path, last);
        return true;
    }

  private:
    bool Hold(const std::string& folder, int& err) {
        HANDLE h =
            ::CreateFileW(SystemPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            err = static_cast<int>(::GetLastError());
            return false;
        }
        held_.push_back(h);
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(h, &info)) {
            err = static_cast<int>(::GetLastError());
            return false;
        }
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            err = kLinkOnThePath;  // a link or junction to a folder: refused, not followed
            return false;
        }
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            err = kNotAFolder;
            return false;
        }
        return true;
    }

    std::vector<HANDLE> held_;
};

// Removes what stands at `path` and must be replaced rather than written through: a link or
// a junction (never what it leads to). Returns false and sets err when it cannot.
bool RemoveLink(const std::wstring& path, DWORD attributes, int& err) {
    const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(path.c_str())
                                                                 : ::DeleteFileW(path.c_str());
    if (removed || ::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    err = static_cast<int>(::GetLastError());
    return false;
}

}  // namespace

TOsHandle OpenExclusive(const std::string& path, TFileMode mode, std::int64_t& size, int& err) {
    size = 0;
    if (mode == TFileMode::Create) return CreateOrReplace(path, GENERIC_READ | GENERIC_WRITE, err);
    HANDLE h = OpenUnshared(path, GENERIC_READ, OPEN_EXISTING, err);
    if (h == INVALID_HANDLE_VALUE) return kNoHandle;
    LARGE_INTEGER bytes{};
    if (::GetFileSizeEx(h, &bytes)) size = bytes.QuadPart;
    return FromHandle(h);
}

TOsHandle OpenAlreadyHeld(const std::string&, std::int64_t&, int& err) {
    err = ERROR_SHARING_VIOLATION;  // a file opened unshared cannot be opened again
    return kNoHandle;
}

TOsHandle CreateTextFile(const std::string& path, int& err) {
    return CreateOrReplace(path, GENERIC_WRITE, err);
}

TOsHandle CreateExclusiveBelow(const std::string& dir, const std::string& name, int& err) {
    TFoldersBelow folders;
    std::string path;
    if (!folders.Walk(dir, name, path, err)) return kNoHandle;
    const std::wstring place = SystemPath(path);
    // Someone may swap a link into the place between the look and the open; a few rounds of
    // replacing it settle that, and a place that keeps changing fails.
    for (int round = 0; round < 4; ++round) {
        const DWORD attributes = ::GetFileAttributesW(place.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                if (!RemoveLink(place, attributes, err)) return kNoHandle;
            } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                err = kFolderInTheWay;
                return kNoHandle;
            }
        }
        // A link put in the place meanwhile is opened as itself, never followed.
        HANDLE h = OpenUnshared(path, GENERIC_READ | GENERIC_WRITE | DELETE, OPEN_ALWAYS, err,
                                FILE_FLAG_OPEN_REPARSE_POINT);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD now = ::GetFileAttributesW(place.c_str());
            if (static_cast<DWORD>(err) == ERROR_ACCESS_DENIED && now != INVALID_FILE_ATTRIBUTES &&
                (now & FILE_ATTRIBUTE_DIRECTORY) && !(now & FILE_ATTRIBUTE_REPARSE_POINT))
                err = kFolderInTheWay;
            return kNoHandle;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(h, &info)) {
            err = static_cast<int>(::GetLastError());
            ::CloseHandle(h);
            return kNoHandle;
        }
        // A link, or a file that other names share: this name gets a file of its own.
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks > 1) {
            FILE_DISPOSITION_INFO dispose{TRUE};
            const BOOL marked =
                ::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
            err = marked ? kLinkOnThePath : static_cast<int>(::GetLastError());
            ::CloseHandle(h);
            if (!marked) return kNoHandle;
            continue;
        }
        if (!Empty(h, err)) {
            ::CloseHandle(h);
            return kNoHandle;
        }
        return FromHandle(h);
    }
    return kNoHandle;
}

bool DeleteBelow(const std::string& dir, const std::string& name, int& err) {
    TFoldersBelow folders;
    std::string path;
    if (!folders.Walk(dir, name, path, err)) return false;
    if (::DeleteFileW(SystemPath(path).c_str())) return true;
    err = static_cast<int>(::GetLastError());
    return false;
}

std::string NameRefusalText(int err) {
    switch (static_cast<DWORD>(err)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "a folder of its path does not exist";
        case kNotAFolder:
            return "a part of its path is not a folder";
        case kLinkOnThePath:
            return "its path leads through a symbolic link";
        case kFolderInTheWay:
            return "a folder of that name is in the way";
        case ERROR_FILENAME_EXCED_RANGE:
            return "the name is too long for the file system";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return "the file system does not take the name";
        default:
            return "";
    }
}

std::int64_t ReadAt(TOsHandle h, void* buf, std::size_t n, std::int64_t offset, int& err) {
    OVERLAPPED ov = At(offset);
    DWORD got = 0;
    if (::ReadFile(ToHandle(h), buf, static_cast<DWORD>(std::min(n, kMaxTransfer)), &got, &ov))
        return got;
    const DWORD e = ::GetLastError();
    if (e == ERROR_HANDLE_EOF) return 0;  // an offset at or past the end reads nothing
    err = static_cast<int>(e);
    return -1;
}

std::int64_t WriteAt(TOsHandle h, const void* buf, std::size_t n, std::int64_t offset, int& err) {
    const std::size_t allowed = WritableBytes(n);
    if (allowed == 0 && n > 0) {
        err = ERROR_DISK_FULL;
        return -1;
    }
    OVERLAPPED ov = At(offset);
    DWORD put = 0;
    if (::WriteFile(ToHandle(h), buf, static_cast<DWORD>(std::min(allowed, kMaxTransfer)), &put,
                    &ov)) {
        if (put == 0 && n != 0) err = ERROR_DISK_FULL;
        return put;
    }
    err = static_cast<int>(::GetLastError());
    return -1;
}

std::int64_t CopyWithinSystem(TOsHandle, std::int64_t, TOsHandle, std::int64_t, std::size_t, int&) {
    return kNoSystemCopy;  // Windows copies ranges of open files only through a buffer
}

void CloseHandle(TOsHandle h) {
    ::CloseHandle(ToHandle(h));
}

bool IsHeldElsewhere(int err) {
    return static_cast<DWORD>(err) == ERROR_SHARING_VIOLATION ||
           static_cast<DWORD>(err) == ERROR_LOCK_VIOLATION;
}

bool IsNotFound(int err) {
    return static_cast<DWORD>(err) == ERROR_FILE_NOT_FOUND ||
           static_cast<DWORD>(err) == ERROR_PATH_NOT_FOUND;
}

std::string SystemErrorText(int err) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0 || !text) return "error " + std::to_string(err);
    std::wstring w(text, n);
    ::LocalFree(text);
    while (!w.empty() &&
           (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ' || w.back() == L'.'))
        w.pop_back();
    return Narrow(w.c_str());
}

std::string InOutErrorText(int err) {
    switch (static_cast<DWORD>(err)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return kInvalidFilename;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
        case ERROR_WRITE_PROTECT:
            return kAccessDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return kDiskFull;
        case ERROR_TOO_MANY_OPEN_FILES:
            return kTooManyOpenFiles;
        default:
            return UnknownRunTimeErrorText(err);
    }
}

namespace {

TFileStamp StampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    TFileStamp stamp;
    stamp.Device = info.dwVolumeSerialNumber;
    stamp.File = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.Size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.Modified = (static_cast<std::int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

}  // namespace

namespace {

bool VersionStampOfHandle(HANDLE h, TVersionStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (!::GetFileInformationByHandle(h, &info) ||
        !::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        return false;
    stamp.File = StampFrom(info);
    stamp.Changed = basic.ChangeTime.QuadPart;
    return true;
}

}  // namespace

bool VersionStampOf(TOsHandle h, TVersionStamp& stamp) {
    return VersionStampOfHandle(ToHandle(h), stamp);
}

bool VersionStampAt(const std::string& path, TVersionStamp& stamp) {
    HANDLE h = ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool got = VersionStampOfHandle(h, stamp);
    ::CloseHandle(h);
    return got;
}

bool LinkOpenFile(TOsHandle, const std::string&, int& err) {
    // A link is made by the file's path, and the files the engine holds are held without
    // sharing, which the link would need: the caller copies instead.
    err = ERROR_NOT_SUPPORTED;
    return false;
}

std::string CanonicalPath(const std::string& path) {
    HANDLE h = ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "";
    const TScopeExit close([h] { ::CloseHandle(h); });
    const DWORD size = ::GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0) return "";
    std::wstring final(size, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(h, final.data(), size, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= size) return "";
    final.resize(length);
    // "\\?\C:\..." and "\\?\UNC\server\...": the forms a person writes.
    if (final.starts_with(L"\\\\?\\UNC\\"))
        final = L"\\\\" + final.substr(8);
    else if (final.starts_with(L"\\\\?\\"))
        final = final.substr(4);
    return Narrow(final.c_str());
}

std::string StateFolder() {
    // The variable first, as every program reads it (and a test or a portable setup may set it).
    const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) return "";
    std::wstring folder(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), size);
    if (length == 0 || length >= size) return "";
    folder.resize(length);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    if (folder.empty()) return "";
    // The engine's paths are 8-bit text: a folder whose name the code page cannot hold (a user
    // name in another script) is taken by its short name, which it can.
    std::string narrow = Narrow(folder.c_str());
    if (Widen(narrow) != folder) {
        const DWORD shortSize = ::GetShortPathNameW(folder.c_str(), nullptr, 0);
        std::wstring shortName(shortSize, L'\0');
        const DWORD shortLength =
            shortSize ? ::GetShortPathNameW(folder.c_str(), shortName.data(), shortSize) : 0;
        if (shortLength == 0 || shortLength >= shortSize) return "";
        shortName.resize(shortLength);
        narrow = Narrow(shortName.c_str());
        if (Widen(narrow) != shortName) return "";
    }
    return narrow + "\\Kelvorn";
}

bool StampOf(TOsHandle h, TFileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(ToHandle(h), &info)) return false;
    stamp = StampFrom(info);
    return true;
}

bool StampAt(const std::string& path, TFileStamp& stamp) {
    // Asking for the attributes alone is not refused by a program that holds the file.
    HANDLE h = ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL got = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!got) return false;
    stamp = StampFrom(info);
    return true;
}

std::int64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool SameFile(const std::string& a, const std::string& b) {
    const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        HANDLE h = ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const BOOL got = ::GetFileInformationByHandle(h, &info);
        ::CloseHandle(h);
        return got != FALSE;
    };
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return identity(a, ia) && identity(b, ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace platform

bool DirectoryExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CreateDir(const std::string& path) {
    if (!::CreateDirectoryW(SystemPath(path).c_str(), nullptr))
        RaiseInOutError(static_cast<int>(::GetLastError()), path);
}

bool RemoveFile(const std::string& path) {
    return ::DeleteFileW(SystemPath(path).c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool RemoveTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(SystemPath(path)), ec);
    return !ec;
}

bool CanListDirectory(const std::string& path) {
    return EnumerateDirectory(path, [](const std::string&, bool) {});
}

bool EnumerateDirectory(const std::string& path,
                        const std::function<void(const std::string&, bool)>& visit) {
    if (path.empty()) return false;  // not the root of the current drive by accident
    std::string pattern = path;
    if (pattern.back() != '\\' && pattern.back() != '/') pattern.push_back('\\');
    pattern.push_back('*');

    // The search lists every entry whatever its attributes: hidden and system files too.
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(SystemPath(pattern).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)  // nothing at all matched: an empty drive root
        return ::GetLastError() == ERROR_FILE_NOT_FOUND && DirectoryExists(path);
    const TScopeExit close([search] { ::FindClose(search); });  // also when the visitor throws
    do {
        const std::wstring_view wide = found.cFileName;
        if (wide == L"." || wide == L"..") continue;
        // A junction or a link to a directory carries the directory attribute as well, so it
        // counts as the directory it leads to.
        visit(Narrow(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileW(search, &found));
    return true;
}

bool EnumerateFolder(const std::string& path,
                     const std::function<void(const std::string&, TFolderEntry)>& visit, int& err) {
    if (path.empty()) {  // not the root of the current drive by accident
        err = ERROR_PATH_NOT_FOUND;
        return false;
    }
    std::string pattern = path;
    if (pattern.back() != '\\' && pattern.back() != '/') pattern.push_back('\\');
    pattern.push_back('*');
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(SystemPath(pattern).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        err = static_cast<int>(::GetLastError());
        // Nothing at all matched: an empty drive root.
        return err == ERROR_FILE_NOT_FOUND && DirectoryExists(path);
    }
    const TScopeExit close([search] { ::FindClose(search); });  // also when the visitor throws
    do {
        const std::wstring_view wide = found.cFileName;
        if (wide == L"." || wide == L"..") continue;
        const DWORD a = found.dwFileAttributes;
        TFolderEntry kind = TFolderEntry::File;  // a link to a file is opened as that file
        if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0)
            // A junction or a symbolic link to a folder carries both attributes.
            kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? TFolderEntry::LinkToFolder
                                                           : TFolderEntry::Folder;
        else if ((a & FILE_ATTRIBUTE_DEVICE) != 0)
            kind = TFolderEntry::Other;
        visit(Narrow(found.cFileName), kind);
    } while (::FindNextFileW(search, &found));
    err = static_cast<int>(::GetLastError());
    return err == ERROR_NO_MORE_FILES;
}

}  // namespace JFLFile
