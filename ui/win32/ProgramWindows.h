// The program's windows as program start makes them, with the common controls and OLE (drag and
// drop, the folder picker): the main window and the options dialog (Form1 and frm_options), with
// the engine reading its options from the dialog, showing its messages over the main window and
// painting through the thread's message queue; and the archive windows, opened beside the main
// window or alone. Undone, in reverse, when the object goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ArchiveForm.h"
#include "EngineAdapters.h"
#include "WindowLogic.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TProgramWindows {
  public:
    // `names`: the encoding the archive windows read names in ("" as stored).
    explicit TProgramWindows(std::string names = "");
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    // The archive (a UTF-8 path) in an archive window of its own: beside the main window, or
    // `alone`, the program's only window, whose closing ends the program.
    void OpenArchiveWindow(const std::string& path, bool alone);

    // Shows the main window (unless an archive window runs alone) and dispatches the windows'
    // messages, as a dialog box does for Tab and Return, until the main window or the lone
    // archive window is closed; returns the exit code.
    int Run();

  private:
    bool TakeMessage(MSG& message);

    bool ole_ = false;
    bool alone_ = false;
    std::string names_;
    TNativeEventPump pump_;
    std::unique_ptr<TWindowSinks> sinks_;
    std::vector<std::unique_ptr<TArchiveForm>> archives_;
};

}  // namespace kelvorn_ui
