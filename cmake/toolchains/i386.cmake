# SPDX-License-Identifier: MIT
# Cross build for 32-bit x86 Linux with Debian's i686-linux-gnu compilers.
set(MARKPEEK_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MARKPEEK_QEMU qemu-i386)
set(MARKPEEK_DEB_ARCHITECTURE i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
