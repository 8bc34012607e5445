// drop-source: a window to drag files from, as from Explorer, so a test can drop files on a
// window.
//
//   drop-source.exe FILE... [--log FILE] [--at X,Y]
//
// The window is titled "Drop source", its client area 200x100 at 700,400 (--at moves it),
// filled with #CC6633. A left button pressed on it starts DoDragDrop at once, with a data object
// that offers the FILEs (as full paths: Z:\tmp\... under wine) as CF_HDROP and allows copy only;
// the button's release drops, Escape cancels. When the drag ends it writes, UTF-8 with LF, one
// line:
//   effect<TAB>copy        (dropped, and the target took the files)
//   effect<TAB>none        (dropped where nothing took them, or cancelled)
//   error<TAB>HRESULT      (DoDragDrop failed, in hex)
// to standard output, or appended to FILE with --log. A test drags from the window's middle and
// waits for the line. The program runs until the window is closed (Alt+F4).
#include <windows.h>
// after windows.h, which they need
#include <ole2.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "ToolSupport.h"

namespace {

// The files as a DROPFILES block: the header, then each wide path with its NUL, then a NUL.
std::vector<char> DropFiles(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const std::wstring& p : paths) list += p + L'\0';
    list += L'\0';
    std::vector<char> block(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* header = reinterpret_cast<DROPFILES*>(block.data());
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::copy_n(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t),
                block.data() + sizeof(DROPFILES));
    return block;
}

bool IsFiles(const FORMATETC* f) {
    return f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL) && f->dwAspect == DVASPECT_CONTENT;
}

class FilesData : public StaticUnknown<IDataObject> {
  public:
    explicit FilesData(std::vector<char> dropFiles) : dropFiles_(std::move(dropFiles)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!IsFiles(format)) return DV_E_FORMATETC;
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, dropFiles_.size());
        if (!memory) return E_OUTOFMEMORY;
        std::copy(dropFiles_.begin(), dropFiles_.end(), static_cast<char*>(::GlobalLock(memory)));
        ::GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return IsFiles(format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return ::SHCreateStdEnumFmtEtc(1, &files, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

  private:
    std::vector<char> dropFiles_;
};

class ButtonDropSource : public StaticUnknown<IDropSource> {
  public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

struct Drag {
    FilesData* data;
    ButtonDropSource* source;
    ToolLog* log;
} g_drag;

void RunDrag() {
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = ::DoDragDrop(g_drag.data, g_drag.source, DROPEFFECT_COPY, &effect);
    if (FAILED(result)) {
        wchar_t hex[16];
        std::swprintf(hex, 16, L"%08lX", static_cast<unsigned long>(result));
        g_drag.log->Line(std::wstring(L"error\t") + hex);
    } else {
        const bool copied = result == DRAGDROP_S_DROP && (effect & DROPEFFECT_COPY);
        g_drag.log->Line(copied ? L"effect\tcopy" : L"effect\tnone");
    }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_LBUTTONDOWN:
            RunDrag();
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
    }
    return ::DefWindowProcW(window, message, w, l);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ToolOptions options(argc, argv, {L"--log", L"--at"});
    if (!options.Ok() || options.Positional().empty()) {
        std::fputs("usage: drop-source.exe FILE... [--log FILE] [--at X,Y]\n", stderr);
        return 2;
    }
    std::vector<std::wstring> paths;
    for (const std::wstring& file : options.Positional()) {
        wchar_t full[MAX_PATH * 4];
        const DWORD n = ::GetFullPathNameW(file.c_str(), MAX_PATH * 4, full, nullptr);
        const DWORD attributes = ::GetFileAttributesW(file.c_str());
        if (!n || attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            std::fprintf(stderr, "drop-source: %s is no file\n", Utf8(file).c_str());
            return 1;
        }
        paths.emplace_back(full, n);
    }
    ToolLog log(options);
    if (!log.Ok()) {
        std::fputs("drop-source: cannot open the log\n", stderr);
        return 1;
    }
    ::OleInitialize(nullptr);
    FilesData data(DropFiles(paths));
    ButtonDropSource source;
    g_drag = {&data, &source, &log};
    HWND window =
        CreateToolWindow(L"DropSource", L"Drop source", options.Point(L"--at", {700, 400}), 200,
                         100, WindowProcedure, RGB(0xCC, 0x66, 0x33));
    ::ShowWindow(window, SW_SHOW);
    const int result = RunMessages();
    ::OleUninitialize();
    return result;
}
