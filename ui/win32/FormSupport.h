// Building a window from its design: a window class that behaves as a dialog box (Tab moves
// through the controls in creation order, Return presses the focused button), and the
// controls made from a table in tab order, in the window's font.
#pragma once

#include <cstddef>
#include <vector>

#include "WindowsHeaders.h"

namespace kelvorn_ui {

// One control of a window's design. A control inside a group box is placed relative to the
// group's client area, below its frame and caption.
struct TControl {
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style;  // WS_CHILD is added
    int left, top, width, height;
    int group = -1;  // index of the group box in the same table, or -1
};

// The font of the windows and their controls: the system's message font.
HFONT WindowFont();

// Registers a window class whose windows are handled as dialog boxes (DLGWINDOWEXTRA; the
// procedure passes what it does not handle to DefDlgProc).
void RegisterDialogClass(const wchar_t* name, WNDPROC procedure);

// A top-level window, not shown, whose client area is `width` x `height` at the screen
// position (left, top) of its frame; the frame cannot be resized. `self` reaches the
// procedure as the creation parameter.
HWND CreateFormWindow(const wchar_t* windowClass, const wchar_t* caption, int left, int top,
                      int width, int height, void* self);

// Creates the table's controls in order, with ids firstId + index; returns their handles.
std::vector<HWND> CreateControls(HWND window, const TControl* table, std::size_t count,
                                 int firstId);

// What a window procedure gets back from the window's creation parameter.
template <class T>
T* FormOf(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return self;
    }
    return reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace kelvorn_ui
