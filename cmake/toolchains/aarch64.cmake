# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers.
set(MARKPEEK_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MARKPEEK_QEMU qemu-aarch64)
set(MARKPEEK_DEB_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
