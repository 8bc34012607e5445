// What the Win32 test tools share: their command line (positional arguments, options that take
// one value, "--log FILE", and options that take none, "--virtual"), UTF-8 output, a log
// written line by line to standard output or to the file of --log, their window, another
// program's window found by its caption, and IUnknown for their COM objects.
#pragma once

#include <windows.h>
// after windows.h, which they need
#include <fcntl.h>
#include <io.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

inline std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

// A window's caption, or a control's text (another program's too).
inline std::wstring WindowText(HWND window) {
    wchar_t text[1024];
    const int n = ::GetWindowTextW(window, text, 1024);
    return std::wstring(text, n);
}

// The top-level window whose caption is TITLE, else the first whose caption contains it.
inline HWND FindTopLevel(const std::wstring& title) {
    struct Search {
        std::wstring title;
        HWND exact = nullptr, containing = nullptr;
    } search{title};
    ::EnumWindows(
        [](HWND window, LPARAM p) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(p);
            const std::wstring text = WindowText(window);
            if (text == s.title) {
                s.exact = window;
                return FALSE;
            }
            if (!s.containing && text.find(s.title) != std::wstring::npos) s.containing = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.exact ? search.exact : search.containing;
}

// The text with a tab, line feed or carriage return written as \t, \n or \r, so that it keeps
// to its own field of a line.
inline std::wstring Escaped(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\t')
            out += L"\\t";
        else if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else
            out += c;
    }
    return out;
}

class ToolOptions {
  public:
    ToolOptions(int argc, wchar_t** argv, const std::vector<std::wstring>& valued,
                const std::vector<std::wstring>& flags = {}) {
        for (int i = 1; i < argc; ++i) {
            const std::wstring a = argv[i];
            if (a.rfind(L"--", 0) != 0) {
                positional_.push_back(a);
            } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
                values_[a] = L"";
            } else if (std::find(valued.begin(), valued.end(), a) != valued.end() && i + 1 < argc) {
                values_[a] = argv[++i];
            } else {
                ok_ = false;
            }
        }
    }
    bool Ok() const { return ok_; }
    const std::vector<std::wstring>& Positional() const { return positional_; }
    bool Has(const std::wstring& name) const { return values_.count(name) != 0; }
    std::wstring Value(const std::wstring& name, const std::wstring& otherwise = {}) const {
        const auto found = values_.find(name);
        return found == values_.end() ? otherwise : found->second;
    }
    // "X,Y".
    POINT Point(const std::wstring& name, POINT otherwise) const {
        POINT p;
        return Has(name) && std::swscanf(Value(name).c_str(), L"%ld,%ld", &p.x, &p.y) == 2
                   ? p
                   : otherwise;
    }

  private:
    bool ok_ = true;
    std::vector<std::wstring> positional_;
    std::map<std::wstring, std::wstring> values_;
};

// Lines of UTF-8 with LF, each on disk (or through the pipe) as soon as it is written: a test
// waits for them while the tool runs.
class ToolLog {
  public:
    // The file of --log, appended to, or standard output.
    explicit ToolLog(const ToolOptions& options) {
        if (options.Has(L"--log"))
            file_ = ::_wfopen(options.Value(L"--log").c_str(), L"ab");
        else
            ::_setmode(::_fileno(stdout), _O_BINARY);  // no CR before LF
    }
    ~ToolLog() {
        if (file_ && file_ != stdout) std::fclose(file_);
    }
    bool Ok() const { return file_ != nullptr; }
    void Line(const std::wstring& line) {
        const std::string text = Utf8(line) + '\n';
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
    }

  private:
    FILE* file_ = stdout;
};

// A top-level window of the class NAME (registered here) with the caption, whose client area
// is WIDTH x HEIGHT at AT: with no window manager (Xvfb) its X window is exactly that area.
inline HWND CreateToolWindow(const wchar_t* name, const wchar_t* caption, POINT at, int width,
                             int height, WNDPROC procedure, COLORREF background) {
    WNDCLASSW c{};
    c.lpfnWndProc = procedure;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = ::CreateSolidBrush(background);
    c.lpszClassName = name;
    ::RegisterClassW(&c);
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, width, height};
    ::AdjustWindowRect(&frame, style, FALSE);
    return ::CreateWindowW(name, caption, style, at.x + frame.left, at.y + frame.top,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           c.hInstance, nullptr);
}

// Runs the thread's messages until the window procedure posts WM_QUIT.
inline int RunMessages() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

// IUnknown for objects that live as long as the program (on main's stack).
template <class Interface>
class StaticUnknown : public Interface {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == __uuidof(Interface)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};
