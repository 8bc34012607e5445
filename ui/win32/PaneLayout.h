// How both windows that show members lay out on Win32 (the archive window and the folder
// window): the filter's label and field along the top, the member table and the preview pane
// side by side below them with a splitter between that the mouse drags, and the status bar at
// the bottom.
#pragma once

#include "PreviewPane.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

class TPaneLayout {
  public:
    // `split`: the table's share of the width at first.
    TPaneLayout(HWND window, HWND filterLabel, HWND filter, HWND list, TPreviewPane& preview,
                HWND status, double split)
        : window_(window),
          filterLabel_(filterLabel),
          filter_(filter),
          list_(list),
          preview_(preview),
          status_(status),
          split_(split) {}

    // Places the controls in the window's client area (on WM_SIZE).
    void Layout();
    // The window's mouse messages over the splitter (the cursor, dragging it); true when the
    // message was taken, its result in `result`.
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The smallest frame the window can take with both parts at their narrowest.
    static POINT LeastSize();

  private:
    bool InSplitter(POINT client) const;

    HWND window_, filterLabel_, filter_, list_;
    TPreviewPane& preview_;
    HWND status_;
    double split_;  // the table's share of the width
    bool splitting_ = false;
};

}  // namespace kelvorn_ui
