# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux with Debian's cross compilers.
set(MARKPEEK_PLATFORM arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
