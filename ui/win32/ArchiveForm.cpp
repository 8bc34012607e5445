/*
 * Builds an archive window from native controls, hands its messages to the window logic, and
 * carries out what the logic asks for through the view methods. Wake-ups, dropped files and
 * selection changes are posted as private messages, so they are handled later from the message
 * loop. Because selection reports lag behind the list, SyncSelection delivers a waiting one before
 * a command, sort, rename or drag uses it. The window handle doubles as the sign that the window
 * is alive: it is cleared when the window is destroyed, while the object stays until its owner
 * deletes it.
 */
#include "ArchiveForm.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "ArchiveDialogs.h"
#include "ArchiveMenu.h"
#include "FormSupport.h"
#include "HistoryDialog.h"
#include "WindowLogic.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

constexpr wchar_t kClassName[] = L"KelvornArchiveWindow";

// Controls, in tab order: the filter, the table, the preview pane's.
enum : int { kFilterLabelId = 400, kFilterId, kListId, kStatusId, kPreviewFirstId = 410 };

// The window's own messages.
constexpr UINT kWake = WM_APP + 1;       // TArchiveView::WakeUp: run what the worker posted
constexpr UINT kSelection = WM_APP + 2;  // the list's selection changed
constexpr UINT kDropped = WM_APP + 3;    // files were dropped on the table

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMilliseconds = 500;
constexpr UINT_PTR kSoundTimer = 2;  // while a sound plays

constexpr SIZE kStartSize{920, 620};

// The local static runs the registration once, however many windows are made.
void RegisterOnce(WNDPROC procedure) {
    static const bool registered = [procedure] {
        RegisterDialogClass(kClassName, procedure);
        return true;
    }();
    (void)registered;
}

}  // namespace

// The order of creation matters: the logic takes this form as its view, the table takes the logic,
// and the layout takes the finished controls. Messages that arrive before all four parts exist get
// default handling in Procedure.
TArchiveForm::TArchiveForm(const TSetup& setup) : setup_(setup), encodings_(NameEncodingChoices()) {
    RegisterOnce(&TArchiveForm::Procedure);
    menu_ = CreateMenuBar(ArchiveWindowMenus(), encodings_);
    keys_ = CreateKeys(ArchiveWindowMenus());
    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    constexpr DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
    // The start size is that of the client area; the call below grows the rectangle by the
    // borders, the caption and one menu row, so the outer window is larger than 920 by 620.
    RECT frame{0, 0, kStartSize.cx, kStartSize.cy};
    ::AdjustWindowRectEx(&frame, style, TRUE, exStyle);
    window_ = ::CreateWindowExW(exStyle, kClassName, L"Kelvorn", style, setup.At.x, setup.At.y,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, menu_,
                                ::GetModuleHandleW(nullptr), this);
    const HWND w = window_;

    // The controls start as 10 by 10 squares at the origin and get their real places from the
    // layout at the end of the constructor.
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
    logic_ = std::make_unique<TArchiveWindow>(*this, setup_.Options);
    list_ = std::make_unique<TMemberList>(w, kListId, *logic_);
    preview_ = std::make_unique<TPreviewPane>(w, kPreviewFirstId);
    layout_ = std::make_unique<TPaneLayout>(w, filterLabel_, filter_, list_->Handle(), *preview_,
                                            status_, 0.62);

    // The target is reference counted, so it is held by a plain pointer and given up with Release
    // in the destructor. The first callback refuses drops while this window is itself the source
    // of a drag, while a command runs, or when no archive is open.
    dropTarget_ = new TFileDropTarget(
        [this] {
            return !draggingOut_ && logic_ && !logic_->Busy() && !logic_->ArchivePath().empty();
        },
        [this](std::vector<std::wstring> paths, POINT at) {
            // The drop is only queued here, since a question box opened inside this callback would
            // keep the program the files come from waiting. The row is looked up now, while the
            // drop point still matches what the table shows.
            TDrop drop;
            for (const std::wstring& p : paths) drop.Paths.push_back(NarrowUtf8(p));
            drop.Row = list_->RowAt(at);
            drops_.push_back(std::move(drop));
            ::PostMessageW(window_, kDropped, 0, 0);
        });
    ::RegisterDragDrop(list_->Handle(), dropTarget_);

    layout_->Layout();
    ::SetTimer(w, kTickTimer, kTickMilliseconds, nullptr);
    MarkNamesChoice(menu_, encodings_.size(), 0);
    ::SetFocus(list_->Handle());
}

TArchiveForm::~TArchiveForm() {
    logic_.reset();  // its worker stops first: nothing is posted to the window after this
    // After a normal close the table's window is already gone and WM_DESTROY has revoked the
    // target, hence the IsWindow test.
    if (list_ && ::IsWindow(list_->Handle())) ::RevokeDragDrop(list_->Handle());
    if (dropTarget_) dropTarget_->Release();
    layout_.reset();
    preview_.reset();
    list_.reset();
    // Only a window that is still open gets here with a handle. With the logic gone, Procedure
    // gives its WM_DESTROY to the default handling, so deleting the form does not post a quit
    // message even when it stands alone.
    if (HWND w = window_.exchange(nullptr)) ::DestroyWindow(w);
    if (keys_) ::DestroyAcceleratorTable(keys_);
}

// ---- The message loop's part ----

bool TArchiveForm::TakeMessage(MSG& message) {
    const HWND w = window_;
    // Messages for other windows are left to the caller's loop.
    if (!w || (message.hwnd != w && !::IsChild(w, message.hwnd))) return false;
    // The table's in-place edit takes every key itself: Return writes, Escape cancels.
    if (::SendMessageW(list_->Handle(), LVM_GETEDITCONTROL, 0, 0)) return false;
    // Escape cancels a command, or clears the filter, wherever the focus is: a multi-line edit
    // of the preview would otherwise close the window, as it closes a dialog.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        // The null control marks this as a key rather than a control's notification, so Command
        // reaches its IDCANCEL case.
        Command(IDCANCEL, 0, nullptr);
        return true;
    }
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        // A key that FocusTakesKey claims for the focused control skips the accelerators and goes
        // on to the dialog handling below.
        if (!FocusTakesKey(message) && ::TranslateAcceleratorW(w, keys_, &message)) return true;
    }
    return ::IsDialogMessageW(w, &message);
}

// ---- The window procedure ----

LRESULT CALLBACK TArchiveForm::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TArchiveForm* self = FormOf<TArchiveForm>(window, message, lParam);
    if (!self || !self->logic_ || !self->list_ || !self->preview_ || !self->layout_) {
        if (message == WM_CLOSE) return 0;  // not before it is whole
        return ::DefDlgProcW(window, message, wParam, lParam);
    }
    // An exception must not unwind through the system code that called this procedure, so it ends
    // here in an error box.
    try {
        return self->Message(message, wParam, lParam);
    } catch (const std::exception& e) {  // nothing the logic does should throw; if it does, say so
        self->ShowErrorBox(ErrorBoxText(e.what()));
        return 0;
    }
}

LRESULT TArchiveForm::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND w = window_;
    // The layout sees each message first and can take it with a result of its own; the switch gets
    // what it leaves.
    if (LRESULT result; layout_->Message(message, wParam, lParam, result)) return result;
    switch (message) {
        case kWake:
            logic_->RunPosted();
            return 0;
        case kSelection:
            SyncSelection();
            return 0;
        case kDropped: {
            std::vector<TDrop> drops;
            // The swap empties the queue before any drop is handled. DropFiles may show a box,
            // whose message loop can deliver another drop, and that must not change the vector
            // being walked. If two drops were queued, the first message handles both and the
            // second finds nothing.
            drops.swap(drops_);
            for (const TDrop& d : drops) logic_->DropFiles(d.Paths, d.Row);
            return 0;
        }
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_NOTIFY:
            return Notify(*reinterpret_cast<const NMHDR*>(lParam));
        // A status bar sizes itself when it is sent WM_SIZE, and this is done before the layout
        // runs.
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
        // Returning 0 without destroying anything keeps the window open; it goes only when
        // CloseWindow is called.
        case WM_CLOSE:
            logic_->CloseWindow();
            return 0;
        // A parent gets WM_DESTROY before its children are destroyed, so the table's handle can
        // still be revoked here. Clearing the window handle turns later WakeUp and SetCaption
        // calls into no-ops and makes Closed true.
        case WM_DESTROY:
            logic_->Closing();
            ::KillTimer(w, kTickTimer);
            ::KillTimer(w, kSoundTimer);
            ::RevokeDragDrop(list_->Handle());
            window_ = nullptr;
            if (setup_.Alone) ::PostQuitMessage(0);
            return 0;
    }
    return ::DefDlgProcW(w, message, wParam, lParam);
}

void TArchiveForm::Command(WORD id, WORD code, HWND control) {
    if (control == filter_) {
        // Text set by SetFilterText also raises EN_CHANGE; the flag keeps it from coming back to
        // the logic as if the user had typed it.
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
    // Other controls' notifications stop here. What remains has no control: menu items,
    // accelerators and the dialog keys Return and Escape.
    if (control) return;
    SyncSelection();
    const HWND focus = ::GetFocus();
    switch (id) {
        case IDOK:  // Return: on the table, to the preview; in the filter, to the table
            if (focus == list_->Handle())
                preview_->Focus();
            else if (focus == filter_)
                ::SetFocus(list_->Handle());
            return;
        case IDCANCEL:  // Escape: stops a command or a sound; in the filter, clears it
            if (logic_->Busy() || logic_->Playing())
                logic_->Cancel();
            else if (focus == filter_)
                logic_->ClearFilter();
            return;
        default:
            // Ids that are no menu command may be name encodings, numbered from kNamesFirst in the
            // order of encodings_: kNamesFirst + 2 picks encodings_[2]. The range check keeps the
            // subtraction within the list.
            if (const std::optional<TMenuCommand> command = CommandOf(ArchiveWindowMenus(), id))
                logic_->Run(*command);
            else if (id >= kNamesFirst && id < kNamesFirst + encodings_.size())
                logic_->SetNames(encodings_[id - kNamesFirst]);
            return;
    }
}

LRESULT TArchiveForm::Notify(const NMHDR& header) {
    // The tooltip reports under its own handle, so it is checked before everything that is not
    // from the table is dropped.
    if (header.hwndFrom == list_->Tooltip() && header.code == TTN_GETDISPINFOW) {
        list_->FillTip(*reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(&header)));
        return 0;
    }
    if (header.hwndFrom != list_->Handle()) return 0;
    auto* any = const_cast<NMHDR*>(&header);
    switch (header.code) {
        case LVN_GETDISPINFOW:
            list_->FillCell(*reinterpret_cast<NMLVDISPINFOW*>(any));
            return 0;
        case LVN_ODFINDITEMW: {  // type-ahead
            const auto& find = *reinterpret_cast<NMLVFINDITEMW*>(any);
            // A result of -1 tells the list that no row matches.
            if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return -1;
            // The logic is given the row before the one the list wants to start at: 4 for a start
            // at 5, and -1 for a start at the top.
            return logic_->FindTyped(NarrowUtf8(find.lvfi.psz), find.iStart - 1);
        }
        case LVN_ITEMCHANGED:
        case LVN_ODSTATECHANGED:
            // One click can raise many of these notifications, so the flag lets just one message
            // be queued until it is handled. Changes made while the list reports Applying are not
            // sent on.
            if (!list_->Applying() && !selectionPosted_) {
                selectionPosted_ = true;
                ::PostMessageW(window_, kSelection, 0, 0);
            }
            return 0;
        case LVN_COLUMNCLICK:
            // The logic must know the selected rows before sorting gives them new numbers.
            SyncSelection();
            logic_->SortByColumn(list_->ColumnAt(reinterpret_cast<NMLISTVIEW*>(any)->iSubItem));
            return 0;
        case LVN_BEGINDRAG:
            DragOut();
            return 0;
        case LVN_BEGINLABELEDITW:
            SyncSelection();
            // TRUE stops the edit from opening, here while a command runs or when no archive is
            // open.
            return logic_->Busy() || logic_->ArchivePath().empty() ? TRUE : FALSE;
        case LVN_ENDLABELEDITW: {
            const auto& edit = *reinterpret_cast<NMLVDISPINFOW*>(any);
            if (!edit.item.pszText) return FALSE;  // Escape
            // A refusal's box comes from the logic's queue, once the edit is gone; the list
            // keeps no text of its own.
            logic_->Rename(edit.item.iItem, NarrowUtf8(edit.item.pszText));
            return FALSE;
        }
    }
    return 0;
}

// Whoever comes first, the queued message or a command, delivers the report and clears the flag;
// the later one then does nothing. RowsChanged clears it too, so a message still queued cannot
// report row numbers from before the change.
void TArchiveForm::SyncSelection() {
    if (!selectionPosted_) return;
    selectionPosted_ = false;
    logic_->SelectionChanged(list_->Selection(), list_->Current());
}

void TArchiveForm::StartRename() {
    const HWND list = list_->Handle();
    std::int32_t row = list_->Current();
    // The focused row need not be selected, for example after Ctrl+click has taken it out of the
    // selection. The first selected row is then renamed instead, and with no selection nothing
    // happens.
    if (row < 0 ||
        ::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) == 0) {
        const std::vector<std::int32_t> rows = list_->Selection();
        if (rows.empty()) return;
        row = rows.front();
    }
    ::SetFocus(list);
    ::SendMessageW(list, LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
}

void TArchiveForm::DragOut() {
    SyncSelection();
    const std::uint64_t drag = logic_->BeginDrag();
    // Zero means that the logic has started no drag.
    if (drag == 0) return;
    // The flag stays set for the whole drag, so the drop target refuses this window's own files.
    // Their paths are requested only when DragFilesOut calls the function, using the number of
    // this drag.
    draggingOut_ = true;
    DragFilesOut([this, drag] {
        std::vector<std::wstring> paths;
        for (const std::string& p : logic_->DragFiles(drag)) paths.push_back(WidenUtf8(p));
        return paths;
    });
    draggingOut_ = false;
}

// ---- TArchiveView ----

void TArchiveForm::WakeUp() {
    // The handle is atomic and read once, so the test and the post use the same value even if
    // another thread clears it in between.
    if (const HWND w = window_) ::PostMessageW(w, kWake, 0, 0);
}

void TArchiveForm::SetCaption(const std::string& text) {
    if (const HWND w = window_) SetControlTextUtf8(w, text);
}

void TArchiveForm::RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) {
    // The logic is made before the table and may call its view in that interval, when there is
    // nothing to show yet.
    if (!list_) return;
    selectionPosted_ = false;  // the logic's selection is the one shown now
    list_->ShowRows(selected, current);
}

void TArchiveForm::CellsChanged() {
    if (list_) list_->Redraw();
}

void TArchiveForm::SetStatus(const std::string& text) {
    if (status_) SetControlTextUtf8(status_, text);
}

void TArchiveForm::ShowPreview(const TPreview& preview) {
    if (preview_) preview_->Show(preview);
}

void TArchiveForm::ShowPlayback(const TPlayback& playback) {
    if (preview_) preview_->ShowPlayback(playback);
    const HWND w = window_;
    // The timer is touched only when playing starts or stops, so repeated reports during a sound
    // do not restart its interval.
    if (!w || playback.Playing == soundTicking_) return;
    soundTicking_ = playback.Playing;
    if (soundTicking_)
        ::SetTimer(w, kSoundTimer, kSoundTickMs, nullptr);
    else
        ::KillTimer(w, kSoundTimer);
}

TSoundOutput& TArchiveForm::SoundOutput() {
    // Later calls reuse the same output, which the form owns.
    if (!sound_) sound_ = MakeSoundOutput();
    return *sound_;
}

void TArchiveForm::SetNamesChoice(const std::string& encoding) {
    const auto found = std::find(encodings_.begin(), encodings_.end(), encoding);
    // An encoding that is not in the list leaves the menu's mark where it was.
    if (found != encodings_.end())
        MarkNamesChoice(menu_, encodings_.size(),
                        static_cast<std::size_t>(found - encodings_.begin()));
}

void TArchiveForm::SetFilterText(const std::string& text) {
    // Writing the same text again would move the caret while the user types, so equal text is left
    // alone.
    if (!filter_ || ControlTextUtf8(filter_) == text) return;
    settingFilter_ = true;
    SetControlTextUtf8(filter_, text);
    settingFilter_ = false;
}

// Selecting the whole text lets the next typed character replace the old filter.
void TArchiveForm::FocusFilter() {
    ::SetFocus(filter_);
    ::SendMessageW(filter_, EM_SETSEL, 0, -1);
}

void TArchiveForm::SelectAllRows() {
    list_->SelectAll();
    // The logic is told at once instead of through the posted message, so whatever runs next
    // already works with the new selection.
    logic_->SelectionChanged(list_->Selection(), list_->Current());
}

void TArchiveForm::ShowOptions() {
    // The callback is optional and may be empty.
    if (setup_.ShowOptions) setup_.ShowOptions();
}

void TArchiveForm::ShowAbout(const TAboutText& about) {
    ShowAboutBox(window_, about);
}

bool TArchiveForm::PickFolder(std::string& path) {
    return PickExtractFolder(window_, path);
}

bool TArchiveForm::PickArchive(std::string& path) {
    return PickArchiveFile(window_, path);
}

bool TArchiveForm::PickFiles(std::vector<std::string>& paths) {
    return PickFilesToAdd(window_, paths);
}

bool TArchiveForm::PickFile(std::string& path) {
    return PickReplacementFile(window_, path);
}

bool TArchiveForm::ShowErrorBox(const std::string& text) {
    return ShowErrorBoxUtf8(window_, text);
}

void TArchiveForm::ShowHistory(const THistoryListing& listing) {
    ShowHistoryDialog(window_, listing);
}

void TArchiveForm::SetMenuItem(TMenuCommand command, const std::string& text, bool enabled) {
    // Windows does not repaint a changed menu bar by itself, hence the redraw after the item is
    // renamed.
    if (!menu_) return;
    NameItem(menu_, ArchiveWindowMenus(), command, text, enabled);
    ::DrawMenuBar(window_);
}

void TArchiveForm::ShowRefusal(const std::string& text) {
    ShowRefusalBox(window_, text);
}

TAnswer TArchiveForm::Ask(const std::string& text, const std::vector<TAnswer>& answers) {
    return AskWithButtons(window_, text, answers);
}

bool TArchiveForm::OpenWithSystem(const std::string& path) {
    // With no verb given, the system uses the default action for the file type. The returned
    // handle is really a number, and values up to 32 are errors: 2, file not found, gives false.
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        window_, nullptr, WidenUtf8(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void TArchiveForm::CloseWindow() {
    // DestroyWindow runs the WM_DESTROY case before it returns, which clears the handle, so a
    // second call does nothing.
    if (const HWND w = window_) ::DestroyWindow(w);
}

// The process ends on the spot with exit code 1: the stack is not unwound, and neither this form
// nor the logic that called it is destroyed.
void TArchiveForm::EndProgram() {
    ::ExitProcess(1);
}

}  // namespace kelvorn_ui
