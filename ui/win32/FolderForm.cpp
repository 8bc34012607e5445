/*
 * Joins the folder window's Win32 controls to its logic in both directions. Window messages pass
 * through Procedure and Message to Command or Notify, which call logic_; the logic answers through
 * the TFolderView overrides, which change the controls. A selection change is only flagged and
 * posted, and SyncSelection delivers it early when a command needs it. window_ turns null when the
 * window is destroyed, which is what Closed reports. Construction and teardown follow a strict
 * order, because messages already arrive while parts are absent.
 */
#include "FolderForm.h"

#include <commctrl.h>

#include <algorithm>

#include "ArchiveDialogs.h"
#include "ArchiveMenu.h"
#include "Dialogs.h"
#include "FindDialog.h"
#include "FormSupport.h"
#include "MemberDrag.h"
#include "WindowLogic.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

constexpr wchar_t kClassName[] = L"KelvornFolderWindow";

// Controls, in tab order: the filter, the table, the preview pane's.
enum : int { kFilterLabelId = 400, kFilterId, kListId, kStatusId, kPreviewFirstId = 410 };

// The window's own messages.
constexpr UINT kWake = WM_APP + 1;       // TFolderView::WakeUp: run what the worker posted
constexpr UINT kSelection = WM_APP + 2;  // the list's selection changed

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMilliseconds = 500;
constexpr UINT_PTR kSoundTimer = 2;  // while a sound plays

constexpr SIZE kStartSize{1000, 620};

// Only the first call's procedure is registered; further folder windows share the same class.
void RegisterOnce(WNDPROC procedure) {
    static const bool registered = [procedure] {
        RegisterDialogClass(kClassName, procedure);
        return true;
    }();
    (void)registered;
}

}  // namespace

// CreateWindowExW already sends messages to Procedure, which leaves them to DefDlgProcW until the
// logic, table, preview and layout all exist.
TFolderForm::TFolderForm(const TSetup& setup) : setup_(setup), encodings_(NameEncodingChoices()) {
    RegisterOnce(&TFolderForm::Procedure);
    // Windows destroys a menu together with the window it is attached to, so the destructor frees
    // only the accelerator table.
    menu_ = CreateMenuBar(FolderWindowMenus(), encodings_);
    keys_ = CreateKeys(FolderWindowMenus());
    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    constexpr DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
    // The start size is that of the client area; TRUE adds room for the menu bar.
    RECT frame{0, 0, kStartSize.cx, kStartSize.cy};
    ::AdjustWindowRectEx(&frame, style, TRUE, exStyle);
    window_ = ::CreateWindowExW(exStyle, kClassName, L"Kelvorn", style, setup.At.x, setup.At.y,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, menu_,
                                ::GetModuleHandleW(nullptr), this);
    const HWND w = window_;

    // Children start as 10 x 10 placeholders in the corner, and the layout gives them their places
    // once it has been made.
    auto child = [&](DWORD exStyle, const wchar_t* windowClass, DWORD style, int id) {
        HWND control =
            ::CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10,
                              10, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
        return control;
    };
    filterLabel_ = child(0, WC_STATICW, SS_NOPREFIX | SS_CENTERIMAGE, kFilterLabelId);
    ::SetWindowTextW(filterLabel_, L"Filter:");
    filter_ = child(WS_EX_CLIENTEDGE, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, kFilterId);
    ::SendMessageW(filter_, EM_SETCUEBANNER, TRUE,
                   reinterpret_cast<LPARAM>(L"Names with * and ? (Ctrl+F)"));
    status_ = child(0, STATUSCLASSNAMEW, SBARS_SIZEGRIP, kStatusId);
    // The logic before the table, which draws from its rows; it shows only the caption and the
    // status bar until the message loop runs.
    logic_ = std::make_unique<TFolderWindow>(*this);
    list_ = std::make_unique<TMemberList>(w, kListId, *logic_);
    preview_ = std::make_unique<TPreviewPane>(w, kPreviewFirstId);
    layout_ = std::make_unique<TPaneLayout>(w, filterLabel_, filter_, list_->Handle(), *preview_,
                                            status_, 0.7);
    layout_->Layout();
    ::SetTimer(w, kTickTimer, kTickMilliseconds, nullptr);
    MarkNamesChoice(menu_, encodings_.size(), 0);
    ::SetFocus(list_->Handle());
}

TFolderForm::~TFolderForm() {
    logic_.reset();  // its worker stops first: nothing is posted to the window after this
    layout_.reset();
    preview_.reset();
    list_.reset();
    // After a normal close WM_DESTROY has already cleared window_, so nothing is destroyed twice.
    // If the window still stands, its last messages find logic_ gone and go to DefDlgProcW, so
    // Closing is not called on this path.
    if (HWND w = window_.exchange(nullptr)) ::DestroyWindow(w);
    if (keys_) ::DestroyAcceleratorTable(keys_);
}

// ---- The message loop's part ----

bool TFolderForm::TakeMessage(MSG& message) {
    const HWND w = window_;
    // Messages for other windows, and thread messages without a window, are left to the caller.
    if (!w || (message.hwnd != w && !::IsChild(w, message.hwnd))) return false;
    // Escape stops a command, clears the filter or shows every member after a find, wherever
    // the focus is: a multi-line edit of the preview would otherwise close the window, as it
    // closes a dialog.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        // A null control makes this look like a menu command, so it reaches the IDCANCEL case.
        Command(IDCANCEL, 0, nullptr);
        return true;
    }
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        // A key that FocusTakesKey claims for the focused control skips the accelerators and goes
        // on to the dialog handling below.
        if (!FocusTakesKey(message) && ::TranslateAcceleratorW(w, keys_, &message)) return true;
    }
    // IsDialogMessageW dispatches what it accepts, so after true the caller must not dispatch the
    // message again.
    return ::IsDialogMessageW(w, &message);
}

// ---- The window procedure ----

LRESULT CALLBACK TFolderForm::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TFolderForm* self = FormOf<TFolderForm>(window, message, lParam);
    // True while the constructor is still running and again once the destructor has begun to take
    // the parts down.
    if (!self || !self->logic_ || !self->list_ || !self->preview_ || !self->layout_) {
        if (message == WM_CLOSE) return 0;  // not before it is whole
        return ::DefDlgProcW(window, message, wParam, lParam);
    }
    // An exception must not unwind into the Windows code that called this procedure.
    try {
        return self->Message(message, wParam, lParam);
    } catch (const std::exception& e) {  // nothing the logic does should throw; if it does, say so
        self->ShowErrorBox(ErrorBoxText(e.what()));
        return 0;
    }
}

LRESULT TFolderForm::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND w = window_;
    // The layout sees each message first; when it takes one, its result is final and the switch is
    // skipped.
    if (LRESULT result; layout_->Message(message, wParam, lParam, result)) return result;
    switch (message) {
        case kWake:
            // Runs on the window's own thread, whichever thread called WakeUp.
            logic_->RunPosted();
            return 0;
        case kSelection:
            SyncSelection();
            return 0;
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_NOTIFY:
            return Notify(*reinterpret_cast<const NMHDR*>(lParam));
        // A status bar moves itself to the bottom edge when it receives WM_SIZE; this comes first
        // so that the layout meets it in its new place.
        case WM_SIZE:
            ::SendMessageW(status_, WM_SIZE, 0, 0);
            layout_->Layout();
            return 0;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = TPaneLayout::LeastSize();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) logic_->Activated();
            break;  // DefDlgProc puts the focus back where it was
        case WM_TIMER:
            if (wParam == kTickTimer) logic_->Tick();
            if (wParam == kSoundTimer) logic_->SoundTick();
            return 0;
        case WM_CLOSE:
            // The window is not destroyed here; that happens when the view's CloseWindow is
            // called.
            logic_->CloseWindow();
            return 0;
        // The logic hears of the end while window_ is still set. Clearing it then makes Closed
        // true and stops WakeUp from posting.
        case WM_DESTROY:
            logic_->Closing();
            ::KillTimer(w, kTickTimer);
            ::KillTimer(w, kSoundTimer);
            window_ = nullptr;
            return 0;
    }
    return ::DefDlgProcW(w, message, wParam, lParam);
}

// Sorts by the sending control first. Menu items and accelerators carry no control handle, and
// neither do Return and Escape from the dialog handling, since this window has no child with the
// id IDOK or IDCANCEL.
void TFolderForm::Command(WORD id, WORD code, HWND control) {
    if (control == filter_) {
        // EN_CHANGE also comes when SetFilterText writes the field; settingFilter_ keeps that text
        // from being sent back to the logic.
        if (code == EN_CHANGE && !settingFilter_) logic_->SetFilter(ControlTextUtf8(filter_));
        return;
    }
    if (control == preview_->AnywayButton()) {
        if (code == BN_CLICKED) logic_->PreviewAnyway();
        return;
    }
    if (control == preview_->PlayButton()) {
        if (code == BN_CLICKED) logic_->PlayOrStop();
        return;
    }
    if (control) return;
    // A selection message may still be queued, and the command must act on the rows the user sees
    // selected.
    SyncSelection();
    const HWND focus = ::GetFocus();
    switch (id) {
        case IDOK:  // Return: on the table, the member in its archive's window; in the filter,
                    // on to the table
            if (focus == list_->Handle())
                logic_->OpenCurrentArchive();
            else if (focus == filter_)
                ::SetFocus(list_->Handle());
            return;
        case IDCANCEL:
            logic_->Escape(focus == filter_);
            return;
        default:
            // Fixed commands are tried first, then the range of encoding items: id kNamesFirst + 2
            // picks encodings_[2]. An id in neither set does nothing.
            if (const std::optional<TMenuCommand> command = CommandOf(FolderWindowMenus(), id))
                logic_->Run(*command);
            else if (id >= kNamesFirst && id < kNamesFirst + encodings_.size())
                logic_->SetNames(encodings_[id - kNamesFirst]);
            return;
    }
}

LRESULT TFolderForm::Notify(const NMHDR& header) {
    if (header.hwndFrom == list_->Tooltip() && header.code == TTN_GETDISPINFOW) {
        list_->FillTip(*reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(&header)));
        return 0;
    }
    if (header.hwndFrom != list_->Handle()) return 0;
    auto* any = const_cast<NMHDR*>(&header);
    switch (header.code) {
        // The table stores no text of its own for such cells; it asks for each one when it has to
        // draw it.
        case LVN_GETDISPINFOW:
            list_->FillCell(*reinterpret_cast<NMLVDISPINFOW*>(any));
            return 0;
        case LVN_ODFINDITEMW: {  // type-ahead
            const auto& find = *reinterpret_cast<NMLVFINDITEMW*>(any);
            // -1 tells the list that nothing matches; searches other than by text end here.
            if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return -1;
            // FindTyped gets the row before the one where the search starts: a start at row 5
            // passes 4, and a start at row 0 passes -1.
            return logic_->FindTyped(NarrowUtf8(find.lvfi.psz), find.iStart - 1);
        }
        case LVN_ITEMCHANGED:
        case LVN_ODSTATECHANGED:
            // One gesture can raise many notifications, so only the first posts a message and the
            // rest find the flag set. Changes made while the list is applying rows are not
            // reported back.
            if (!list_->Applying() && !selectionPosted_) {
                selectionPosted_ = true;
                ::PostMessageW(window_, kSelection, 0, 0);
            }
            return 0;
        case LVN_COLUMNCLICK:
            // Needed before sorting: RowsChanged drops a pending change, so one not yet told could
            // be lost.
            SyncSelection();
            logic_->SortByColumn(list_->ColumnAt(reinterpret_cast<NMLISTVIEW*>(any)->iSubItem));
            return 0;
        case LVN_BEGINDRAG:
            DragOut();
            return 0;
        case NM_DBLCLK:
            SyncSelection();
            // A double click below the last row has item -1 and opens nothing.
            if (reinterpret_cast<NMITEMACTIVATE*>(any)->iItem >= 0) logic_->OpenCurrentArchive();
            return 0;
    }
    return 0;
}

void TFolderForm::SyncSelection() {
    // When a command has already collected the change, the posted kSelection still arrives, finds
    // the flag down and does nothing.
    if (!selectionPosted_) return;
    // Lowered before the call, so a change made during SelectionChanged can be posted anew.
    selectionPosted_ = false;
    logic_->SelectionChanged(list_->Selection(), list_->Current());
}

void TFolderForm::DragOut() {
    SyncSelection();
    const std::uint64_t drag = logic_->BeginDrag();
    // Zero means there is nothing to drag.
    if (drag == 0) return;
    // DragFilesOut receives a function rather than a list, so the logic is asked for the files
    // only when that function is called.
    DragFilesOut([this, drag] {
        std::vector<std::wstring> paths;
        for (const std::string& p : logic_->DragFiles(drag)) paths.push_back(WidenUtf8(p));
        return paths;
    });
}

// ---- TFolderView ----

void TFolderForm::WakeUp() {
    // One read of the atomic serves both the test and the post; the window's thread may clear
    // window_ in between. Posting does not wait, so the calling thread is not held up.
    if (const HWND w = window_) ::PostMessageW(w, kWake, 0, 0);
}

void TFolderForm::SetCaption(const std::string& text) {
    if (const HWND w = window_) SetControlTextUtf8(w, text);
}

void TFolderForm::RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) {
    // The constructor makes the logic before the table, so a call can come while there is no
    // table.
    if (!list_) return;
    selectionPosted_ = false;  // the logic's selection is the one shown now
    list_->ShowRows(selected, current);
}

void TFolderForm::CellsChanged() {
    if (list_) list_->Redraw();
}

void TFolderForm::SetStatus(const std::string& text) {
    if (status_) SetControlTextUtf8(status_, text);
}

void TFolderForm::ShowPreview(const TPreview& preview) {
    if (preview_) preview_->Show(preview);
}

void TFolderForm::ShowPlayback(const TPlayback& playback) {
    if (preview_) preview_->ShowPlayback(playback);
    const HWND w = window_;
    // Without a change of state the timer is left alone; setting it again on each call would
    // restart its interval.
    if (!w || playback.Playing == soundTicking_) return;
    soundTicking_ = playback.Playing;
    if (soundTicking_)
        ::SetTimer(w, kSoundTimer, kSoundTickMs, nullptr);
    else
        ::KillTimer(w, kSoundTimer);
}

TSoundOutput& TFolderForm::SoundOutput() {
    // The destructor resets the logic first, so the output outlives the logic that plays through
    // it.
    if (!sound_) sound_ = MakeSoundOutput();
    return *sound_;
}

void TFolderForm::SetNamesChoice(const std::string& encoding) {
    const auto found = std::find(encodings_.begin(), encodings_.end(), encoding);
    // An encoding that is not in the menu leaves the present mark in place.
    if (found != encodings_.end())
        MarkNamesChoice(menu_, encodings_.size(),
                        static_cast<std::size_t>(found - encodings_.begin()));
}

void TFolderForm::SetFilterText(const std::string& text) {
    // Rewriting equal text would throw the caret back to the start while the user types.
    if (!filter_ || ControlTextUtf8(filter_) == text) return;
    // The edit control sends EN_CHANGE from inside the call below, so the flag needs to be up only
    // around it.
    settingFilter_ = true;
    SetControlTextUtf8(filter_, text);
    settingFilter_ = false;
}

void TFolderForm::FocusFilter() {
    ::SetFocus(filter_);
    ::SendMessageW(filter_, EM_SETSEL, 0, -1);
}

void TFolderForm::SelectAllRows() {
    list_->SelectAll();
    // Told directly, so the logic knows the new selection on return instead of after a posted
    // message.
    logic_->SelectionChanged(list_->Selection(), list_->Current());
}

void TFolderForm::ShowAbout(const TAboutText& about) {
    ShowAboutBox(window_, about);
}

bool TFolderForm::PickFolder(std::string& path) {
    return PickExtractFolder(window_, path);
}

bool TFolderForm::ShowErrorBox(const std::string& text) {
    return ShowErrorBoxUtf8(window_, text);
}

void TFolderForm::ShowRefusal(const std::string& text) {
    ShowRefusalBox(window_, text);
}

void TFolderForm::CloseWindow() {
    // DestroyWindow sends WM_DESTROY before it returns, so window_ is already null afterwards; the
    // form object itself lives on.
    if (const HWND w = window_) ::DestroyWindow(w);
}

// Ends the process at once with exit code 1; no destructors of objects on the stack run.
void TFolderForm::EndProgram() {
    ::ExitProcess(1);
}

bool TFolderForm::PickGameFolder(std::string& path) {
    // The namespace is spelled out because the plain name would find this member function.
    return kelvorn_ui::PickGameFolder(window_, path);
}

bool TFolderForm::AskFind(TFindRequest& request) {
    return AskFindInMembers(window_, request);
}

void TFolderForm::SetDuplicatesOnly(bool on) {
    if (menu_) TickItem(menu_, TMenuCommand::DuplicatesOnly, on);
}

void TFolderForm::OpenArchiveWindow(const std::string& path, const std::string& names,
                                    const std::vector<TMemberKey>& member) {
    // Calling an empty std::function would throw, so without a handler the request is dropped.
    if (setup_.OpenArchive) setup_.OpenArchive(path, names, member, window_);
}

}  // namespace kelvorn_ui
