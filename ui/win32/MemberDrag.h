// Drag and drop of files: the data object of a drag out of the archive window, which offers the
// members as files (CF_HDROP) and has them written only when a drop asks for them, and the drop
// target that takes files dropped on a window (the archive window's table, the main window).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ComObject.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

// Runs a drag of files out of the window until the drop or Escape: `files` is called (on the
// window's thread) when a drop asks for the files, and returns their paths, written; none when
// they could not be. Returns DoDragDrop's effect.
DWORD DragFilesOut(std::function<std::vector<std::wstring>()> files);

// A drop target for files (CF_HDROP). `accepts` tells whether a drag may drop here at all;
// `dropped` gets the files and the point of the drop (screen coordinates) while the source
// waits for the drop's answer: it should only take note of them, and act once the drop is over.
class TFileDropTarget final : public TComObject<IDropTarget> {
  public:
    TFileDropTarget(std::function<bool()> accepts,
                    std::function<void(std::vector<std::wstring>, POINT)> dropped)
        : accepts_(std::move(accepts)), dropped_(std::move(dropped)) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at,
                                   DWORD* effect) override;

  private:
    DWORD Effect(DWORD allowed) const;

    std::function<bool()> accepts_;
    std::function<void(std::vector<std::wstring>, POINT)> dropped_;
    bool takes_ = false;  // the drag entering offers files and may drop here
};

}  // namespace kelvorn_ui
