# The dependencies of a cross-build, taken from the build machine's Debian packages:
# GoogleTest compiled from its sources with the cross compiler, and CLI11, whose headers need
# no compiling. The tree's find_package calls then find them as installed packages.
include(FetchContent)

if(KELVORN_BUILD_TESTS)
  set(KELVORN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  FetchContent_Declare(GTest SOURCE_DIR ${KELVORN_GTEST_SOURCE_DIR} OVERRIDE_FIND_PACKAGE)
  FetchContent_MakeAvailable(GTest)
endif()

if(KELVORN_BUILD_CLI)
  # Only CLI11's own headers go on the include path: the build machine's /usr/include would
  # shadow the target's C library.
  set(KELVORN_CLI11_HEADERS /usr/include/CLI CACHE PATH "CLI11's header directory")
  set(cli11_include ${CMAKE_BINARY_DIR}/cross-include)
  file(COPY ${KELVORN_CLI11_HEADERS} DESTINATION ${cli11_include})
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/cli11-config.cmake
    "if(NOT TARGET CLI11::CLI11)\n"
    "  add_library(CLI11::CLI11 INTERFACE IMPORTED)\n"
    "  set_target_properties(CLI11::CLI11 PROPERTIES\n"
    "    INTERFACE_INCLUDE_DIRECTORIES \"${cli11_include}\")\n"
    "endif()\n")
endif()
