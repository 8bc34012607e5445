#include "ArchiveMenu.h"

#include <iterator>

#include "ArchiveWindow.h"
#include "WindowText.h"

namespace kelvorn_ui {

namespace {

struct TItem {
    WORD command;  // 0: a separator
    const wchar_t* text;
};

const TItem kArchiveItems[] = {
    {kOpenArchive, L"&Open...\tCtrl+O"},      {kExtractSelected, L"&Extract selected...\tCtrl+E"},
    {kExtractAll, L"Extract &all..."},        {0, nullptr},
    {kCheckArchive, L"&Check\tF9"},           {0, nullptr},
    {kCloseWindow, L"Close &window\tCtrl+W"},
};
const TItem kEditItems[] = {
    {kAddFiles, L"&Add files...\tInsert"},
    {kReplaceSelected, L"Re&place selected with file...\tCtrl+R"},
    {kRenameMember, L"&Rename\tF2"},
    {kDeleteMembers, L"&Delete\tDel"},
    {0, nullptr},
    {kOpenWithProgram, L"Open with default &program\tShift+Enter"},
    {0, nullptr},
    {kShowOptions, L"&Options..."},
};
const TItem kHelpItems[] = {
    {kAboutKelvorn, L"&About Kelvorn"},
};

template <std::size_t N>
HMENU Popup(const TItem (&items)[N]) {
    HMENU menu = ::CreatePopupMenu();
    for (const TItem& i : items)
        ::AppendMenuW(menu, i.command ? MF_STRING : MF_SEPARATOR, i.command, i.text);
    return menu;
}

}  // namespace

HMENU CreateArchiveMenu(const std::vector<std::string>& encodings) {
    HMENU names = ::CreatePopupMenu();
    for (std::size_t k = 0; k < encodings.size(); ++k)
        ::AppendMenuW(names, MF_STRING, kNamesFirst + k,
                      WidenUtf8(NamesChoiceLabel(encodings[k])).c_str());
    HMENU view = ::CreatePopupMenu();
    ::AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(names), L"&Names");

    HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup(kArchiveItems)), L"&Archive");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup(kEditItems)), L"&Edit");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup(kHelpItems)), L"&Help");
    return bar;
}

void MarkNamesChoice(HMENU menu, std::size_t count, std::size_t choice) {
    if (count == 0) return;
    ::CheckMenuRadioItem(menu, kNamesFirst, static_cast<UINT>(kNamesFirst + count - 1),
                         static_cast<UINT>(kNamesFirst + choice), MF_BYCOMMAND);
}

HACCEL CreateArchiveKeys() {
    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'O', kOpenArchive},
        {FVIRTKEY | FCONTROL, 'E', kExtractSelected},
        {FVIRTKEY, VK_F9, kCheckArchive},
        {FVIRTKEY | FCONTROL, 'W', kCloseWindow},
        {FVIRTKEY, VK_INSERT, kAddFiles},
        {FVIRTKEY | FCONTROL, 'R', kReplaceSelected},
        {FVIRTKEY, VK_F2, kRenameMember},
        {FVIRTKEY, VK_DELETE, kDeleteMembers},
        {FVIRTKEY | FSHIFT, VK_RETURN, kOpenWithProgram},
        {FVIRTKEY | FCONTROL, 'F', kFocusFilter},
        {FVIRTKEY | FCONTROL, 'A', kSelectAll},
    };
    return ::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

bool IsEditingKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    switch (message.wParam) {
        case VK_DELETE:
        case VK_INSERT:
            return !control;
        case 'A':
            return control;
        default:
            return false;
    }
}

}  // namespace kelvorn_ui
