# SPDX-License-Identifier: MIT
# This build's row of cmake/platforms.txt. MARKPEEK_PLATFORM names it (the
# presets of cmake/platform-presets.json set it for their toolchain file);
# a build with the host's compiler and no MARKPEEK_PLATFORM has the row
# whose toolchain is "-". Sets
#   MARKPEEK_PLATFORM    the row's name
#   MARKPEEK_TRIPLET     its compilers' target
#   MARKPEEK_PROCESSOR   its CPU's name, as uname -m and RPM give it
#   MARKPEEK_DEATHTESTS  GoogleTest's death test style for its tests
#   MARKPEEK_EMULATOR    a list: the program that runs its programs here
#                        and its arguments, empty when they run directly
#                        or cannot run here
# Included by the toolchain files and by the top-level CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)
markpeek_read_platforms()
if(NOT MARKPEEK_PLATFORM)
  foreach(_row IN LISTS MARKPEEK_PLATFORMS)
    if(MARKPEEK_${_row}_toolchain STREQUAL "-")
      set(MARKPEEK_PLATFORM ${_row})
      break()
    endif()
  endforeach()
endif()
if(NOT MARKPEEK_PLATFORM IN_LIST MARKPEEK_PLATFORMS)
  message(FATAL_ERROR "cmake/platforms.txt has no row for '${MARKPEEK_PLATFORM}'")
endif()
set(MARKPEEK_TRIPLET ${MARKPEEK_${MARKPEEK_PLATFORM}_triplet})
set(MARKPEEK_PROCESSOR ${MARKPEEK_${MARKPEEK_PLATFORM}_processor})
set(MARKPEEK_DEATHTESTS ${MARKPEEK_${MARKPEEK_PLATFORM}_deathtests})
# The emulator cell is the program, then its arguments, comma-separated.
string(REPLACE "," ";" _emulator "${MARKPEEK_${MARKPEEK_PLATFORM}_emulator}")
list(GET _emulator 0 _program)
if(_program STREQUAL "-" OR _program STREQUAL "none")
  set(MARKPEEK_EMULATOR "")
elseif(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${_program})
  list(TRANSFORM _emulator PREPEND ${CMAKE_CURRENT_LIST_DIR}/ AT 0)
  set(MARKPEEK_EMULATOR ${_emulator})
else()
  # qemu-user runs a dynamically linked program with the target's C library
  # from Debian's cross folder.
  set(MARKPEEK_EMULATOR ${_emulator} -L /usr/${MARKPEEK_TRIPLET})
endif()
