/*
 * Builds both windows before the sinks made from them and installs the event pump last, so
 * teardown withdraws the pump before anything it serves.
 */
#include "ProgramWindows.h"

#include "Unit1.h"
#include "Unit2.h"

namespace kelvorn_ui {

TProgramWindows::TProgramWindows() {
    Form1 = new TForm1;
    frm_options = new Tfrm_options;
    sinks_ = std::make_unique<TWindowSinks>(*Form1, *frm_options);
    SetEventPump(&pump_);
}

TProgramWindows::~TProgramWindows() {
    SetEventPump(nullptr);
    sinks_.reset();
    delete frm_options;
    delete Form1;
    frm_options = nullptr;
    Form1 = nullptr;
}

}  // namespace kelvorn_ui
