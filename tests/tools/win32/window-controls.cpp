// window-controls: prints the controls another program's window shows, as a person reads a
// button's words or a line of text off the screen.
//
//   window-controls.exe WINDOW-TITLE
//
// The window is the top-level window whose caption is WINDOW-TITLE, or else the first whose
// caption contains it. Output, UTF-8 with LF, one visible control a line in the order of the
// window's children: its class, its text (its first 4096 characters), "enabled" or "disabled",
// and where it is on the screen, "X Y WIDTH HEIGHT" (so a test can click it), separated by
// tabs; a tab, line feed or carriage return inside is written as \t, \n or \r. Exit status: 0
// read, 1 no such window (said on standard error), 2 usage.
//
// The text comes through WM_GETTEXT, which Windows carries across processes.
#include <windows.h>

#include <string>

#include "ToolSupport.h"

namespace {

constexpr int kTextChars = 4096;

std::wstring ControlText(HWND control) {
    std::wstring text(kTextChars + 1, L'\0');
    DWORD_PTR n = 0;
    if (!::SendMessageTimeoutW(control, WM_GETTEXT, text.size(),
                               reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000, &n))
        return {};
    text.resize(std::min<std::size_t>(n, kTextChars));
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ToolOptions options(argc, argv, {});
    if (!options.Ok() || options.Positional().size() != 1) {
        std::fputs("usage: window-controls.exe WINDOW-TITLE\n", stderr);
        return 2;
    }
    const std::wstring title = options.Positional()[0];
    const HWND top = FindTopLevel(title);
    if (!top) {
        std::fprintf(stderr, "window-controls: no window \"%s\"\n", Utf8(title).c_str());
        return 1;
    }
    ToolLog out(options);
    ::EnumChildWindows(
        top,
        [](HWND control, LPARAM p) -> BOOL {
            if (!::IsWindowVisible(control)) return TRUE;
            wchar_t name[64] = {};
            ::GetClassNameW(control, name, 64);
            RECT r;
            ::GetWindowRect(control, &r);
            const std::wstring place = std::to_wstring(r.left) + L" " + std::to_wstring(r.top) +
                                       L" " + std::to_wstring(r.right - r.left) + L" " +
                                       std::to_wstring(r.bottom - r.top);
            reinterpret_cast<ToolLog*>(p)->Line(
                std::wstring(name) + L"\t" + Escaped(ControlText(control)) + L"\t" +
                (::IsWindowEnabled(control) ? L"enabled" : L"disabled") + L"\t" + place);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return 0;
}
