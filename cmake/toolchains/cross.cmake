# SPDX-License-Identifier: MIT
# The toolchain file of every platform but the host. The platform's
# presets (CMakePresets.json, from its row of cmake/platforms.txt) set
#   MARKPEEK_PLATFORM  its name
#   MARKPEEK_TRIPLET   its compilers' target
#   MARKPEEK_EMULATOR  what runs its programs here and its arguments (a
#                      list), empty where nothing here runs them
# and the triplet's system picks the compilers.
if(NOT MARKPEEK_PLATFORM OR NOT MARKPEEK_TRIPLET)
  message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE} needs MARKPEEK_PLATFORM and MARKPEEK_TRIPLET: "
                      "use a platform's preset (cmake --list-presets)")
endif()
# CMake reads the toolchain file again for each check it compiles, in a
# project of its own that sees only the variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARKPEEK_PLATFORM MARKPEEK_TRIPLET MARKPEEK_EMULATOR)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${MARKPEEK_TRIPLET}")

# The emulator is kept in the build's cache, where the scripts that run
# a build's programs (.ci/same-output, packaging/check) read it.
set(_markpeek_emulator "")
if(MARKPEEK_EMULATOR)
  set(_markpeek_emulator ${MARKPEEK_EMULATOR})
  list(GET MARKPEEK_EMULATOR 0 _markpeek_program)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../${_markpeek_program})
    list(TRANSFORM _markpeek_emulator PREPEND ${CMAKE_CURRENT_LIST_DIR}/../ AT 0)
  elseif(_markpeek_program MATCHES "^qemu-")
    # qemu-user runs a dynamically linked program with the target's C
    # library from Debian's cross folder.
    list(APPEND _markpeek_emulator -L /usr/${MARKPEEK_TRIPLET})
  endif()
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${_markpeek_emulator}" CACHE STRING
    "What runs this build's programs here, from its platform's row" FORCE)

# A cross build takes libraries, headers and packages from the target's
# folders alone (for Debian's compilers, /usr/<triplet>), and programs
# from the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(MARKPEEK_TRIPLET MATCHES "-linux-")
  # Debian's cross compilers (Debian: g++-<triplet>).
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_C_COMPILER ${MARKPEEK_TRIPLET}-gcc)
  set(CMAKE_CXX_COMPILER ${MARKPEEK_TRIPLET}-g++)
  set(CMAKE_FIND_ROOT_PATH /usr/${MARKPEEK_TRIPLET})
elseif(MARKPEEK_TRIPLET MATCHES "-mingw32$")
  # Debian's mingw-w64, its posix thread model, which GoogleTest needs.
  set(CMAKE_SYSTEM_NAME Windows)
  set(CMAKE_C_COMPILER ${MARKPEEK_TRIPLET}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${MARKPEEK_TRIPLET}-g++-posix)
  set(CMAKE_RC_COMPILER ${MARKPEEK_TRIPLET}-windres)
  set(CMAKE_FIND_ROOT_PATH /usr/${MARKPEEK_TRIPLET})
elseif(MARKPEEK_TRIPLET MATCHES "-macos$")
  include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
else()
  message(FATAL_ERROR "No compilers for the triplet ${MARKPEEK_TRIPLET}")
endif()
