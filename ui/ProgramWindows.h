// The program's windows as program start makes them: the main window and the options dialog
// (Form1 and frm_options), with the engine reading its options from the dialog and showing
// its messages over the main window. Undone, in reverse, when the object goes.
#pragma once

#include <memory>

#include "EngineAdapters.h"

namespace kelvorn_ui {

class TProgramWindows {
  public:
    TProgramWindows();
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

  private:
    std::unique_ptr<TOptionsAdapter> options_;
    std::unique_ptr<TMessageBoxAdapter> messages_;
    std::unique_ptr<JFLFile::TJFLBinding> bound_;
};

}  // namespace kelvorn_ui
