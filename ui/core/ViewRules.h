// What the windows' views on both toolkits say and do alike, decided once: the labels of the
// answers to the archive window's questions, the pickers' titles, the find dialog's words, the
// About box's words, and where a window opens beside the main window.
#pragma once

#include <string>

namespace kelvorn_ui {

// The answers of the archive window's questions.
enum class TAnswer { Yes, No, Cancel, ReplaceThem, AddOnlyNew };
// An answer's button label, "&" before its access key: "&Yes", "&No", "Cancel",
// "&Replace those members", "&Add only the new ones".
const char* AnswerLabel(TAnswer answer);

// The windows' pickers, and their titles: "Extract into folder", "Open archive", "Add files",
// "Replace with file", and the folder window's "Open game folder".
enum class TArchivePicker { ExtractFolder, OpenArchive, AddFiles, Replacement, GameFolder };
const char* PickerTitle(TArchivePicker picker);
// What the archive picker offers: the archives, then every file.
inline constexpr const char* kArchivesFilterName = "Zembrola JFL archives";
inline constexpr const char* kArchivesPattern = "*.jfl";
inline constexpr const char* kAllFilesFilterName = "All files";

// The folder window's find dialog (Folder > Find in members...): its title and the labels of
// its controls, "&" before an access key.
struct TFindDialogText {
    const char* Title = "Find in members";
    const char* What = "&Find:";
    const char* AsText = "&Text, in the code page";
    const char* AsHex = "&Hex bytes (DE AD BE EF)";
    const char* Find = "Find";
    const char* Cancel = "Cancel";
};
inline constexpr TFindDialogText kFindDialog{};

// The About box: its title ("About Kelvorn"), its heading (the program and its version) and what
// the program is.
struct TAboutText {
    std::string Title;
    std::string Heading;
    std::string Text;
};
TAboutText AboutText();

// A window's frame, or a screen's work area, in screen coordinates.
struct TScreenRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }   // one past the last column
    int Bottom() const { return Top + Height; }  // one past the last row
};
// Where an archive window of the given frame size opens beside the main window's frame, on the
// work area: to its right when it fits there, else to its left, else against the work area's
// right edge; level with the main window's top, and kept on the work area. Returns the frame's
// top left corner.
struct TScreenPoint {
    int X = 0, Y = 0;
    bool operator==(const TScreenPoint&) const = default;
};
TScreenPoint PlaceBeside(const TScreenRect& main, int width, int height, const TScreenRect& work);

}  // namespace kelvorn_ui
