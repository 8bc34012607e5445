// A control that shows a bitmap file's picture, drawn by GDI from the file's own header,
// palette and pixels (1, 4 and 8 bits with palettes, RLE4 and RLE8, 16, 24 and 32 bits, bit
// fields): scaled down to fit the control, small pictures enlarged by whole steps up to four
// times. The drawn picture is kept at the size shown, so a repaint costs a copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TBitmapPicture {
  public:
    TBitmapPicture(HWND parent, int id);
    ~TBitmapPicture();
    TBitmapPicture(const TBitmapPicture&) = delete;
    TBitmapPicture& operator=(const TBitmapPicture&) = delete;

    HWND Handle() const { return window_; }
    // Shows a bitmap file whose header was checked (BitmapRefusal). Returns "" when GDI draws
    // it, else why not (nothing is shown then).
    std::string Show(std::vector<std::uint8_t> file);
    void Clear();

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Draws the picture at the size it takes in a client area of that size; false when GDI
    // refuses it.
    bool Render(SIZE area);
    void Paint();
    void DropRendered();

    HWND window_ = nullptr;
    std::vector<std::uint8_t> file_;
    std::vector<std::uint32_t> info_;  // the BITMAPINFO, aligned, made safe to hand to GDI
    const std::uint8_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
    HBITMAP rendered_ = nullptr;
    SIZE renderedFor_{-1, -1};
    SIZE renderedSize_{0, 0};
};

}  // namespace kelvorn_ui
