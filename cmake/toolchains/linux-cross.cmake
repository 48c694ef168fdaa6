# SPDX-License-Identifier: MIT
# What every Linux cross toolchain here shares. The including file sets
# MARKPEEK_PLATFORM (its row in cmake/platforms.txt) and the processor;
# the compilers are Debian's <triplet>-gcc and <triplet>-g++, and the tests
# run under the row's emulator.
include(${CMAKE_CURRENT_LIST_DIR}/../platform.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MARKPEEK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MARKPEEK_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${MARKPEEK_TRIPLET})
