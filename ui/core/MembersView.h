// What a toolkit does for either of the windows that show members in a table (the archive
// window, ArchiveView.h, and the folder window, FolderView.h): the table, the status bar, the
// preview pane, the filter field, and the boxes and pickers both ask for. A view is thin: it
// draws the table from its window's rows on demand (MemberTable.h), forwards menu items, keys,
// clicks and drops to the window, and does what the window tells it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MemberPreview.h"
#include "SoundOutput.h"
#include "ViewRules.h"

namespace kelvorn_ui {

// What the preview pane shows of the sound previewed (TPreview::kSound) besides its waveform:
// its Play button's words, and the line that moves across the waveform while it plays.
struct TPlayback {
    // The sound plays: while it does, the view calls its window's SoundTick about every
    // kSoundTickMs.
    bool Playing = false;
    std::string Button = "Play";  // "Play", "Stop", or why nothing plays ("No sound device")
    bool CanPress = true;         // false: the button is greyed, its words say why
    std::int64_t Frame = -1;      // the frame heard, where the line stands (-1: no line)
    std::int64_t Frames = 0;      // the sound's (PlayLineColumn)
    bool operator==(const TPlayback&) const = default;
};
inline constexpr int kSoundTickMs = 30;

class TMembersView {
  public:
    virtual ~TMembersView() = default;
    // From any thread: have the toolkit call the window's RunPosted on the window's thread.
    virtual void WakeUp() = 0;

    virtual void SetCaption(const std::string& text) = 0;
    // The rows shown changed (their number, order, content or columns): draw them again, with
    // the given rows selected and `current` the current one (-1: none).
    virtual void RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) = 0;
    // Cells of the rows shown changed in place (the background check): draw the visible ones.
    virtual void CellsChanged() = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void ShowPreview(const TPreview& preview) = 0;
    // After ShowPreview of a sound, and whenever it changes: the button and the play line.
    virtual void ShowPlayback(const TPlayback& playback) = 0;
    // The toolkit's sound output (MakeSoundOutput), made when it is first asked for (once a
    // sound is previewed: it looks for its device meanwhile) and kept until the view goes; the
    // window stops it before then.
    virtual TSoundOutput& SoundOutput() = 0;
    // The View > Names item now chosen ("" for as stored).
    virtual void SetNamesChoice(const std::string& encoding) = 0;
    virtual void SetFilterText(const std::string& text) = 0;

    // ---- What a menu command asks of the toolkit itself ----
    // Ctrl+F: the focus to the filter field, its text selected.
    virtual void FocusFilter() = 0;
    // Ctrl+A: every row shown selected (and the window's SelectionChanged told).
    virtual void SelectAllRows() = 0;
    // Help > About Kelvorn: a box with the program's icon and these words, and OK.
    virtual void ShowAbout(const TAboutText& about) = 0;

    // The system's folder picker, for a folder to extract into (its title: PickerTitle). Paths
    // as UTF-8 text (engine bytes on systems whose paths are bytes). True when the user chose.
    virtual bool PickFolder(std::string& path) = 0;
    // The error box of the main window's kind (the program's title, an error icon, `text`, OK
    // and Abort); true when the user chose Abort.
    virtual bool ShowErrorBox(const std::string& text) = 0;
    // A refusal (a name taken, too long, unsafe; bytes to find that are none): the program's
    // title, a warning icon, `text` and OK; nothing ends the program from here.
    virtual void ShowRefusal(const std::string& text) = 0;
    virtual void CloseWindow() = 0;
    // Ends the program at once, with exit code 1 (Abort in the error box).
    virtual void EndProgram() = 0;
};

}  // namespace kelvorn_ui
