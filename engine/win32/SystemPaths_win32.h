// What the Windows file services share: the engine's paths as the wide entry points take them,
// names from the system as the engine's, and the handle as the system's type.
#pragma once

#include <string>
#include <string_view>

#include "Platform.h"
#include "WindowsApi.h"

namespace JFLFile {

// The path for the wide entry points: as given, or made absolute and prefixed ("\\?\") when
// long. The system's own path rules (either separator, "." and "..", trailing dots and blanks)
// apply to both forms alike, as GetFullPathNameW applies them before the prefix switches them
// off.
std::wstring SystemPath(std::string_view path);
// A name from the system in the ANSI code page (or as UTF-8 while names are text in a chosen
// code page). A character the code page lacks becomes "?" instead of its nearest look-alike,
// so the name cannot be mistaken for another file's.
std::string Narrow(const wchar_t* w);

namespace platform {

inline HANDLE ToHandle(TOsHandle h) {
    return reinterpret_cast<HANDLE>(h);
}
inline TOsHandle FromHandle(HANDLE h) {
    return reinterpret_cast<TOsHandle>(h);
}

// Opens without sharing. Only files on a disk count: a directory fails the open, and a
// device name (NUL, CON, COM1, ...) is refused rather than written to or read from.
HANDLE OpenUnshared(const std::string& path, DWORD access, DWORD disposition, int& err,
                    DWORD flags = 0);

}  // namespace platform

}  // namespace JFLFile
