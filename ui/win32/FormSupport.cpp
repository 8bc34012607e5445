/*
 * Supplies what the hand-built windows share: one font, a window class fit for DefDlgProcW, and
 * controls made from a table. A class has to be registered before a window of it is created, and
 * CreateControls then fills that window. Sizes are given for the client area and widened to the
 * frame here. The font and the icons live as long as the process, so callers do not free them.
 */
#include "FormSupport.h"

#include "ProgramResources.h"

namespace kelvorn_ui {

namespace {

// The program's icon from its resources at the given size, or Windows' generic one when it
// was built without an icon.
HICON ProgramIcon(int size) {
    // LR_SHARED lets the system keep and reuse the icon, which therefore must not be destroyed.
    const auto icon = static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KELVORN_ICON_RESOURCE),
                     IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
    return icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

HFONT WindowFont() {
    // Made on the first call and then kept: controls do not own the font set by WM_SETFONT, so it
    // must outlast them.
    static const HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            return ::CreateFontIndirectW(&metrics.lfMessageFont);
        return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

void RegisterDialogClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = procedure;
    // DefDlgProcW keeps its own data in these extra bytes, and a class without them could not use
    // it.
    c.cbWndExtra = DLGWINDOWEXTRA;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    c.hIcon = ProgramIcon(::GetSystemMetrics(SM_CXICON));
    c.hIconSm = ProgramIcon(::GetSystemMetrics(SM_CXSMICON));
    // A system colour stands for a brush when one is added to its index.
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = name;
    ::RegisterClassExW(&c);
}

HWND CreateFormWindow(const wchar_t* windowClass, const wchar_t* caption, int left, int top,
                      int width, int height, void* self) {
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    constexpr DWORD exStyle = WS_EX_CONTROLPARENT;
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The adjusted rectangle starts at negative coordinates, so the size is a difference: borders
    // of 8 around a width of 300 give 308 - (-8) = 316.
    return ::CreateWindowExW(exStyle, windowClass, caption, style, left, top,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), self);
}

namespace {

// Where a group box's client area starts inside it: within the frame, below the caption's
// line (also for a group without a caption).
POINT GroupClientOrigin(HWND window, HFONT font) {
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return {2, metrics.tmHeight};
}

}  // namespace

std::vector<HWND> CreateControls(HWND window, const TControl* table, std::size_t count,
                                 int firstId) {
    const HFONT font = WindowFont();
    const POINT client = GroupClientOrigin(window, font);
    std::vector<HWND> made;
    made.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const TControl& c = table[i];
        int left = c.left, top = c.top;
        // With a group at (10, 20), a text height of 16 and a control at (5, 4), the control lands
        // at (10 + 5 + 2, 20 + 4 + 16) = (17, 40). Only one level is added, so the group itself
        // must be placed relative to the window.
        if (c.group >= 0) {
            left += table[c.group].left + client.x;
            top += table[c.group].top + client.y;
        }
        HWND control = ::CreateWindowExW(
            0, c.windowClass, c.text, WS_CHILD | c.style, left, top, c.width, c.height, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(firstId + static_cast<int>(i))),
            ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // A failed creation adds a null handle, so result i still belongs to table row i.
        made.push_back(control);
    }
    return made;
}

}  // namespace kelvorn_ui
