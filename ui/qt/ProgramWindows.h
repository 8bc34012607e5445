// The program's windows as program start makes them: the main window and the options dialog
// (Form1 and frm_options), with the engine reading its options from the dialog, showing its
// messages over the main window and painting through Qt's event loop. Undone, in reverse,
// when the object goes.
#pragma once

#include <memory>

#include "EngineAdapters.h"
#include "WindowLogic.h"

namespace kelvorn_ui {

class TProgramWindows {
  public:
    TProgramWindows();
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

  private:
    TQtEventPump pump_;
    std::unique_ptr<TWindowSinks> sinks_;
};

}  // namespace kelvorn_ui
