# SPDX-License-Identifier: MIT
# What every Linux cross toolchain here shares. The including file sets
# MARKPEEK_TRIPLET (the prefix of Debian's cross compilers), the processor,
# the qemu-user program and the Debian architecture; the tests run under
# qemu-user with the target's C library from /usr/<triplet>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MARKPEEK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MARKPEEK_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${MARKPEEK_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MARKPEEK_QEMU} -L /usr/${MARKPEEK_TRIPLET})
set(MARKPEEK_DEB_ARCH ${MARKPEEK_DEB_ARCHITECTURE} CACHE STRING "Debian architecture of the package")
