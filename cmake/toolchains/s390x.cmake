# SPDX-License-Identifier: MIT
# Cross build for Big-endian s390x Linux with Debian's cross compilers.
set(MARKPEEK_PLATFORM s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
