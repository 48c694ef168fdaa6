# SPDX-License-Identifier: MIT
# Cross build for 32-bit ARM Linux (hard float) with Debian's cross compilers.
set(MARKPEEK_PLATFORM armhf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
