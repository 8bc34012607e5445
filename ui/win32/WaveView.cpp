/*
 * Draws a waveform into a child window and moves a play line over it. SetWave and SetPlayLine
 * store what to show and invalidate the window; the drawing itself happens in Paint, when Windows
 * sends WM_PAINT to Procedure. Paint turns the summary into a bitmap at the size of Area() and
 * keeps it, so later repaints copy from it until the size or the wave changes. LineRect places the
 * line both for invalidating and for painting, so the two agree on which pixels it covers.
 */
#include "WaveView.h"

#include <algorithm>
#include <cstring>

namespace kelvorn_ui {

namespace {

constexpr wchar_t kClassName[] = L"KelvornWaveView";
constexpr int kMargin = 2;
constexpr int kLineWidth = 2;

// GDI keeps red in the lowest byte, so the channels are taken apart and packed again: 0xFF102030
// becomes 0x00302010. The alpha byte is dropped.
COLORREF ColourOf(std::uint32_t argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void RegisterOnce(WNDPROC procedure) {
    // The static's initialiser runs once per process, however many views are made; registering the
    // same class name again would fail.
    static const bool registered = [procedure] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        // Any change of width or height invalidates the whole window, which leads Paint to compare
        // sizes and redraw the bitmap.
        c.style = CS_HREDRAW | CS_VREDRAW;
        c.lpfnWndProc = procedure;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = kClassName;
        return ::RegisterClassExW(&c) != 0;
    }();
    (void)registered;
}

// The picture as a bitmap GDI copies from: its rows from the top, 32 bits each, as both are.
HBITMAP MakeBitmap(const TWavePicture& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width;
    info.bmiHeader.biHeight = -picture.Height;  // from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The copy takes the length of Pixels, so Pixels must hold no more than Width * Height values.
    // The caller owns the returned bitmap; it is null if creation failed.
    if (bitmap && bits)
        std::memcpy(bits, picture.Pixels.data(), picture.Pixels.size() * sizeof(std::uint32_t));
    return bitmap;
}

}  // namespace

TWaveView::TWaveView(HWND parent, int id) {
    RegisterOnce(&TWaveView::Procedure);
    // Created without WS_VISIBLE and at a nominal 10 by 10: nothing in this class shows, places or
    // sizes the window. Messages sent during creation arrive before the user data is set, and
    // Procedure gives them to DefWindowProcW.
    window_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD, 0, 0, 10, 10, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWaveView::~TWaveView() {
    DropDrawn();
    // The window may already be gone, since destroying a parent destroys its children. If it still
    // exists, the pointer is cleared first so that messages sent during destruction no longer
    // reach this object.
    if (window_ && ::IsWindow(window_)) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void TWaveView::DropDrawn() {
    if (drawn_) ::DeleteObject(drawn_);
    drawn_ = nullptr;
    drawnSize_ = {0, 0};
}

void TWaveView::SetWave(std::shared_ptr<const TWaveSummary> wave) {
    wave_ = std::move(wave);
    DropDrawn();
    frame_ = -1;
    ::InvalidateRect(window_, nullptr, FALSE);
}

void TWaveView::SetPlayLine(std::int64_t frame, std::int64_t frames) {
    if (frame == frame_ && frames == frames_) return;
    // Taken before the fields change, because the old columns must be repainted with the picture
    // to wipe the line there. When both positions fall on the same column nothing is invalidated.
    const RECT before = LineRect();
    frame_ = frame;
    frames_ = frames;
    const RECT after = LineRect();
    if (!::EqualRect(&before, &after)) {
        ::InvalidateRect(window_, &before, FALSE);
        ::InvalidateRect(window_, &after, FALSE);
    }
}

RECT TWaveView::Area() const {
    RECT client;
    ::GetClientRect(window_, &client);
    // The max keeps a tiny window from giving a negative size: a client 3 wide yields left 2 and
    // right 2, which is width 0.
    return RECT{kMargin, kMargin, std::max<LONG>(kMargin, client.right - kMargin),
                std::max<LONG>(kMargin, client.bottom - kMargin)};
}

RECT TWaveView::LineRect() const {
    const RECT area = Area();
    const int width = area.right - area.left;
    if (frame_ < 0 || frames_ <= 0 || width < 1) return RECT{0, 0, 0, 0};
    // The line is held inside the picture: with an area from 2 to 202, a column of 199 gives 201,
    // cut to 200 so that its two pixels end at 202.
    const int x =
        std::min<int>(area.left + PlayLineColumn(frame_, frames_, width), area.right - kLineWidth);
    return RECT{x, area.top, x + kLineWidth, area.bottom};
}

void TWaveView::Paint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window_, &paint);
    RECT client;
    ::GetClientRect(window_, &client);
    const RECT area = Area();
    const SIZE size{area.right - area.left, area.bottom - area.top};
    if (wave_ && size.cx > 0 && size.cy > 0 &&
        (!drawn_ || size.cx != drawnSize_.cx || size.cy != drawnSize_.cy)) {
        // Cheap enough for the window's thread: it reads the summary, never the samples.
        DropDrawn();
        drawn_ = MakeBitmap(DrawWave(*wave_, size.cx, size.cy));
        drawnSize_ = size;
    }
    // The margins, then the picture over the rest (nothing is painted twice: no flicker).
    HRGN outside = ::CreateRectRgnIndirect(&client);
    HRGN inside = ::CreateRectRgnIndirect(&area);
    // With no bitmap the inner area stays in the region, so the whole client is filled with the
    // button face colour.
    if (drawn_) ::CombineRgn(outside, outside, inside, RGN_DIFF);
    ::FillRgn(dc, outside, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DeleteObject(inside);
    ::DeleteObject(outside);
    if (drawn_) {
        HDC source = ::CreateCompatibleDC(dc);
        // The old object is put back before the DC is deleted, so drawn_ is not left selected;
        // DropDrawn could not delete it otherwise.
        HGDIOBJ old = ::SelectObject(source, drawn_);
        ::BitBlt(dc, area.left, area.top, size.cx, size.cy, source, 0, 0, SRCCOPY);
        ::SelectObject(source, old);
        ::DeleteDC(source);
        const RECT line = LineRect();
        if (!::IsRectEmpty(&line)) {
            HBRUSH brush = ::CreateSolidBrush(ColourOf(kWavePlayLine));
            ::FillRect(dc, &line, brush);
            ::DeleteObject(brush);
        }
    }
    ::EndPaint(window_, &paint);
}

LRESULT CALLBACK TWaveView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TWaveView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_PAINT:
            if (!self) break;
            self->Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kelvorn_ui
