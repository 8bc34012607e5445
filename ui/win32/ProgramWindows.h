// The program's windows as program start makes them, with the common controls and COM: the main
// window and the options dialog (Form1 and frm_options), with the engine reading its options from
// the dialog, showing its messages over the main window and painting through the thread's message
// queue. Undone, in reverse, when the object goes.
#pragma once

#include <memory>

#include "NativeAdapters.h"
#include "WindowLogic.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TProgramWindows {
  public:
    TProgramWindows();
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    // Dispatches the windows' messages, as a dialog box does for Tab and Return, until the
    // main window is closed; returns the exit code.
    int Run();

  private:
    bool com_ = false;
    TNativeEventPump pump_;
    std::unique_ptr<TWindowSinks> sinks_;
};

}  // namespace kelvorn_ui
