/*
 * Shows a bitmap file's picture in a child window, drawn by GDI. Show takes over the file's bytes,
 * builds an aligned and adjusted copy of its header in info_, points bits_ into file_ and renders
 * once as a test. Paint copies the rendered bitmap to the screen and calls Render again only when
 * the client area has changed. The window procedure reaches the object through GWLP_USERDATA,
 * which is set after creation and cleared before destruction.
 */
#include "BitmapPicture.h"

#include <algorithm>
#include <cstring>

namespace kelvorn_ui {

namespace {

constexpr wchar_t kClassName[] = L"KelvornBitmapPicture";
constexpr std::size_t kFileHeader = 14;
constexpr int kMostEnlarged = 4;
constexpr int kMargin = 4;
// LCS_sRGB, written out: the header spells it as a multi-character constant.
constexpr DWORD kStandardRgb = 0x73524742;

// Reads little-endian byte by byte, so `at` needs no alignment; four bytes must be there from it
// on.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void RegisterOnce(WNDPROC procedure) {
    // The static's initializer runs once in the process, however many pictures are made, since a
    // class name can be registered only once.
    static const bool registered = [procedure] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        // A change of size repaints the whole control, which it needs because the picture's scale
        // depends on the size.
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

}  // namespace

TBitmapPicture::TBitmapPicture(HWND parent, int id) {
    RegisterOnce(&TBitmapPicture::Procedure);
    // Messages sent during creation find no object yet, so the procedure has to cope with a null
    // one. The window starts hidden and 10 by 10; its owner places and shows it.
    window_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_TABSTOP, 0, 0, 10, 10, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TBitmapPicture::~TBitmapPicture() {
    DropRendered();
    // The parent may have destroyed this child already. The pointer is cleared first, so messages
    // sent during destruction no longer reach the object.
    if (window_ && ::IsWindow(window_)) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void TBitmapPicture::DropRendered() {
    if (rendered_) ::DeleteObject(rendered_);
    rendered_ = nullptr;
    // No client area has this size, so the next paint renders anew.
    renderedFor_ = {-1, -1};
}

void TBitmapPicture::Clear() {
    DropRendered();
    file_.clear();
    info_.clear();
    // bits_ points into file_ and must not outlive its contents.
    bits_ = nullptr;
    width_ = height_ = 0;
    ::InvalidateRect(window_, nullptr, TRUE);
}

std::string TBitmapPicture::Show(std::vector<std::uint8_t> file) {
    Clear();
    file_ = std::move(file);
    // The header, masks and palette up to the pixels, copied to aligned memory. GDI reads an RLE
    // picture's codes up to biSizeImage: that is set to the bytes the file holds, so no stream
    // leads it past them, and a colour profile the header may name is not looked for.
    const std::uint32_t offBits = U32(file_, 10);
    // Relies on the header check made before the call: the pixel offset must lie past the headers
    // and within the file, or this subtraction and the copy go out of range.
    const std::size_t infoBytes = offBits - kFileHeader;
    // Rounded up to whole 32-bit words: a 12-byte core header with two 3-byte colours makes 18
    // bytes, so 5 words.
    info_.assign((infoBytes + 3) / 4, 0);
    std::memcpy(info_.data(), file_.data() + kFileHeader, infoBytes);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info_.data());
    // The old core header holds 16-bit unsigned sizes and has no compression or colour space
    // fields, so nothing in it is adjusted.
    if (header->biSize == sizeof(BITMAPCOREHEADER)) {
        const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(info_.data());
        width_ = core->bcWidth;
        height_ = core->bcHeight;
    } else {
        width_ = header->biWidth;
        // A negative height marks rows stored top down. Only the size is kept here; GDI still
        // reads the sign from info_.
        height_ = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        if (header->biCompression == BI_RLE8 || header->biCompression == BI_RLE4)
            header->biSizeImage = static_cast<DWORD>(file_.size() - offBits);
        if (header->biSize >= sizeof(BITMAPV4HEADER)) {
            auto* v4 = reinterpret_cast<BITMAPV4HEADER*>(info_.data());
            v4->bV4CSType = kStandardRgb;
        }
        if (header->biSize >= sizeof(BITMAPV5HEADER)) {
            auto* v5 = reinterpret_cast<BITMAPV5HEADER*>(info_.data());
            v5->bV5ProfileData = v5->bV5ProfileSize = 0;
        }
    }
    bits_ = file_.data() + offBits;
    // Drawn once now, at the size it takes, to know whether GDI takes it.
    RECT client;
    ::GetClientRect(window_, &client);
    // The control may still have its tiny first size, so the test uses at least 64 by 64. If the
    // real area differs, the next paint renders again.
    if (!Render({std::max<LONG>(client.right, 64), std::max<LONG>(client.bottom, 64)})) {
        Clear();
        return "Windows could not draw this bitmap";
    }
    ::InvalidateRect(window_, nullptr, TRUE);
    return "";
}

bool TBitmapPicture::Render(SIZE area) {
    DropRendered();
    if (!bits_ || width_ <= 0 || height_ <= 0) return false;
    const int roomX = std::max<int>(1, area.cx - 2 * kMargin);
    const int roomY = std::max<int>(1, area.cy - 2 * kMargin);
    int w = width_, h = height_;
    if (w > roomX || h > roomY) {
        // One factor for both sides keeps the proportions: 800 by 400 in a room of 200 by 192
        // takes the smaller of 0.25 and 0.48 and becomes 200 by 100. The lower limit of 1 keeps a
        // very thin picture from vanishing.
        const double scale =
            std::min(static_cast<double>(roomX) / w, static_cast<double>(roomY) / h);
        w = std::max(1, static_cast<int>(w * scale));
        h = std::max(1, static_cast<int>(h * scale));
    } else {
        // The picture fits here, so each quotient is at least 1: 50 by 30 in 192 by 192 gives 4, 3
        // and 6, so it is drawn three times as large.
        const int times = std::min({kMostEnlarged, roomX / w, roomY / h});
        w *= times;
        h *= times;
    }

    BITMAPINFO target{};
    target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    target.bmiHeader.biWidth = w;
    // Negative for a top-down target.
    target.bmiHeader.biHeight = -h;
    target.bmiHeader.biPlanes = 1;
    target.bmiHeader.biBitCount = 32;
    target.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap) return false;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // Shrinking averages the pixels; enlarging repeats them, keeping each colour exact.
    const bool shrinking = w < width_;
    ::SetStretchBltMode(dc, shrinking ? HALFTONE : COLORONCOLOR);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    // HALFTONE needs the brush origin set after the mode, hence the order above.
    const int lines =
        ::StretchDIBits(dc, 0, 0, w, h, 0, 0, width_, height_, bits_,
                        reinterpret_cast<const BITMAPINFO*>(info_.data()), DIB_RGB_COLORS, SRCCOPY);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The bitmap was taken out of the DC first, as GDI does not delete one that is still selected.
    if (lines == 0 || lines == static_cast<int>(GDI_ERROR)) {
        ::DeleteObject(bitmap);
        return false;
    }
    // Stored only on success; after a failure renderedFor_ still matches nothing and the next
    // paint tries again.
    rendered_ = bitmap;
    renderedFor_ = area;
    renderedSize_ = {w, h};
    return true;
}

void TBitmapPicture::Paint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window_, &paint);
    RECT client;
    ::GetClientRect(window_, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    const SIZE area{client.right, client.bottom};
    if (bits_ && (area.cx != renderedFor_.cx || area.cy != renderedFor_.cy)) Render(area);
    if (rendered_) {
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(source, rendered_);
        ::BitBlt(dc, kMargin, kMargin, renderedSize_.cx, renderedSize_.cy, source, 0, 0, SRCCOPY);
        ::SelectObject(source, old);
        ::DeleteDC(source);
    }
    // The focus rectangle is drawn by XOR, so it must come once, over a freshly filled background.
    if (::GetFocus() == window_) ::DrawFocusRect(dc, &client);
    ::EndPaint(window_, &paint);
}

LRESULT CALLBACK TBitmapPicture::Procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* self = reinterpret_cast<TBitmapPicture*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_PAINT:
            // Without an object the default procedure validates the area; otherwise WM_PAINT would
            // keep coming.
            if (!self) break;
            self->Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            ::InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
            ::SetFocus(window);
            return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kelvorn_ui
