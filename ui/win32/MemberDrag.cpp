/*
 * Implements both ends of an OLE file drag, speaking CF_HDROP in global memory and nothing else.
 * On the way out, DragFilesOut gives DoDragDrop a data object and a drop source; when a target
 * calls GetData, the callback supplies the paths and they are packed into a DROPFILES block. On
 * the way in, DragEnter decides whether the drag is taken, DragOver repeats that answer through
 * Effect, and Drop unpacks the paths and passes them on with the drop point. Copy is the sole
 * effect offered or accepted.
 */
#include "MemberDrag.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

namespace kelvorn_ui {

namespace {

FORMATETC FilesFormat() {
    return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// tymed is a set of flags, so a request that lists global memory among other media still matches;
// format and aspect must be equal.
bool AsksForFiles(const FORMATETC* f) {
    return f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL) && f->dwAspect == DVASPECT_CONTENT;
}

// The files as a DROPFILES block in global memory: the header, then each wide path with its
// NUL, then a NUL.
HGLOBAL DropFilesBlock(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const std::wstring& p : paths) list += p + L'\0';
    // Paths of 4 characters each, two of them, make 4+1+4+1 = 10 characters, and this NUL the
    // 11th. The empty string it forms is what ends the list for the reader.
    list += L'\0';
    const std::size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!memory) return nullptr;
    auto* block = static_cast<char*>(::GlobalLock(memory));
    auto* header = reinterpret_cast<DROPFILES*>(block);
    // A byte offset from the start of the block, not a pointer, so it stays true wherever the
    // block is locked.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::copy_n(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t),
                block + sizeof(DROPFILES));
    ::GlobalUnlock(memory);
    return memory;
}

class TDragData final : public TComObject<IDataObject> {
  public:
    explicit TDragData(std::function<std::vector<std::wstring>()> files)
        : files_(std::move(files)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!AsksForFiles(format)) return DV_E_FORMATETC;
        const std::vector<std::wstring> paths = files_();  // written now, or the same again
        // No paths means the files could not be written: the target gets a failure, not an empty
        // list.
        if (paths.empty()) return E_FAIL;
        HGLOBAL memory = DropFilesBlock(paths);
        if (!memory) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // Without an object to release, the receiver owns the block and frees it with
        // ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return AsksForFiles(format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC files = FilesFormat();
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
    std::function<std::vector<std::wstring>()> files_;
};

class TButtonDropSource final : public TComObject<IDropSource> {
  public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Escape comes first, so it cancels even while the button is down; otherwise letting go of
        // the left button is the drop.
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

DWORD DragFilesOut(std::function<std::vector<std::wstring>()> files) {
    auto* data = new TDragData(std::move(files));
    auto* source = new TButtonDropSource;
    DWORD effect = DROPEFFECT_NONE;
    // A drop and a cancel are both success codes, so this catches real failures alone.
    if (FAILED(::DoDragDrop(data, source, DROPEFFECT_COPY, &effect))) effect = DROPEFFECT_NONE;
    source->Release();
    data->Release();
    return effect;
}

DWORD TFileDropTarget::Effect(DWORD allowed) const {
    return takes_ && (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

HRESULT TFileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    FORMATETC format = FilesFormat();
    // Asked once per drag and remembered, because DragOver gets no data object to ask.
    takes_ = accepts_() && data->QueryGetData(&format) == S_OK;
    *effect = Effect(*effect);
    return S_OK;
}

HRESULT TFileDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    *effect = Effect(*effect);
    return S_OK;
}

HRESULT TFileDropTarget::DragLeave() {
    takes_ = false;
    return S_OK;
}

HRESULT TFileDropTarget::Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
    *effect = Effect(*effect);
    if (*effect == DROPEFFECT_NONE) return S_OK;
    takes_ = false;
    FORMATETC format = FilesFormat();
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) {
        *effect = DROPEFFECT_NONE;
        // The drop itself is still answered with success; the empty effect tells the source that
        // nothing was taken.
        return S_OK;
    }
    std::vector<std::wstring> paths;
    if (medium.tymed == TYMED_HGLOBAL) {
        const auto drop = static_cast<HDROP>(medium.hGlobal);
        const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The first call gives the length without the NUL. The second is told one more, and
            // its NUL lands on the string's own terminator.
            std::wstring path(::DragQueryFileW(drop, i, nullptr, 0), L'\0');
            ::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
            paths.push_back(std::move(path));
        }
    }
    ::ReleaseStgMedium(&medium);
    // The paths are copies by now, so they outlive the medium just released.
    dropped_(std::move(paths), POINT{at.x, at.y});
    return S_OK;
}

}  // namespace kelvorn_ui
