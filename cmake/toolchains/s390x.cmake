# SPDX-License-Identifier: MIT
# Cross build for big-endian s390x Linux with Debian's s390x-linux-gnu compilers.
set(MARKPEEK_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MARKPEEK_QEMU qemu-s390x)
set(MARKPEEK_DEB_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
