# The dependencies of a cross-build, taken from the build machine's Debian packages:
# GoogleTest compiled from its sources with the cross compiler, and CLI11 and nlohmann-json,
# whose headers need no compiling. The tree's find_package calls then find them as installed
# packages.
include(FetchContent)

if(KELVORN_BUILD_TESTS)
  set(KELVORN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  FetchContent_Declare(GTest SOURCE_DIR ${KELVORN_GTEST_SOURCE_DIR} OVERRIDE_FIND_PACKAGE)
  FetchContent_MakeAvailable(GTest)
endif()

if(KELVORN_BUILD_CLI)
  # Only CLI11's and nlohmann-json's own headers go on the include path: the build machine's
  # /usr/include would shadow the target's C library. Both need no compiling.
  set(KELVORN_CLI11_HEADERS /usr/include/CLI CACHE PATH "CLI11's header directory")
  set(KELVORN_NLOHMANN_JSON_HEADERS /usr/include/nlohmann CACHE PATH
      "nlohmann-json's header directory")
  set(cross_include ${CMAKE_BINARY_DIR}/cross-include)
  file(COPY ${KELVORN_CLI11_HEADERS} ${KELVORN_NLOHMANN_JSON_HEADERS}
       DESTINATION ${cross_include})
  foreach(package IN ITEMS CLI11::CLI11 nlohmann_json::nlohmann_json)
    string(REGEX REPLACE "::.*" "" name ${package})
    string(TOLOWER ${name} file)
    file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${file}-config.cmake
      "if(NOT TARGET ${package})\n"
      "  add_library(${package} INTERFACE IMPORTED)\n"
      "  set_target_properties(${package} PROPERTIES\n"
      "    INTERFACE_INCLUDE_DIRECTORIES \"${cross_include}\")\n"
      "endif()\n")
  endforeach()
endif()
