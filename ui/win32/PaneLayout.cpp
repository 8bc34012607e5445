/*
 * Arranges the controls in the client area and lets the mouse drag the divide between table and
 * preview. The divide is kept as a fraction of the width, so it keeps its proportion when the
 * window is resized; Layout turns it into pixels and limits those, leaving the fraction alone.
 * During a drag Message sets the fraction and calls Layout at once. The splitter is no window,
 * just the bare strip to the right of wherever the table now stands.
 */
#include "PaneLayout.h"

#include <algorithm>

#include "FormSupport.h"

namespace kelvorn_ui {

namespace {

constexpr int kMargin = 6;
constexpr int kSplitterWidth = 6;
constexpr int kLeastPart = 120;  // the narrowest the table or the preview becomes

}  // namespace

POINT TPaneLayout::LeastSize() {
    // 360 by 300: twice the narrowest part, and room to spare.
    return {2 * kLeastPart + 120, 300};
}

bool TPaneLayout::InSplitter(POINT at) const {
    RECT list;
    ::GetWindowRect(list_, &list);
    ::MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&list), 2);
    // The right edge of a RECT lies outside it, so a table ending at 300 has its splitter at x 300
    // to 305.
    return at.x >= list.right && at.x < list.right + kSplitterWidth && at.y >= list.top &&
           at.y < list.bottom;
}

bool TPaneLayout::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_SETCURSOR: {
            POINT at;
            ::GetCursorPos(&at);
            ::ScreenToClient(window_, &at);
            // Over a child window wParam is that child, which then sets its own cursor.
            if (reinterpret_cast<HWND>(wParam) != window_ || !InSplitter(at)) return false;
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
            result = TRUE;
            return true;
        }
        case WM_LBUTTONDOWN: {
            const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (InSplitter(at)) {
                // The capture keeps the moves coming here when the pointer runs over a child or
                // out of the window.
                splitting_ = true;
                ::SetCapture(window_);
            }
            return true;
        }
        case WM_MOUSEMOVE:
            if (splitting_) {
                RECT client;
                ::GetClientRect(window_, &client);
                // Signed, as a captured pointer can be left of the window. The fraction may then
                // be negative or above 1; Layout limits what comes of it.
                const int x = static_cast<short>(LOWORD(lParam));
                if (client.right > 0) split_ = static_cast<double>(x) / client.right;
                Layout();
            }
            return true;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (splitting_) {
                // Cleared before the capture is released, because ReleaseCapture sends
                // WM_CAPTURECHANGED back into this method, which then finds nothing to end.
                splitting_ = false;
                if (message == WM_LBUTTONUP) ::ReleaseCapture();
            }
            return true;
        default:
            return false;
    }
}

void TPaneLayout::Layout() {
    RECT client, status;
    ::GetClientRect(window_, &client);
    ::GetWindowRect(status_, &status);
    const int statusHeight = status.bottom - status.top;

    HDC dc = ::GetDC(window_);
    HGDIOBJ old = ::SelectObject(dc, WindowFont());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    SIZE label{};
    ::GetTextExtentPoint32W(dc, L"Filter:", 7, &label);
    ::SelectObject(dc, old);
    ::ReleaseDC(window_, dc);

    const int fieldHeight = metrics.tmHeight + 8;
    const int width = client.right;
    ::MoveWindow(filterLabel_, kMargin, kMargin, label.cx + 4, fieldHeight, TRUE);
    const int fieldLeft = kMargin + label.cx + 8;
    ::MoveWindow(filter_, fieldLeft, kMargin, std::max(40, width - fieldLeft - kMargin),
                 fieldHeight, TRUE);

    const int top = kMargin + fieldHeight + kMargin;
    // At least 20 pixels of height remain, however low the window.
    const int bottom = std::max(top + 20, static_cast<int>(client.bottom) - statusHeight - kMargin);
    const int room = width - 2 * kMargin - kSplitterWidth;
    int listWidth = static_cast<int>(room * split_);
    // At a width of 800 the room is 782, so a fraction of 0.1 gives 78, raised to 120, and the
    // most is 662. With a room of 200 both limits become 100 and the parts share it evenly. The
    // halves also keep the lower limit from passing the upper, which std::clamp requires.
    listWidth = std::clamp(listWidth, std::min(kLeastPart, room / 2),
                           std::max(room - kLeastPart, room / 2));
    ::MoveWindow(list_, kMargin, top, listWidth, bottom - top, TRUE);
    const int previewLeft = kMargin + listWidth + kSplitterWidth;
    preview_.Place(RECT{previewLeft, top, width - kMargin, bottom});
}

}  // namespace kelvorn_ui
