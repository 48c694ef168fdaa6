# SPDX-License-Identifier: MIT
# Build check for macOS on Intel Macs, cross-compiled with zig.
set(MARKPEEK_PLATFORM macos-amd64)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
