// hold-file: holds a file as another program that has it open does (share mode 0: nobody else
// may open it), so that a test can see what a program does with a file it cannot have.
//
//   hold-file.exe FILE RELEASE
//
// Opens FILE for reading with no sharing, writes "held" and a line feed to standard output, and
// keeps it open until the file RELEASE exists (looked for every 50 ms); then closes it and ends.
// Exit status: 0 held and let go, 1 FILE could not be opened (said on standard error), 2 usage.
#include <windows.h>

#include <string>

#include "ToolSupport.h"

int wmain(int argc, wchar_t** argv) {
    ToolOptions options(argc, argv, {});
    if (!options.Ok() || options.Positional().size() != 2) {
        std::fputs("usage: hold-file.exe FILE RELEASE\n", stderr);
        return 2;
    }
    const std::wstring file = options.Positional()[0], release = options.Positional()[1];
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold-file: cannot open %s (error %lu)\n", Utf8(file).c_str(),
                     ::GetLastError());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    while (::GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES) ::Sleep(50);
    ::CloseHandle(h);
    return 0;
}
