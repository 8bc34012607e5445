/*
 * Shows one preview at a time in a stack of controls that are created once and then shown or
 * hidden. Show fills them by the preview's kind, settles which are visible and ends in Place,
 * which stacks the rows in use from the top and gives picture, wave and text the same rectangle
 * below, as no two of them are visible together. Place relies on the flags Show has left, and
 * remembers its area so that Show can lay out again without a resize. While a sound plays,
 * ShowPlayback updates just the button and the line.
 */
#include "PreviewPane.h"

#include <commctrl.h>

#include <algorithm>

#include "FormSupport.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

constexpr int kGap = 4;

// The caller owns the font and has to delete it. If the system's metrics cannot be read, the
// height stays 0, which asks for a default size.
HFONT MonospaceFont() {
    LOGFONTW look{};
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        look.lfHeight = metrics.lfMessageFont.lfHeight;
    look.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    look.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(look.lfFaceName, L"Courier New", LF_FACESIZE);
    return ::CreateFontIndirectW(&look);
}

// Hidden unless `style` has WS_VISIBLE, and 10 by 10 until Place gives it its real rectangle.
HWND Child(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id) {
    HWND control = ::CreateWindowExW(0, windowClass, text, WS_CHILD | style, 0, 0, 10, 10, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
    return control;
}

int LineHeight(HWND control) {
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, WindowFont());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return metrics.tmHeight;
}

}  // namespace

// The controls take ids from firstId to firstId + 7, so the parent must keep that range free.
TPreviewPane::TPreviewPane(HWND parent, int firstId) {
    picture_ = std::make_unique<TBitmapPicture>(parent, firstId);
    text_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                              WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                  ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                              0, 0, 10, 10, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(firstId + 1)),
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
    ::SendMessageW(text_, EM_SETLIMITTEXT, 0, 0);  // the default keeps only 30,000 characters
    anyway_ = Child(parent, WC_BUTTONW, L"Preview anyway", WS_TABSTOP | BS_PUSHBUTTON, firstId + 2);
    play_ = Child(parent, WC_BUTTONW, L"Play", WS_TABSTOP | BS_PUSHBUTTON, firstId + 5);
    // Two lines, wrapped: the facts run long with a long name's bytes.
    facts_ = Child(parent, WC_EDITW, L"", WS_VISIBLE | ES_READONLY | ES_MULTILINE, firstId + 3);
    note_ = Child(parent, WC_STATICW, L"", SS_NOPREFIX | SS_LEFTNOWORDWRAP, firstId + 4);
    soundFacts_ = Child(parent, WC_STATICW, L"", SS_NOPREFIX | SS_LEFTNOWORDWRAP, firstId + 6);
    wave_ = std::make_unique<TWaveView>(parent, firstId + 7);
    monospace_ = MonospaceFont();
}

TPreviewPane::~TPreviewPane() {
    if (monospace_) ::DeleteObject(monospace_);
}

// If the monospace font could not be made, the window's font stands in. The edit control breaks
// lines at CR LF, hence the conversion.
void TPreviewPane::ShowText(const std::string& text, bool monospace) {
    ::SendMessageW(text_, WM_SETFONT,
                   reinterpret_cast<WPARAM>(monospace && monospace_ ? monospace_ : WindowFont()),
                   FALSE);
    SetControlTextUtf8(text_, WithCrLf(text));
}

void TPreviewPane::Show(const TPreview& preview) {
    shown_ = preview.Kind;
    std::string note = preview.Note;
    // Whatever the last preview left is dropped before the new one is looked at, so an old
    // picture, wave or text cannot linger behind a kind that sets none.
    pictureShown_ = false;
    picture_->Clear();
    wave_->SetWave(preview.Kind == TPreview::kSound ? preview.Wave : nullptr);
    ::SetWindowTextW(text_, L"");
    switch (preview.Kind) {
        case TPreview::kPicture: {
            // The picture answers with an empty string when it could show the bytes, or else with
            // the reason it could not.
            const std::string refused = picture_->Show(preview.Bytes);
            if (refused.empty()) {
                pictureShown_ = true;
            } else {  // shown as bytes, and why
                note = note.empty() ? refused : note + "; " + refused;
                // The dump covers at most the first kProbeBytes bytes. This is a view into the
                // preview's own bytes, not a copy, and is used before the preview can go away.
                const std::string_view bytes(reinterpret_cast<const char*>(preview.Bytes.data()),
                                             std::min(preview.Bytes.size(), kProbeBytes));
                ShowText(HexDump(bytes), true);
            }
            break;
        }
        case TPreview::kText:
        case TPreview::kFailed:
            ShowText(preview.Text, false);
            break;
        case TPreview::kHex:
            ShowText(preview.Text, true);
            break;
        case TPreview::kSound:
            // A default state resets the button and the line, so a new sound does not start with
            // those of the last one.
            ShowPlayback(TPlayback{});
            break;
        case TPreview::kNothing:
        case TPreview::kTooLarge:
            break;
    }
    SetControlTextUtf8(facts_, preview.Facts);
    SetControlTextUtf8(soundFacts_, preview.SoundFacts);
    SetControlTextUtf8(note_, note);
    const bool sound = preview.Kind == TPreview::kSound;
    // Decided by pictureShown_ and not by the kind alone, so a refused picture counts as text and
    // its dump is seen.
    const bool text = !pictureShown_ && !sound && preview.Kind != TPreview::kNothing &&
                      preview.Kind != TPreview::kTooLarge;
    ::ShowWindow(picture_->Handle(), pictureShown_ ? SW_SHOW : SW_HIDE);
    ::ShowWindow(wave_->Handle(), sound ? SW_SHOW : SW_HIDE);
    ::ShowWindow(play_, sound ? SW_SHOW : SW_HIDE);
    ::ShowWindow(text_, text ? SW_SHOW : SW_HIDE);
    ::ShowWindow(anyway_, preview.Kind == TPreview::kTooLarge ? SW_SHOW : SW_HIDE);
    noteShown_ = !note.empty();
    ::ShowWindow(note_, noteShown_ ? SW_SHOW : SW_HIDE);
    soundFactsShown_ = !preview.SoundFacts.empty();
    ::ShowWindow(soundFacts_, soundFactsShown_ ? SW_SHOW : SW_HIDE);
    // Comes last, since the rows it leaves room for depend on the flags just set.
    Place(area_);
}

void TPreviewPane::ShowPlayback(const TPlayback& playback) {
    // Told each time the line moves: the words only when they change.
    if (playback.Button != buttonShown_) SetControlTextUtf8(play_, playback.Button);
    // Kept to compare with next time; setting the same words at every step would redraw the button
    // over and over.
    buttonShown_ = playback.Button;
    ::EnableWindow(play_, playback.CanPress);
    wave_->SetPlayLine(playback.Frame, playback.Frames);
}

// With a text height of 16, line is 20: the facts take 40 pixels and the next row starts at 44. A
// note moves that on to 68, and a button, 28 high, to 100. Rows not in use take no space, so what
// follows moves up.
void TPreviewPane::Place(const RECT& area) {
    area_ = area;
    const int line = LineHeight(facts_) + 4;
    const int width = area.right - area.left;
    int top = area.top;
    ::MoveWindow(facts_, area.left, top, width, 2 * line, TRUE);
    top += 2 * line + kGap;
    if (soundFactsShown_) {
        ::MoveWindow(soundFacts_, area.left, top, width, line, TRUE);
        top += line + kGap;
    }
    if (noteShown_) {
        ::MoveWindow(note_, area.left, top, width, line, TRUE);
        top += line + kGap;
    }
    if (shown_ == TPreview::kTooLarge) {
        ::MoveWindow(anyway_, area.left, top, 140, line + 8, TRUE);
        top += line + 8 + kGap;
    }
    if (shown_ == TPreview::kSound) {
        ::MoveWindow(play_, area.left, top, 140, line + 8, TRUE);
        top += line + 8 + kGap;
    }
    // In an area too low for the rows above, the height stops at 0 instead of going negative.
    const int height = std::max<int>(0, area.bottom - top);
    ::MoveWindow(picture_->Handle(), area.left, top, width, height, TRUE);
    ::MoveWindow(wave_->Handle(), area.left, top, width, height, TRUE);
    ::MoveWindow(text_, area.left, top, width, height, TRUE);
}

bool TPreviewPane::Focus() {
    // Tried in this order, and the first that is visible and enabled gets the focus, so a disabled
    // Play button is passed over. If none qualifies, the focus stays where it was and the caller
    // hears false.
    for (HWND control : {picture_->Handle(), text_, anyway_, play_})
        if (::IsWindowVisible(control) && ::IsWindowEnabled(control)) {
            ::SetFocus(control);
            return true;
        }
    return false;
}

}  // namespace kelvorn_ui
