/*
 * Builds the main window from a table of controls and turns its clicks, shortcut keys and dropped
 * files into calls elsewhere. Button clicks go through Procedure and Clicked to a handler in
 * kelvorn_ui, which works on this object through the TMainView methods at the end. Shortcut keys
 * and drops instead reach the OpenArchiveWindow and OpenFolderWindow callbacks, which the owner
 * sets after construction and which may be empty. window_ is shared by all of this and turns null
 * when the window is destroyed.
 */
#include "Unit1.h"

#include <commctrl.h>

#include <iterator>

#include "ArchiveDialogs.h"
#include "Dialogs.h"
#include "FormSupport.h"
#include "LogText.h"
#include "Unit2.h"
#include "WindowText.h"

TForm1* Form1 = nullptr;

using namespace kelvorn_ui;

namespace {

constexpr wchar_t kClassName[] = L"KelvornForm1";
constexpr int kFirstId = 100;          // clear of IDOK and IDCANCEL, which Return and Escape send
constexpr WORD kOpenArchiveKey = 90;   // Ctrl+O, clear of the controls' ids
constexpr WORD kOpenFolderKey = 91;    // Ctrl+Shift+O
constexpr UINT kDropped = WM_APP + 1;  // .jfl files were dropped on the window

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;

// The design, in tab order; hidden components lack WS_VISIBLE. Index of each group box:
constexpr int kGroupBox1 = 5, kGroupBox2 = 10;
// Row order matters in three places: it is the tab order, the group box constants above are row
// indexes, and fields[] in the constructor lists the members in the same order. The static_assert
// there compares only the counts, so two swapped rows would compile and put handles in the wrong
// members.
const TControl kDesign[] = {
    {WC_BUTTONW, L"Select directory...", kButton, 482, 16, 96, 16},
    {WC_BUTTONW, L"Select filename...", kButton, 482, 40, 98, 18},
    {WC_BUTTONW, L"Pack", kButton, 120, 96, 106, 16},
    {WC_BUTTONW, L"Unpack", kButton, 232, 96, 96, 17},
    {WC_BUTTONW, L"Check JFL", WS_TABSTOP | BS_PUSHBUTTON, 336, 95, 98, 17},
    {WC_BUTTONW, L"Archive", WS_VISIBLE | BS_GROUPBOX, 8, 9, 360, 76},
    {WC_STATICW, L"Directory of files:", kLabel, 6, 5, 90, 17, kGroupBox1},
    {WC_STATICW, L".JFL filename:", kLabel, 6, 33, 71, 17, kGroupBox1},
    {WC_EDITW, L"", kEdit, 102, 1, 250, 21, kGroupBox1},
    {WC_EDITW, L"", kEdit, 102, 32, 248, 18, kGroupBox1},
    {WC_BUTTONW, L"Filters", BS_GROUPBOX, 368, 8, 107, 77},
    {WC_COMBOBOXW, L"", WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 6, 2, 88, 22, kGroupBox2},
    {WC_COMBOBOXW, L"", WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 6, 33, 90, 22, kGroupBox2},
    {WC_EDITW, L"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL |
         ES_AUTOVSCROLL | ES_WANTRETURN,
     13, 128, 565, 277},
    {WC_BUTTONW, L"Button1", kButton, 294, 399, 1, 19},
    {WC_BUTTONW, L"save log", kButton, 392, 408, 178, 18},
    {WC_BUTTONW, L"delete log", kButton, 216, 408, 162, 18},
    {WC_BUTTONW, L"Options...", kButton, 483, 64, 93, 18},
    {WC_STATICW, L"Progress:", kLabel, 16, 432, 49, 17},
    {PROGRESS_CLASSW, L"", WS_VISIBLE, 72, 431, 290, 18},
    {PROGRESS_CLASSW, L"", WS_VISIBLE, 370, 433, 204, 16},
};

// The length test keeps the subtraction from wrapping below zero and asks for at least one
// character before the extension. "A.JFL" has 5 characters, is compared from index 1 without
// regard to case, and passes; ".jfl" alone has 4 and fails.
bool IsArchiveName(const std::wstring& path) {
    return path.size() > 4 && ::lstrcmpiW(path.c_str() + path.size() - 4, L".jfl") == 0;
}

// Index 0 is the item just added only because the combo box was empty, so this suits a new
// control.
void SelectOnlyItem(HWND combo, const wchar_t* item) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

}  // namespace

TForm1::TForm1() {
    RegisterDialogClass(kClassName, &TForm1::Procedure);
    window_ = CreateFormWindow(kClassName, L"Kelvorn (Zembrola compatible) - !ALPHA2!", 281, 196,
                               594, 454, this);
    const auto c = CreateControls(window_, kDesign, std::size(kDesign), kFirstId);
    HWND* fields[] = {&btn_dir,      &btn_file,  &btn_pack,  &btn_unpack,      &btn_checkJFL,
                      &GroupBox1,    &Label1,    &Label2,    &txt_dirForFiles, &txt_JFLfilename,
                      &GroupBox2,    &ComboBox1, &ComboBox2, &Progress,        &Button1,
                      &Button2,      &Button3,   &Button4,   &Label4,          &pb_overall,
                      &pb_particular};
    static_assert(std::size(fields) == std::size(kDesign));
    for (std::size_t i = 0; i < c.size(); ++i) *fields[i] = c[i];

    SetControlText(txt_dirForFiles, DefaultDirectoryPath());
    SetControlText(txt_JFLfilename, DefaultArchivePath());
    SelectOnlyItem(ComboBox1, L"*");
    SelectOnlyItem(ComboBox2, L"*.jfl");
    ::SendMessageW(Progress, EM_SETLIMITTEXT, 0, 0);  // the default keeps only 30,000 characters
    // A multiline edit control breaks lines at CR LF, so text gets that form on the way in;
    // LogText takes it out again for the handlers.
    SetControlText(Progress, WithCrLf(kStartLogText));

    log_ = std::make_unique<TEditLogPane>(Progress);
    overall_ = std::make_unique<TNativeProgressBar>(pb_overall);
    perFile_ = std::make_unique<TNativeProgressBar>(pb_particular);
    // Modifiers must match exactly, so the first entry does not fire while Shift is held and the
    // two keys stay apart. With FVIRTKEY the 'O' is a key code, not a character, so Caps Lock
    // makes no difference.
    ACCEL open[] = {{FVIRTKEY | FCONTROL, 'O', kOpenArchiveKey},
                    {FVIRTKEY | FCONTROL | FSHIFT, 'O', kOpenFolderKey}};
    keys_ = ::CreateAcceleratorTableW(open, static_cast<int>(std::size(open)));
    // Files dragged onto the window: the .jfl among them open in archive windows.
    dropTarget_ = new TFileDropTarget([] { return true; },
                                      [this](std::vector<std::wstring> paths, POINT) {
                                          // Other files in the drop are skipped without a message.
                                          // The matches are only queued here, and one posted
                                          // kDropped serves the whole drop, so the windows open
                                          // after this callback has returned to OLE.
                                          for (const std::wstring& p : paths)
                                              if (IsArchiveName(p))
                                                  dropped_.push_back(NarrowUtf8(p));
                                          if (!dropped_.empty())
                                              ::PostMessageW(window_, kDropped, 0, 0);
                                      });
    ::RegisterDragDrop(window_, dropTarget_);
    ::SetFocus(btn_dir);
}

// DestroyWindow runs the WM_DESTROY case before it returns, which revokes the drop target, so
// OLE's reference is gone before the form releases its own. If the user already closed the window,
// window_ is null and that step is skipped.
TForm1::~TForm1() {
    if (window_) ::DestroyWindow(window_);
    if (dropTarget_) dropTarget_->Release();
    if (keys_) ::DestroyAcceleratorTable(keys_);
}

LRESULT CALLBACK TForm1::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TForm1* self = FormOf<TForm1>(window, message, lParam);
    switch (message) {
        case WM_COMMAND:
            // A button click carries the control's handle in lParam, while an accelerator has 1 in
            // the high word and no handle. BN_CLICKED is 0, so the high word alone would not tell
            // a click from a command sent without a control; the lParam test does.
            if (self && HIWORD(wParam) == BN_CLICKED && lParam != 0)
                self->Clicked(reinterpret_cast<HWND>(lParam));
            else if (self && HIWORD(wParam) == 1 && LOWORD(wParam) == kOpenArchiveKey)
                self->PickArchiveToOpen();
            else if (self && HIWORD(wParam) == 1 && LOWORD(wParam) == kOpenFolderKey)
                self->PickFolderToOpen();
            return 0;  // Return and Escape (IDOK, IDCANCEL) do nothing here
        case kDropped:
            if (self) self->OpenDroppedArchives();
            return 0;
        case WM_CLOSE:
            ::DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            ::RevokeDragDrop(window);
            // Clearing the handle keeps the destructor from destroying the window a second time
            // and tells the message loop, through Handle(), that it is gone.
            if (self) self->window_ = nullptr;
            ::PostQuitMessage(0);
            return 0;
        default:
            // The dialog procedure, not DefWindowProcW, supplies the default button and focus
            // handling that IsDialogMessageW relies on.
            return ::DefDlgProcW(window, message, wParam, lParam);
    }
}

// Picks the handler by comparing window handles, then runs it in one place through RunHandler. A
// control not listed leaves the pointer null and its click does nothing.
void TForm1::Clicked(HWND control) {
    void (*handler)(TMainView&) = nullptr;
    if (control == btn_dir)
        handler = kelvorn_ui::PickFolder;
    else if (control == btn_file)
        handler = kelvorn_ui::PickArchive;
    else if (control == btn_pack)
        handler = kelvorn_ui::PackFolder;
    else if (control == btn_unpack)
        handler = kelvorn_ui::UnpackArchive;
    else if (control == btn_checkJFL)
        handler = kelvorn_ui::CheckArchive;
    else if (control == Button2)
        handler = kelvorn_ui::SaveLog;
    else if (control == Button3)
        handler = kelvorn_ui::DeleteLog;
    else if (control == Button4)
        handler = kelvorn_ui::ToggleOptions;
    if (handler) RunHandler(*this, [this, handler] { handler(*this); });
}

void TForm1::PickArchiveToOpen() {
    std::string path;
    // The callback is tested first, so no picker appears when there is nothing to take its result.
    // A cancelled picker opens nothing.
    if (OpenArchiveWindow && PickArchiveFile(window_, path)) OpenArchiveWindow(path);
}

void TForm1::PickFolderToOpen() {
    std::string path;
    if (OpenFolderWindow && PickGameFolder(window_, path)) OpenFolderWindow(path);
}

void TForm1::OpenDroppedArchives() {
    std::vector<std::string> archives;
    // The queue is emptied before any window opens, so files dropped meanwhile go into a fresh
    // list and cannot disturb this loop. If two drops are taken together, the second kDropped
    // finds the list empty and does nothing.
    archives.swap(dropped_);
    if (OpenArchiveWindow)
        for (const std::string& a : archives) OpenArchiveWindow(a);
}

// ---- The view ----

bool TForm1::RunPicker(TPicker picker, std::string& path) {
    return RunNativePicker(window_, picker, path);
}

bool TForm1::ShowErrorBox(const std::string& text) {
    return ShowNativeErrorBox(window_, text);
}

// The process ends inside this call with exit code 1; the stack is not unwound, so destructors of
// the callers' objects do not run.
void TForm1::EndProgram() {
    ::ExitProcess(1);
}

std::string TForm1::DirectoryField() const {
    return ControlText(txt_dirForFiles);
}
void TForm1::SetDirectoryField(const std::string& text) {
    SetControlText(txt_dirForFiles, text);
}
std::string TForm1::ArchiveField() const {
    return ControlText(txt_JFLfilename);
}
void TForm1::SetArchiveField(const std::string& text) {
    SetControlText(txt_JFLfilename, text);
}

std::string TForm1::LogText() const {
    return WithoutCrLf(ControlText(Progress));
}
void TForm1::ClearLog() {
    ::SetWindowTextW(Progress, L"");
}

bool TForm1::OptionsVisible() const {
    // Asks the window itself instead of keeping a flag, so the answer stays right after the user
    // closes the options dialog, which only hides it.
    return ::IsWindowVisible(frm_options->Handle());
}
void TForm1::SetOptionsVisible(bool visible) {
    frm_options->SetVisible(visible);
}

void TForm1::ShowMessage(const std::string& text) {
    ShowNativeMessage(window_, text);
}
