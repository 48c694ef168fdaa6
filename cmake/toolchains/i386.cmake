# SPDX-License-Identifier: MIT
# Cross build for 32-bit x86 Linux with Debian's cross compilers.
set(MARKPEEK_PLATFORM i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
