# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the
# posix thread model, which GoogleTest needs); the tests run under wine.
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MARKPEEK_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARKPEEK_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MARKPEEK_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MARKPEEK_TRIPLET})
