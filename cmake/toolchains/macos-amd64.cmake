# SPDX-License-Identifier: MIT
# Build check for macOS on Intel Macs, cross-compiled with zig.
set(MARKPEEK_ZIG_TARGET x86_64-macos)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
