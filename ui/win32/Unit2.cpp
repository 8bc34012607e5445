/*
 * Builds the options dialog and keeps the settings in its own controls: Ticked and DescriptorField
 * read them at the moment they are asked. Clicks pass through Procedure and Clicked to two
 * handlers in kelvorn_ui, which act back on the dialog through its view methods. Closing the
 * window hides it, so the controls and their state last until the object is destroyed. The main
 * window shows and hides it through SetVisible.
 */
#include "Unit2.h"

#include <commctrl.h>

#include <iterator>

#include "Dialogs.h"
#include "FormSupport.h"
#include "WindowText.h"

Tfrm_options* frm_options = nullptr;

using namespace kelvorn_ui;

namespace {

constexpr wchar_t kClassName[] = L"KelvornFrmOptions";
constexpr int kFirstId = 100;

constexpr DWORD kCheckBox = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

// The design, in tab order; the group starts disabled with everything in it.
constexpr int kDescriptionBox = 0, kDescCreateBox = 4;
// The last value in a grouped row is the index of its group box, and fields[] in the constructor
// follows the same row order. A row added or moved here needs the same change there and in the two
// index constants.
const TControl kDesign[] = {
    {WC_BUTTONW, L"", WS_VISIBLE | WS_DISABLED | BS_GROUPBOX, 8, 8, 449, 80},
    {WC_EDITW, L"", WS_VISIBLE | WS_DISABLED | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 14, 8, 424,
     20, kDescriptionBox},
    {WC_BUTTONW, L"Select descriptor file ...",
     WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 262, 34, 128, 17, kDescriptionBox},
    {WC_BUTTONW, L"Make descriptor name from JFL name", WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON,
     46, 34, 200, 18, kDescriptionBox},
    // Not in the group: it sits on the group's top edge, where a caption would.
    {WC_BUTTONW, L"Generate description file", kCheckBox, 24, 8, 146, 21},
    {WC_BUTTONW, L"Use RLE compression", kCheckBox, 48, 95, 134, 21},
    {WC_BUTTONW, L"Compress only bitmaps (compatible mode)", kCheckBox, 200, 95, 231, 21},
};

bool IsTicked(HWND box) {
    return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace

Tfrm_options::Tfrm_options() {
    RegisterDialogClass(kClassName, &Tfrm_options::Procedure);
    window_ = CreateFormWindow(kClassName, L"Additional options", 281, 304, 466, 130, this);
    const auto c = CreateControls(window_, kDesign, std::size(kDesign), kFirstId);
    HWND* fields[] = {&descriptionbox,  &txt_descriptor,      &btn_descriptor, &btn_name_descriptor,
                      &chk_desc_create, &chk_RLE_compression, &chk_compress_BM};
    static_assert(std::size(fields) == std::size(kDesign));
    for (std::size_t i = 0; i < c.size(); ++i) *fields[i] = c[i];
    SetControlText(txt_descriptor, JFLFile::DefaultDescriptorPath());

    // The group's frame is not drawn through the check box on its edge.
    const TControl& box = kDesign[kDescCreateBox];
    const TControl& group = kDesign[kDescriptionBox];
    // Region coordinates count from the group box's own top left corner, hence the subtractions.
    // With the group at 8, 8 and the check box at 24, 8 sized 146 by 21, the hole runs from 16, 0
    // to 162, 21 in a region of 449 by 80. CombineRgn copies the result into region, so hole is
    // still ours to delete.
    HRGN region = ::CreateRectRgn(0, 0, group.width, group.height);
    HRGN hole =
        ::CreateRectRgn(box.left - group.left, box.top - group.top,
                        box.left - group.left + box.width, box.top - group.top + box.height);
    ::CombineRgn(region, region, hole, RGN_DIFF);
    ::DeleteObject(hole);
    ::SetWindowRgn(descriptionbox, region, FALSE);  // the window owns the region now

    // The tooltip is a popup owned by window_, so Windows destroys it along with the dialog and
    // the destructor need not. It must exist before AddHint is called.
    hints = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    AddHint(chk_RLE_compression, L"Still buggy !");
    AddHint(chk_compress_BM, L"Text files will not be compressed (as Zembrola standard)");
}

Tfrm_options::~Tfrm_options() {
    if (window_) ::DestroyWindow(window_);
}

// TTF_IDISHWND says that uId is a window handle, not a number. TTF_SUBCLASS lets the tooltip watch
// the control's mouse messages itself, so the message loop has nothing to relay. The cast is there
// because the structure's text pointer is not const.
void Tfrm_options::AddHint(HWND control, const wchar_t* text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text);
    ::SendMessageW(hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tfrm_options::SetVisible(bool visible) {
    ::ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
    // Only the first showing puts the focus on the first check box; later ones leave it where the
    // user had it.
    if (visible && !shownBefore_) {
        shownBefore_ = true;
        ::SetFocus(chk_desc_create);
    }
}

LRESULT CALLBACK Tfrm_options::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Tfrm_options* self = FormOf<Tfrm_options>(window, message, lParam);
    switch (message) {
        case WM_COMMAND:
            if (self && HIWORD(wParam) == BN_CLICKED && lParam != 0)
                self->Clicked(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_CLOSE:
            ::ShowWindow(window, SW_HIDE);  // only hidden; the settings stay
            return 0;
        // Unlike the main window, this one posts no quit message: its end does not end the
        // program.
        case WM_DESTROY:
            if (self) self->window_ = nullptr;
            return 0;
        default:
            return ::DefDlgProcW(window, message, wParam, lParam);
    }
}

// An auto check box changes its tick before it sends BN_CLICKED, so FollowDescriptionTick already
// finds the new state through Ticked. The other two check boxes need no handler, as their ticks
// are read when wanted.
void Tfrm_options::Clicked(HWND control) {
    if (control == chk_desc_create)
        RunHandler(*this, [this] { kelvorn_ui::FollowDescriptionTick(*this); });
    else if (control == btn_descriptor)
        RunHandler(*this, [this] { kelvorn_ui::PickDescriptionFile(*this); });
}

// ---- The view ----

bool Tfrm_options::RunPicker(TPicker picker, std::string& path) {
    // The dialog passes its own handle, not the main window's, as the window the picker belongs
    // to.
    return RunNativePicker(window_, picker, path);
}

bool Tfrm_options::ShowErrorBox(const std::string& text) {
    return ShowNativeErrorBox(window_, text);
}

void Tfrm_options::EndProgram() {
    ::ExitProcess(1);
}

bool Tfrm_options::Ticked(TBox box) const {
    switch (box) {
        case kDescCreate:
            return IsTicked(chk_desc_create);
        case kRLECompression:
            return IsTicked(chk_RLE_compression);
        case kCompressBM:
            return IsTicked(chk_compress_BM);
    }
    // Reached only for a value outside the three cases, since each of them returns.
    return false;
}

std::string Tfrm_options::DescriptorField() const {
    return ControlText(txt_descriptor);
}
void Tfrm_options::SetDescriptorField(const std::string& text) {
    SetControlText(txt_descriptor, text);
}
void Tfrm_options::SetDescriptionGroupEnabled(bool enabled) {
    // Each control is switched by itself because disabling the group box would not grey the
    // controls in it. All four start disabled in kDesign, matching the unticked "Generate
    // description file". Enabling does not show a control, so the button made without WS_VISIBLE
    // stays hidden.
    for (HWND control : {descriptionbox, txt_descriptor, btn_descriptor, btn_name_descriptor})
        ::EnableWindow(control, enabled);
}
