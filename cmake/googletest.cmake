# SPDX-License-Identifier: MIT
# Provides GTest::gtest, GTest::gmock and GTest::gtest_main for the tests:
# an installed GoogleTest (Debian: libgtest-dev libgmock-dev) when there is
# one, or else GoogleTest built here from its sources (Debian: googletest,
# which puts them in /usr/src/googletest). A cross build sets
# MARKPEEK_GTEST_FROM_SOURCE, as the installed libraries are for the host.
# Sets MARKPEEK_GTEST_FOUND to whether there is either; the top-level
# CMakeLists.txt decides what a build without one does.

option(MARKPEEK_GTEST_FROM_SOURCE
       "Build GoogleTest from MARKPEEK_GTEST_SOURCE_DIR even if one is installed" OFF)
set(MARKPEEK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, used when no installed GoogleTest is found")

# GoogleTest's own package file first: CMake's FindGTest gives
# GTest::gmock only from CMake 3.23.
if(NOT MARKPEEK_GTEST_FROM_SOURCE)
  find_package(GTest CONFIG QUIET)
  if(NOT GTest_FOUND)
    find_package(GTest QUIET)
  endif()
endif()

set(MARKPEEK_GTEST_FOUND ON)
if(GTest_FOUND)
elseif(NOT EXISTS ${MARKPEEK_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(MARKPEEK_GTEST_FOUND OFF)
else()
  message(STATUS "Building GoogleTest from ${MARKPEEK_GTEST_SOURCE_DIR}")
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its headers are system headers to this project's code from CMake 3.25.
  set(_markpeek_system "")
  if(NOT CMAKE_VERSION VERSION_LESS 3.25)
    set(_markpeek_system SYSTEM)
  endif()
  add_subdirectory(${MARKPEEK_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL ${_markpeek_system})
  # GoogleTest keeps its own warning options: this project's (and -Werror)
  # are for this project's code. It shares the sanitizers and the file
  # offset size with the code it tests. Without debug information its one
  # large source compiles in two thirds of the time.
  foreach(_lib IN ITEMS gtest gmock gtest_main gmock_main)
    target_link_libraries(${_lib} PRIVATE markpeek_sanitize markpeek_platform)
    target_compile_options(${_lib} PRIVATE -g0)
  endforeach()
  foreach(_lib IN ITEMS gtest gmock gtest_main)
    if(NOT TARGET GTest::${_lib})
      add_library(GTest::${_lib} ALIAS ${_lib})
    endif()
  endforeach()
endif()
