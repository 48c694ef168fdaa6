# SPDX-License-Identifier: MIT
# Cross build for 32-bit ARM Linux (hard float) with Debian's
# arm-linux-gnueabihf compilers.
set(MARKPEEK_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(MARKPEEK_QEMU qemu-arm)
set(MARKPEEK_DEB_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
