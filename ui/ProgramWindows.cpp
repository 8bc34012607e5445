/*
 * Creates the windows first, then the adapters that refer to them, and last the binding that hands
 * the adapters to the engine.
 */
#include "ProgramWindows.h"

#include "JFLFile.h"
#include "Unit1.h"
#include "Unit2.h"

namespace kelvorn_ui {

TProgramWindows::TProgramWindows() {
    Form1 = new TForm1;
    frm_options = new Tfrm_options;
    options_ = std::make_unique<TOptionsAdapter>(*frm_options);
    messages_ = std::make_unique<TMessageBoxAdapter>(Form1);
    bound_ = std::make_unique<JFLFile::TJFLBinding>(
        JFLFile::TJFLSinks{nullptr, nullptr, nullptr, options_.get(), messages_.get()});
}

TProgramWindows::~TProgramWindows() {
    // Reset by hand: members are destroyed only after this body, when the windows the adapters
    // refer to are already deleted.
    bound_.reset();
    delete frm_options;
    delete Form1;
    frm_options = nullptr;
    Form1 = nullptr;
}

}  // namespace kelvorn_ui
