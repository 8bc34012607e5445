/*
 * Builds the main window and the options dialog, opens archive and folder windows on request, and
 * runs the message loop they all share. Form1's callbacks and a folder window's OpenArchive both
 * end in the longer OpenArchiveWindow overload, which builds the form. A new form is shown and
 * then kept in archives_ or folders_, where TakeMessage offers it messages and Run drops it after
 * it reports Closed. alone_ decides whether the main window appears and whether the last closed
 * window ends the loop.
 */
#include "ProgramWindows.h"

#include <commctrl.h>
#include <ole2.h>

#include "Unit1.h"
#include "Unit2.h"
#include "ViewRules.h"

namespace kelvorn_ui {

namespace {

// Turns edges into a position and a size: left 281, top 196, right 875, bottom 650 gives 281, 196,
// 594, 454.
TScreenRect RectOf(const RECT& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
            static_cast<int>(r.bottom - r.top)};
}

// Puts a window beside another (ViewRules.h's PlaceBeside).
void PlaceBeside(HWND window, HWND beside) {
    RECT main, frame, work;
    ::GetWindowRect(beside, &main);
    ::GetWindowRect(window, &frame);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const TScreenRect own = RectOf(frame);
    const TScreenPoint at =
        kelvorn_ui::PlaceBeside(RectOf(main), own.Width, own.Height, RectOf(work));
    ::SetWindowPos(window, nullptr, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TProgramWindows::TProgramWindows(std::string names) : names_(std::move(names)) {
    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX),
        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    // OLE (COM with drag and drop) for the folder picker and the archive windows' drags.
    ole_ = SUCCEEDED(::OleInitialize(nullptr));
    // The set-up above has to come first: TForm1's constructor creates progress bars and calls
    // RegisterDragDrop, which needs OLE initialized on this thread.
    Form1 = new TForm1;
    frm_options = new Tfrm_options;
    sinks_ = std::make_unique<TWindowSinks>(*Form1, *frm_options);
    SetEventPump(&pump_);
    Form1->OpenArchiveWindow = [this](const std::string& path) { OpenArchiveWindow(path, false); };
    Form1->OpenFolderWindow = [this](const std::string& path) { OpenFolderWindow(path, false); };
}

TProgramWindows::~TProgramWindows() {
    // The opened windows go first, since their callbacks reach frm_options and this object. The
    // sinks were made from both forms, so they go before either is deleted. OLE is last, because
    // destroying Form1's window still revokes its drop target.
    archives_.clear();
    folders_.clear();
    SetEventPump(nullptr);
    sinks_.reset();
    delete frm_options;
    delete Form1;
    frm_options = nullptr;
    Form1 = nullptr;
    if (ole_) ::OleUninitialize();
}

void TProgramWindows::OpenArchiveWindow(const std::string& path, bool alone) {
    OpenArchiveWindow(path, alone, Form1->Handle(), names_, {});
}

void TProgramWindows::OpenArchiveWindow(const std::string& path, bool alone, HWND beside,
                                        const std::string& names,
                                        const std::vector<TMemberKey>& select) {
    TArchiveForm::TSetup setup;
    setup.Options = JFLFile::BoundJFLSinks().Options;  // the options dialog's, bound above
    setup.Alone = alone;
    setup.ShowOptions = [] { frm_options->SetVisible(true); };
    // Once set, this stays set: an archive opened from a lone folder window passes false here and
    // must not clear it.
    alone_ = alone_ || alone;
    auto form = std::make_unique<TArchiveForm>(setup);
    if (!alone) PlaceBeside(form->Handle(), beside);
    if (!names.empty()) form->Logic().SetNames(names);
    form->Logic().Open(path, select);
    ::ShowWindow(form->Handle(), SW_SHOW);
    ::SetForegroundWindow(form->Handle());
    archives_.push_back(std::move(form));
}

void TProgramWindows::OpenFolderWindow(const std::string& path, bool alone) {
    TFolderForm::TSetup setup;
    setup.OpenArchive = [this](const std::string& archive, const std::string& names,
                               const std::vector<TMemberKey>& select, HWND beside) {
        OpenArchiveWindow(archive, false, beside, names, select);
    };
    alone_ = alone_ || alone;
    auto form = std::make_unique<TFolderForm>(setup);
    if (!alone) PlaceBeside(form->Handle(), Form1->Handle());
    if (!names_.empty()) form->Logic().SetNames(names_);
    form->Logic().Open(path);
    ::ShowWindow(form->Handle(), SW_SHOW);
    ::SetForegroundWindow(form->Handle());
    folders_.push_back(std::move(form));
}

bool TProgramWindows::TakeMessage(MSG& message) {
    for (const auto& a : archives_)
        if (a->TakeMessage(message)) return true;
    for (const auto& f : folders_)
        if (f->TakeMessage(message)) return true;
    // The accelerators come before IsDialogMessageW, which would dispatch the key itself and leave
    // nothing to translate. The window test keeps a Ctrl+O typed in another window from acting on
    // this one. The handle is null once the main window is destroyed.
    const HWND main = Form1->Handle();
    if (main && (message.hwnd == main || ::IsChild(main, message.hwnd)) &&
        ::TranslateAcceleratorW(main, Form1->Keys(), &message))
        return true;
    if (::IsDialogMessageW(main, &message)) return true;
    return frm_options->Handle() && ::IsDialogMessageW(frm_options->Handle(), &message);
}

int TProgramWindows::Run() {
    if (!alone_) {
        ::ShowWindow(Form1->Handle(), SW_SHOW);
        ::SetFocus(Form1->btn_dir);
    }
    MSG message;
    // GetMessageW returns 0 for WM_QUIT, which the main window posts when destroyed, even while
    // archive windows are open. A message that TakeMessage took is already handled and must not be
    // dispatched again.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!TakeMessage(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // Closed archive windows go here, where none of their code is running.
        std::erase_if(archives_, [](const auto& a) { return a->Closed(); });
        std::erase_if(folders_, [](const auto& f) { return f->Closed(); });
        // A folder window alone ends the program once it and the archive windows opened from
        // it are closed.
        if (alone_ && archives_.empty() && folders_.empty()) ::PostQuitMessage(0);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace kelvorn_ui
