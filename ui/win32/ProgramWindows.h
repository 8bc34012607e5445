// The program's windows as program start makes them, with the common controls and OLE (drag and
// drop, the folder picker): the main window and the options dialog (Form1 and frm_options), with
// the engine reading its options from the dialog, showing its messages over the main window and
// painting through the thread's message queue; and the archive windows and folder windows, opened
// beside the main window or alone. Undone, in reverse, when the object goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ArchiveForm.h"
#include "EngineAdapters.h"
#include "FolderForm.h"
#include "WindowLogic.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TProgramWindows {
  public:
    // `names`: the encoding the archive windows and folder windows read names in ("" as stored).
    explicit TProgramWindows(std::string names = "");
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    // The archive (a UTF-8 path) in an archive window of its own: beside the main window, or
    // `alone`, the program's only window, whose closing ends the program.
    void OpenArchiveWindow(const std::string& path, bool alone);
    // The game folder (a UTF-8 path) in a folder window of its own: beside the main window, or
    // `alone`, the program's only window.
    void OpenFolderWindow(const std::string& path, bool alone);

    // Shows the main window (unless a window runs alone) and dispatches the windows' messages,
    // as a dialog box does for Tab and Return, until the main window or the lone window is
    // closed; returns the exit code.
    int Run();

  private:
    bool TakeMessage(MSG& message);
    // An archive window beside `beside`: with `names` ("" as stored) and the members `select`
    // names selected once it is read.
    void OpenArchiveWindow(const std::string& path, bool alone, HWND beside,
                           const std::string& names, const std::vector<TMemberKey>& select);

    bool ole_ = false;
    bool alone_ = false;
    std::string names_;
    TNativeEventPump pump_;
    std::unique_ptr<TWindowSinks> sinks_;
    std::vector<std::unique_ptr<TArchiveForm>> archives_;
    std::vector<std::unique_ptr<TFolderForm>> folders_;
};

}  // namespace kelvorn_ui
