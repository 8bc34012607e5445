/*
 * Connects the engine's log and progress output to native controls and handles window messages
 * while a command runs. The pane and bars write by sending messages to controls they do not own.
 * The event pump dispatches what is queued but discards keyboard and mouse input.
 */
#include "EngineAdapters.h"

#include <commctrl.h>

#include "WindowText.h"

namespace kelvorn_ui {

TEditLogPane::~TEditLogPane() {
    // The engine keeps a plain pointer to its pane. It is cleared only if it is still this one, so
    // a pane set later stays connected.
    if (JFLFile::Memo == this) JFLFile::InitJFLMemoBox(nullptr);
}

bool TEditLogPane::LastLineOpen() const {
    const LRESULT lines = ::SendMessageW(edit_, EM_GETLINECOUNT, 0, 0);
    // EM_LINELENGTH wants a character index, not a line number, so the last line's start is looked
    // up first.
    const LRESULT start = ::SendMessageW(edit_, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
    return ::SendMessageW(edit_, EM_LINELENGTH, static_cast<WPARAM>(start), 0) > 0;
}

void TEditLogPane::PutAtEnd(const std::string& text) {
    const std::wstring wide = Widen(WithCrLf(text));
    // An empty selection at the end makes the replacement an append.
    const int end = ::GetWindowTextLengthW(edit_);
    ::SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(end), end);
    ::SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
}

TNativeProgressBar::~TNativeProgressBar() {
    if (JFLFile::Progress == this) JFLFile::InitJFLFileProgress(nullptr);
    if (JFLFile::Progress2 == this) JFLFile::InitJFLAdditionalProgress(nullptr);
}

void TNativeProgressBar::Show(std::int32_t min, std::int32_t max, std::int32_t value) {
    ::SendMessageW(bar_, PBM_SETRANGE32, static_cast<WPARAM>(min), max);
    ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

namespace {

bool IsUserInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

void TNativeEventPump::PaintWithoutInput() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));  // for the program's own loop
            // Leaves the loop, which would otherwise fetch the reposted WM_QUIT again and again.
            break;
        }
        if (!IsUserInput(message.message)) ::DispatchMessageW(&message);
    }
}

void TNativeEventPump::DropQueuedInput() {
    // Input the window system still holds comes in only when the queue is asked for it.
    for (int i = 0; i < 3; ++i) {
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        PaintWithoutInput();
    }
}

}  // namespace kelvorn_ui
