// drop-target: a window that takes files dropped on it (CF_HDROP, through IDropTarget) and
// copies them, as Explorer does, so a test can drag files out of a window and compare the bytes.
//
//   drop-target.exe FOLDER [--log FILE] [--at X,Y] [--delay MS]
//
// The window is titled "Drop target", its client area 300x300 at 700,50 (--at moves it), filled
// with #3366CC (a screenshot finds it). It accepts a drag whose data object offers CF_HDROP,
// asking only whether it does on entering: the data is asked for at the drop. After the drop
// has returned to the source (and --delay MS more) it copies every dropped file into FOLDER
// under its own name (replacing one there) and writes, UTF-8 with LF, one line per file and one
// per drop:
//   file<TAB>SOURCE-PATH<TAB>COPY-PATH      (copied)
//   failed<TAB>SOURCE-PATH<TAB>REASON       (the copy failed)
//   drop<TAB>N                              (N files dropped; the drop's lines are all written)
// to standard output, or appended to FILE with --log. Paths are Windows paths (Z:\tmp\... under
// wine). A test waits for the "drop" line, then compares FOLDER with what was dragged. The
// program runs until the window is closed (Alt+F4).
#include <windows.h>
// after windows.h, which they need
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "ToolSupport.h"

namespace {

constexpr UINT kCopyNow = WM_APP + 1;  // posted by Drop: the source has its answer by then

FORMATETC FilesFormat() {
    return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// What the copy after a drop needs; the window procedure reaches it here.
struct Copying {
    std::wstring folder;
    ToolLog* log = nullptr;
    UINT delayMs = 0;
    std::vector<std::wstring> dropped;  // the files of the drop, kept until they are copied
} g_copying;

class FileDropTarget : public StaticUnknown<IDropTarget> {
  public:
    explicit FileDropTarget(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC format = FilesFormat();
        offersFiles_ = data->QueryGetData(&format) == S_OK;
        *effect = Effect(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = Effect(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        *effect = Effect(*effect);
        if (*effect == DROPEFFECT_NONE) return S_OK;
        FORMATETC format = FilesFormat();
        STGMEDIUM medium{};
        if (data->GetData(&format, &medium) != S_OK) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal));
        const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(::DragQueryFileW(drop, i, nullptr, 0), L'\0');
            ::DragQueryFileW(drop, i, path.data(), UINT(path.size() + 1));
            g_copying.dropped.push_back(path);
        }
        ::GlobalUnlock(medium.hGlobal);
        ::ReleaseStgMedium(&medium);
        ::PostMessageW(window_, kCopyNow, 0, 0);
        return S_OK;
    }

  private:
    DWORD Effect(DWORD allowed) const {
        return offersFiles_ && (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }

    HWND window_;
    bool offersFiles_ = false;
};

void CopyDropped() {
    for (const std::wstring& source : g_copying.dropped) {
        const std::wstring copy =
            g_copying.folder + L'\\' + source.substr(source.find_last_of(L"\\/") + 1);
        if (::CopyFileW(source.c_str(), copy.c_str(), FALSE))
            g_copying.log->Line(L"file\t" + source + L'\t' + copy);
        else
            g_copying.log->Line(L"failed\t" + source + L"\terror " +
                                std::to_wstring(::GetLastError()));
    }
    g_copying.log->Line(L"drop\t" + std::to_wstring(g_copying.dropped.size()));
    g_copying.dropped.clear();
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case kCopyNow:
            ::SetTimer(window, 1, g_copying.delayMs, nullptr);
            return 0;
        case WM_TIMER:
            ::KillTimer(window, 1);
            CopyDropped();
            return 0;
        case WM_DESTROY:
            ::RevokeDragDrop(window);
            ::PostQuitMessage(0);
            return 0;
    }
    return ::DefWindowProcW(window, message, w, l);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ToolOptions options(argc, argv, {L"--log", L"--at", L"--delay"});
    if (!options.Ok() || options.Positional().size() != 1) {
        std::fputs("usage: drop-target.exe FOLDER [--log FILE] [--at X,Y] [--delay MS]\n", stderr);
        return 2;
    }
    g_copying.folder = options.Positional()[0];
    const DWORD attributes = ::GetFileAttributesW(g_copying.folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "drop-target: %s is no folder\n", Utf8(g_copying.folder).c_str());
        return 1;
    }
    ToolLog log(options);
    if (!log.Ok()) {
        std::fputs("drop-target: cannot open the log\n", stderr);
        return 1;
    }
    g_copying.log = &log;
    g_copying.delayMs = _wtoi(options.Value(L"--delay", L"0").c_str());

    ::OleInitialize(nullptr);
    HWND window = CreateToolWindow(L"DropTarget", L"Drop target", options.Point(L"--at", {700, 50}),
                                   300, 300, WindowProcedure, RGB(0x33, 0x66, 0xCC));
    FileDropTarget target(window);
    ::RegisterDragDrop(window, &target);
    ::ShowWindow(window, SW_SHOW);
    const int result = RunMessages();
    ::OleUninitialize();
    return result;
}
