// The options dialog on the native Win32 controls: the four settings the engine reads when it
// needs them. Modeless; its close box only hides it. A view over WindowLogic.h.
#pragma once

#include <string>

#include "WindowLogic.h"
#include "WindowsHeaders.h"

class Tfrm_options final : public kelvorn_ui::TOptionsView {
  public:
    Tfrm_options();
    ~Tfrm_options() override;
    Tfrm_options(const Tfrm_options&) = delete;
    Tfrm_options& operator=(const Tfrm_options&) = delete;

    HWND Handle() const { return window_; }
    // Shows (the focus on chk_desc_create the first time) or hides the dialog.
    void SetVisible(bool visible);

    // The components, in tab order.
    HWND descriptionbox, txt_descriptor, btn_descriptor, btn_name_descriptor, chk_desc_create,
        chk_RLE_compression, chk_compress_BM;
    HWND hints;  // the tooltips of the two compression boxes

    // kelvorn_ui::TOptionsView
    bool RunPicker(kelvorn_ui::TPicker picker, std::string& path) override;
    bool ShowErrorBox(const std::string& text) override;
    void EndProgram() override;
    bool Ticked(TBox box) const override;
    std::string DescriptorField() const override;
    void SetDescriptorField(const std::string& text) override;
    void SetDescriptionGroupEnabled(bool enabled) override;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Clicked(HWND control);
    void AddHint(HWND control, const wchar_t* text);

    HWND window_ = nullptr;
    bool shownBefore_ = false;
};

// The one options dialog, created hidden at program start after the main window.
extern Tfrm_options* frm_options;
