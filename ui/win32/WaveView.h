// A sound's waveform in the preview pane on Win32: the picture Kelvorn draws (core/Waveform.h)
// at the control's size, kept as a bitmap until the size changes, and the line that moves
// across it while the sound plays, repainted alone each time it moves.
#pragma once

#include <cstdint>
#include <memory>

#include "Waveform.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TWaveView {
  public:
    TWaveView(HWND parent, int id);
    ~TWaveView();
    TWaveView(const TWaveView&) = delete;
    TWaveView& operator=(const TWaveView&) = delete;

    HWND Handle() const { return window_; }
    // The sound's summary (null: nothing drawn); no play line until SetPlayLine.
    void SetWave(std::shared_ptr<const TWaveSummary> wave);
    // The play line at `frame` of `frames`; -1: no line.
    void SetPlayLine(std::int64_t frame, std::int64_t frames);

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    RECT Area() const;      // where the picture goes
    RECT LineRect() const;  // the line's columns; empty for none
    void Paint();
    void DropDrawn();

    HWND window_ = nullptr;
    std::shared_ptr<const TWaveSummary> wave_;
    HBITMAP drawn_ = nullptr;  // at Area()'s size
    SIZE drawnSize_{0, 0};
    std::int64_t frame_ = -1, frames_ = 0;
};

}  // namespace kelvorn_ui
