// The archive window's preview pane on Win32 controls: the facts line, a sound's facts, the note,
// and the member as a picture (TBitmapPicture), as a sound's waveform (TWaveView) under its
// Play/Stop button, as text in a read-only edit, or as a hex dump in the same edit in a
// monospace font; a member over the limit gets the "Preview anyway" button. What it shows is
// TPreview and TPlayback, decided in ui/core.
#pragma once

#include <memory>
#include <string>

#include "ArchiveView.h"
#include "BitmapPicture.h"
#include "MemberPreview.h"
#include "WaveView.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TPreviewPane {
  public:
    // The controls, children of `parent`, made in tab order with ids from firstId on: the
    // picture, the text, the buttons (then the facts lines, the note and the waveform, which
    // take no focus).
    TPreviewPane(HWND parent, int firstId);
    ~TPreviewPane();
    TPreviewPane(const TPreviewPane&) = delete;
    TPreviewPane& operator=(const TPreviewPane&) = delete;

    void Show(const TPreview& preview);
    // The sound shown: its button's words, and the play line.
    void ShowPlayback(const TPlayback& playback);
    // Places the pane's controls in the rectangle (the parent's client coordinates).
    void Place(const RECT& area);
    // Focuses what the pane shows; false when it shows nothing that takes the focus.
    bool Focus();
    HWND AnywayButton() const { return anyway_; }
    HWND PlayButton() const { return play_; }

  private:
    void ShowText(const std::string& text, bool monospace);

    std::unique_ptr<TBitmapPicture> picture_;
    std::unique_ptr<TWaveView> wave_;
    HWND text_ = nullptr, anyway_ = nullptr, play_ = nullptr, facts_ = nullptr,
         soundFacts_ = nullptr, note_ = nullptr;
    HFONT monospace_ = nullptr;
    TPreview::TKind shown_ = TPreview::kNothing;
    bool pictureShown_ = false;
    bool noteShown_ = false;
    bool soundFactsShown_ = false;
    std::string buttonShown_ = "Play";
    RECT area_{};
};

}  // namespace kelvorn_ui
