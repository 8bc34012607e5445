// fake-editor: an editor that a test registers as the program for a kind of file, so that a
// window's "open with its program" can be followed to the end: it changes the file at once and
// returns, as many editors that hand the file to a running instance do.
//
//   fake-editor.exe FILE [--log LOG]
//
// Appends the line "edited by fake-editor" (CR LF) to FILE and writes, UTF-8 with LF, one line
//   edited<TAB>FILE          (the file was changed)
//   failed<TAB>FILE          (it could not be opened or written)
// to standard output, or appended to LOG with --log. Exit status: 0 edited, 1 failed, 2 usage.
#include <windows.h>

#include <string>

#include "ToolSupport.h"

int wmain(int argc, wchar_t** argv) {
    ToolOptions options(argc, argv, {L"--log"});
    if (!options.Ok() || options.Positional().size() != 1) {
        std::fputs("usage: fake-editor.exe FILE [--log LOG]\n", stderr);
        return 2;
    }
    const std::wstring file = options.Positional()[0];
    ToolLog log(options);
    const HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    static const char kLine[] = "edited by fake-editor\r\n";
    DWORD written = 0;
    const bool edited = h != INVALID_HANDLE_VALUE &&
                        ::WriteFile(h, kLine, sizeof kLine - 1, &written, nullptr) &&
                        written == sizeof kLine - 1;
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    log.Line((edited ? L"edited\t" : L"failed\t") + file);
    return edited ? 0 : 1;
}
