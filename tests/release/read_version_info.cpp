// Prints a Windows program's version resource as Windows reads it (GetFileVersionInfo), one
// "Key=value" line each, for the release checks (scripts/release-check-windows.sh):
//   read_version_info.exe PROGRAM.exe
// FixedVersion is the numeric version; the rest are the U.S. English strings. Exit status 1
// when the program has no version resource.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_version_info PROGRAM.exe\n");
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(argv[1], &ignored);
    std::vector<unsigned char> data(size);
    if (size == 0 || !::GetFileVersionInfoW(argv[1], 0, size, data.data())) {
        std::fprintf(stderr, "read_version_info: no version resource in %s\n",
                     Utf8(argv[1]).c_str());
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
        std::printf("FixedVersion=%lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS),
                    LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                    LOWORD(fixed->dwFileVersionLS));
    for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileVersion",
                               L"FileDescription", L"OriginalFilename", L"CompanyName"}) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        wchar_t* value = nullptr;
        if (::VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value),
                             &length) &&
            value)
            std::printf("%s=%s\n", Utf8(key).c_str(), Utf8(value).c_str());
    }
    return 0;
}
