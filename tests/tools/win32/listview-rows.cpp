// listview-rows: prints every cell of a list view in another program, as a person reads them
// off the screen, so a test can compare a window's table with what it should hold.
//
//   listview-rows.exe WINDOW-TITLE [--id CONTROL-ID] [--rect ROW|list]
//
// The window is the top-level window whose caption is WINDOW-TITLE, or else the first whose
// caption contains it; the list view is its first SysListView32 descendant, or the one with
// CONTROL-ID. Output, UTF-8 with LF: the column headers, then every row, one line each, the
// cells separated by tabs (columns in their index order, not as the user may have dragged
// them); a tab, line feed or carriage return inside a cell is written as \t, \n or \r. A
// virtual list (LVS_OWNERDATA) reads the same: the list asks its owner for each cell.
// With --rect it prints instead where a row is on the screen, "X Y WIDTH HEIGHT" (the row's
// bounds, all columns), or with "list" where the list's rows area is (its client area below
// the header), so that a test can click, drag to or drop on a row or the empty part of the list.
// Exit status: 0 read, 1 no such window or list view (said on standard error), 2 usage.
//
// The list view lives in another process, and LVM_GETITEMTEXTW and LVM_GETCOLUMNW take
// pointers: the LVITEMW or LVCOLUMNW and the text buffer are placed in that process
// (VirtualAllocEx), and the text is read back with ReadProcessMemory.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <string>

#include "ToolSupport.h"

namespace {

constexpr int kTextChars = 32768;  // longer cell texts are cut here

struct ListSearch {
    int id;  // -1: any
    HWND found = nullptr;
};

HWND FindListView(HWND top, int id) {
    ListSearch search{id};
    ::EnumChildWindows(
        top,
        [](HWND window, LPARAM p) -> BOOL {
            auto& s = *reinterpret_cast<ListSearch*>(p);
            wchar_t name[64];
            ::GetClassNameW(window, name, 64);
            if (std::wstring(name) != WC_LISTVIEWW) return TRUE;
            if (s.id >= 0 && ::GetDlgCtrlID(window) != s.id) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A block in the list view's process: one LVITEMW or LVCOLUMNW, then the text buffer.
class RemoteBuffer {
  public:
    RemoteBuffer(HWND list) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(list, &pid);
        process_ =
            ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_)
            block_ = static_cast<char*>(::VirtualAllocEx(process_, nullptr, kSize,
                                                         MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteBuffer() {
        if (block_) ::VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
        if (process_) ::CloseHandle(process_);
    }
    bool Ok() const { return block_ != nullptr; }
    wchar_t* RemoteText() const { return reinterpret_cast<wchar_t*>(block_ + kTextOffset); }
    template <class Struct>
    Struct* Put(const Struct& s) {
        ::WriteProcessMemory(process_, block_, &s, sizeof s, nullptr);
        return reinterpret_cast<Struct*>(block_);
    }
    template <class Struct>
    Struct Get() {
        Struct s{};
        ::ReadProcessMemory(process_, block_, &s, sizeof s, nullptr);
        return s;
    }
    std::wstring Text(int chars) {
        std::wstring text(std::max(chars, 0), L'\0');
        ::ReadProcessMemory(process_, RemoteText(), text.data(), text.size() * sizeof(wchar_t),
                            nullptr);
        return text;
    }

  private:
    static constexpr size_t kTextOffset = 256;  // past the largest structure
    static constexpr size_t kSize = kTextOffset + kTextChars * sizeof(wchar_t);
    HANDLE process_ = nullptr;
    char* block_ = nullptr;
};

std::wstring CellText(HWND list, RemoteBuffer& remote, int row, int column) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = remote.RemoteText();
    item.cchTextMax = kTextChars;
    const auto n =
        ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.Put(item)));
    return remote.Text(int(n));
}

std::wstring HeaderText(HWND list, RemoteBuffer& remote, int column) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = remote.RemoteText();
    c.cchTextMax = kTextChars;
    if (!::SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(remote.Put(c))))
        return {};
    // LVM_GETCOLUMNW does not give the length: read the buffer up to its NUL.
    std::wstring text = remote.Text(1024);
    return text.substr(0, text.find(L'\0'));
}

// The rectangle on the screen of a row (or of the rows area for -1); false when there is none.
bool ScreenRect(HWND list, RemoteBuffer& remote, int row, RECT& rect) {
    if (row < 0) {
        ::GetClientRect(list, &rect);
        if (const auto header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
            header && ::IsWindowVisible(header)) {
            RECT h;
            ::GetWindowRect(header, &h);
            rect.top += h.bottom - h.top;
        }
    } else {
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        if (!::SendMessageW(list, LVM_GETITEMRECT, row,
                            reinterpret_cast<LPARAM>(remote.Put(bounds))))
            return false;
        rect = remote.Get<RECT>();
    }
    ::MapWindowPoints(list, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ToolOptions options(argc, argv, {L"--id", L"--rect"});
    if (!options.Ok() || options.Positional().size() != 1) {
        std::fputs("usage: listview-rows.exe WINDOW-TITLE [--id CONTROL-ID] [--rect ROW|list]\n",
                   stderr);
        return 2;
    }
    const std::wstring title = options.Positional()[0];
    const HWND top = FindTopLevel(title);
    if (!top) {
        std::fprintf(stderr, "listview-rows: no window \"%s\"\n", Utf8(title).c_str());
        return 1;
    }
    const HWND list =
        FindListView(top, options.Has(L"--id") ? _wtoi(options.Value(L"--id").c_str()) : -1);
    if (!list) {
        std::fprintf(stderr, "listview-rows: no list view in \"%s\"\n",
                     Utf8(WindowText(top)).c_str());
        return 1;
    }
    RemoteBuffer remote(list);
    if (!remote.Ok()) {
        std::fprintf(stderr, "listview-rows: cannot reach the list view's process (error %lu)\n",
                     ::GetLastError());
        return 1;
    }

    if (options.Has(L"--rect")) {
        const std::wstring which = options.Value(L"--rect");
        RECT rect;
        if (!ScreenRect(list, remote, which == L"list" ? -1 : _wtoi(which.c_str()), rect)) {
            std::fprintf(stderr, "listview-rows: no row %s\n", Utf8(which).c_str());
            return 1;
        }
        ::_setmode(::_fileno(stdout), _O_BINARY);  // no CR before LF
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top);
        return 0;
    }

    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns =
        std::max<int>(1, header ? ::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 0);
    const int rows = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::wstring text;
    for (int c = 0; c < columns; ++c)
        text += (c ? L"\t" : L"") + Escaped(HeaderText(list, remote, c));
    text += L'\n';
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            text += (c ? L"\t" : L"") + Escaped(CellText(list, remote, r, c));
        text += L'\n';
    }
    const std::string out = Utf8(text);
    ::_setmode(::_fileno(stdout), _O_BINARY);  // no CR before LF
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
