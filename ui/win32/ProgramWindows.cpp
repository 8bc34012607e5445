#include "ProgramWindows.h"

#include <commctrl.h>
#include <objbase.h>

#include "Unit1.h"
#include "Unit2.h"

namespace kelvorn_ui {

TProgramWindows::TProgramWindows() {
    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // COM for the folder picker.
    com_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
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
    if (com_) ::CoUninitialize();
}

int TProgramWindows::Run() {
    ::ShowWindow(Form1->Handle(), SW_SHOW);
    ::SetFocus(Form1->btn_dir);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(Form1->Handle(), &message)) continue;
        if (frm_options->Handle() && ::IsDialogMessageW(frm_options->Handle(), &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace kelvorn_ui
