# SPDX-License-Identifier: MIT
# Reads this build's row of cmake/platforms.txt, and sets what every cross
# build shares; included by the toolchain files, which name their platform
# in MARKPEEK_PLATFORM first. Sets
# MARKPEEK_TRIPLET and MARKPEEK_EMULATOR (a list: the program and its
# arguments, empty when programs run directly or cannot run here).

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/platforms.txt _markpeek_rows REGEX "^[a-z0-9]")
unset(_markpeek_row)
foreach(_line IN LISTS _markpeek_rows)
  string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
  list(GET _fields 0 _name)
  if(_name STREQUAL MARKPEEK_PLATFORM)
    set(_markpeek_row ${_fields})
  endif()
endforeach()
if(NOT DEFINED _markpeek_row)
  message(FATAL_ERROR "cmake/platforms.txt has no row for '${MARKPEEK_PLATFORM}'")
endif()
list(GET _markpeek_row 3 MARKPEEK_TRIPLET)
list(GET _markpeek_row 4 _emulator)
if(_emulator STREQUAL "-" OR _emulator STREQUAL "none")
  set(MARKPEEK_EMULATOR "")
elseif(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${_emulator})
  set(MARKPEEK_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/${_emulator})
else()
  # qemu-user runs a dynamically linked program with the target's C library
  # from Debian's cross folder.
  set(MARKPEEK_EMULATOR ${_emulator} -L /usr/${MARKPEEK_TRIPLET})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${MARKPEEK_EMULATOR})

# A cross build takes libraries, headers and packages from the target's
# folders alone, and programs from the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
