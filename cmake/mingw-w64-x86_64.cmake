# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threads). The programs link
# libgcc, libstdc++ and winpthread statically, so each .exe runs on Windows or under wine
# without any DLL beside it. With wine installed, ctest and test discovery run the .exe files
# through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVORN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVORN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVORN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVORN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVORN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The programs run under wine in a prefix of the build's own, headless and quiet, whoever
# starts them: ctest, test discovery or a developer.
find_program(KELVORN_WINE NAMES wine wine64)
if(KELVORN_WINE)
  set(KELVORN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The wine prefix the programs run in")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=${KELVORN_WINEPREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${KELVORN_WINE})
endif()
