# SPDX-License-Identifier: MIT
# The fully static Linux build and its tarball. With MARKPEEK_FULLY_STATIC,
# markpeek and every test program link with -static, so the whole suite
# runs against the form that ships, and the tool needs no file of the
# system it runs on: not even the C library or the dynamic loader. Such a
# build packs as a tarball for any Linux. Included from the top-level
# CMakeLists.txt after the flag targets and before any other target.

option(MARKPEEK_FULLY_STATIC
       "Link markpeek and the test programs with -static (Linux only)" OFF)

if(NOT MARKPEEK_FULLY_STATIC)
  return()
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "MARKPEEK_FULLY_STATIC is for Linux builds only")
endif()
if(MARKPEEK_SANITIZE)
  message(FATAL_ERROR "The sanitizers' runtimes cannot link with -static")
endif()

# The programs are plain static executables, not static PIEs: CMake's
# -pie beside -static would ask for both at once, and a plain static
# executable is what "file" reports as statically linked.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
target_link_options(markpeek_flags INTERFACE -static)

# The tarball for any Linux, named by the Debian architecture as the
# packages are: "cmake --build <dir> --target tarball" makes it with
# packaging/tarball, from what "cmake --install" puts in place.
set(MARKPEEK_LINUX_ARCH "${MARKPEEK_PLATFORM}")
if(NOT MARKPEEK_LINUX_ARCH)
  execute_process(COMMAND dpkg --print-architecture
                  OUTPUT_VARIABLE MARKPEEK_LINUX_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
add_custom_target(tarball
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/tarball ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
          markpeek-${PROJECT_VERSION}-linux-${MARKPEEK_LINUX_ARCH}
  COMMENT "Packing the static build"
  VERBATIM)
# Made later in the top-level CMakeLists.txt: what the install puts in place.
add_dependencies(tarball markpeek markpeek_man markpeek_changelog)
