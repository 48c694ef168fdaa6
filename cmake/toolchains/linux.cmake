# SPDX-License-Identifier: MIT
# Cross build for Linux with Debian's cross compilers, <triplet>-gcc and
# <triplet>-g++ (Debian: g++-<triplet>), for any row of cmake/platforms.txt
# that names this file; the tests run under the row's emulator.
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MARKPEEK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MARKPEEK_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${MARKPEEK_TRIPLET})
