// Windows' own rules for names and paths, and the rest of the platform layer that is not
// about file handles.
#include <io.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>

#include "CodePages.h"
#include "Platform.h"
#include "WindowsApi.h"
#include "jfl/Paths.h"
#include "jfl/Reporting.h"

namespace JFLFile {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows opens a device for these names in any directory, whatever follows them after a
// "." or blanks: NUL.txt is the null device, not a file.
bool IsDeviceName(std::string_view component) {
    const std::size_t stem = component.find_first_of(". ");
    std::string s;
    for (char c : component.substr(0, stem)) s.push_back(Upper(c));
    if (s == "CON" || s == "PRN" || s == "AUX" || s == "NUL" || s == "CONIN$" || s == "CONOUT$")
        return true;
    // COM1 to COM9 and LPT1 to LPT9, and the superscript digits 1, 2 and 3: one byte of the
    // ANSI page, or two of UTF-8 while names are UTF-8 text.
    if (s.size() < 4 || (s.compare(0, 3, "COM") != 0 && s.compare(0, 3, "LPT") != 0)) return false;
    const std::string_view digit = std::string_view(s).substr(3);
    if (platform::Utf8Paths())
        return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
               digit == "\xC2\xB2" || digit == "\xC2\xB3";
    if (digit.size() != 1) return false;
    const auto d = static_cast<unsigned char>(digit[0]);
    return (d >= '0' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
}

}  // namespace

namespace platform {

std::string SystemNameReason(std::string_view name) {
    for (unsigned char c : name) {
        if (c == ':') return "\":\" in a name";  // a drive or a stream, never a file here
        if (c < 0x20 ||
            std::string_view("<>\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return "character not allowed in a Windows name";
    }
    for (const std::string_view component : SplitComponents(name)) {
        if (IsDeviceName(component)) return "device name";
        // Windows drops trailing dots and blanks: "a.txt." would be written as "a.txt".
        if (!component.empty() && (component.back() == '.' || component.back() == ' ') &&
            component != "." && component != "..")
            return "trailing dot or blank";
    }
    return "";
}

bool TerminalTakesUtf8() {
    return false;
}

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

void LowerThreadPriority() {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

namespace {

std::atomic<int> interruptRequest{0};
HANDLE interruptNotice = nullptr;  // set at the first request

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int signal = event == CTRL_C_EVENT       ? SIGINT
                       : event == CTRL_BREAK_EVENT ? SIGBREAK
                                                   : SIGTERM;
    if (interruptRequest.exchange(signal) != 0) return FALSE;  // asked twice: the default ends it
    if (interruptNotice) ::SetEvent(interruptNotice);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process as soon as this returns: give the command the few seconds
        // it is allowed to undo what it was writing (the process's exit ends this wait).
        ::Sleep(4500);
    }
    return TRUE;
}

}  // namespace

void CatchInterrupts() {
    if (!interruptNotice) interruptNotice = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TOsHandle InterruptNotice() {
    return interruptNotice ? reinterpret_cast<TOsHandle>(interruptNotice) : kNoHandle;
}

int InterruptRequest() {
    return interruptRequest.load(std::memory_order_relaxed);
}

}  // namespace platform

std::string FileNameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c == '/') c = '\\';
    if (key.empty()) return key;
    if (platform::Utf8Paths()) {  // UTF-8 text: every letter Windows upper-cases
        const int n =
            ::MultiByteToWideChar(CP_UTF8, 0, key.data(), static_cast<int>(key.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, key.data(), static_cast<int>(key.size()), wide.data(), n);
        ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
        const int m = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                            nullptr, 0, nullptr, nullptr);
        key.assign(static_cast<std::size_t>(std::max(m, 0)), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), key.data(), m,
                              nullptr, nullptr);
        return key;
    }
    // The code page's letters too: "\xE9" and "\xC9" name one file.
    ::CharUpperBuffA(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

std::string platform::TemporaryFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
    std::wstring wide(buffer, n > 0 && n <= MAX_PATH + 1 ? n : 0);
    while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
    if (wide.empty()) wide = L"C:\\Windows\\Temp";
    const int size =
        ::WideCharToMultiByte(platform::Utf8Paths() ? CP_UTF8 : CP_ACP, 0, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string path(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(platform::Utf8Paths() ? CP_UTF8 : CP_ACP, 0, wide.data(),
                          static_cast<int>(wide.size()), path.data(), size, nullptr, nullptr);
    return path;
}

std::uint64_t platform::ProcessId() {
    return ::GetCurrentProcessId();
}

std::string platform::UserTag() {
    return "";  // the temporary folder is the user's own
}

std::string DefaultDescriptorPath() {
    return "c:\\temp\\descriptor.txt";
}

std::string DefaultWorkFolder() {
    return "D:\\temp\\2\\fron1";
}

}  // namespace JFLFile
