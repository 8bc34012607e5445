# GoogleTest built from its sources as part of this build, for targets that have no
# GoogleTest package of their own (the Windows cross-build). Later find_package(GTest) calls
# are answered by this build's GTest::gtest and GTest::gtest_main.
include(FetchContent)
set(KELVORN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source tree")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
FetchContent_Declare(GTest SOURCE_DIR ${KELVORN_GTEST_SOURCE_DIR} OVERRIDE_FIND_PACKAGE)
FetchContent_MakeAvailable(GTest)
