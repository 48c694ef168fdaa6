# SPDX-License-Identifier: MIT
# What every toolchain file here shares: the platform's row, which the
# cache variable MARKPEEK_PLATFORM names (the platform presets set it),
# gives the processor, the compilers' triplet and the emulator that runs
# the tests. Included first by the other files of this folder.
cmake_path(GET CMAKE_PARENT_LIST_FILE FILENAME _markpeek_toolchain)
if(NOT MARKPEEK_PLATFORM)
  message(FATAL_ERROR "${CMAKE_PARENT_LIST_FILE} needs MARKPEEK_PLATFORM, a row of cmake/platforms.txt")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../platform.cmake)
if(NOT MARKPEEK_${MARKPEEK_PLATFORM}_toolchain STREQUAL _markpeek_toolchain)
  message(FATAL_ERROR "cmake/platforms.txt gives ${MARKPEEK_PLATFORM} the toolchain "
                      "'${MARKPEEK_${MARKPEEK_PLATFORM}_toolchain}', not ${_markpeek_toolchain}")
endif()
# CMake reads the toolchain file again for each check it compiles, in a
# project of its own that sees only the variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARKPEEK_PLATFORM)
set(CMAKE_SYSTEM_PROCESSOR ${MARKPEEK_PROCESSOR})
set(CMAKE_CROSSCOMPILING_EMULATOR ${MARKPEEK_EMULATOR})

# A cross build takes libraries, headers and packages from the target's
# folders alone, and programs from the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
