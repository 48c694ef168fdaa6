# SPDX-License-Identifier: MIT
# Provides GTest::gtest, GTest::gmock and GTest::gtest_main for the tests:
# an installed GoogleTest (Debian: libgtest-dev libgmock-dev) when there is
# one, or else GoogleTest built here from its sources (Debian: googletest,
# which puts them in /usr/src/googletest). A cross build sets
# MARKPEEK_GTEST_FROM_SOURCE, as the installed libraries are for the host.

option(MARKPEEK_GTEST_FROM_SOURCE
       "Build GoogleTest from MARKPEEK_GTEST_SOURCE_DIR even if one is installed" OFF)
set(MARKPEEK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, used when no installed GoogleTest is found")

if(NOT MARKPEEK_GTEST_FROM_SOURCE)
  find_package(GTest QUIET)
endif()

if(NOT GTest_FOUND)
  if(NOT EXISTS ${MARKPEEK_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR
      "The tests need GoogleTest: install it (Debian: libgtest-dev libgmock-dev) "
      "or its sources (Debian: googletest, in /usr/src/googletest), or set "
      "MARKPEEK_GTEST_SOURCE_DIR to a GoogleTest source tree.")
  endif()
  message(STATUS "Building GoogleTest from ${MARKPEEK_GTEST_SOURCE_DIR}")
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # GoogleTest is built with its own flags, not with this project's warning
  # options (and -Werror), which are for this project's code. Without debug
  # information its one large source compiles in two thirds of the time.
  get_directory_property(_markpeek_saved_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "-g0")
  add_subdirectory(${MARKPEEK_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_markpeek_saved_options}")
  foreach(_lib IN ITEMS gtest gmock gtest_main)
    if(NOT TARGET GTest::${_lib})
      add_library(GTest::${_lib} ALIAS ${_lib})
    endif()
  endforeach()
endif()
