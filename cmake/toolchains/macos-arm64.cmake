# SPDX-License-Identifier: MIT
# Build check for macOS on Apple silicon, cross-compiled with zig.
set(MARKPEEK_PLATFORM macos-arm64)
set(CMAKE_SYSTEM_PROCESSOR arm64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
