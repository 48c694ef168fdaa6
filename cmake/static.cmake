# SPDX-License-Identifier: MIT
# The fully static Linux build and its tarball. With MARKPEEK_FULLY_STATIC,
# markpeek and every test program link with -static, so the whole suite
# runs against the form that ships, and the tool needs no file of the
# system it runs on: not even the C library or the dynamic loader. Such a
# build packs as a tarball for any Linux. Included from the top-level
# CMakeLists.txt after the flag targets and before any other target.

# MARKPEEK_FULLY_STATIC is an option of the top-level CMakeLists.txt,
# which also leaves such a build's code position-dependent.
if(NOT MARKPEEK_FULLY_STATIC)
  return()
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "MARKPEEK_FULLY_STATIC is for Linux builds only")
endif()
if(MARKPEEK_SANITIZE)
  message(FATAL_ERROR "The sanitizers' runtimes cannot link with -static")
endif()

# The programs are plain static executables, not static PIEs, which is
# what "file" reports as statically linked.
target_link_options(markpeek_flags INTERFACE -static)

# The tarball for any Linux, named by the platform's name, its Debian
# architecture, as the packages are: cpack's TGZ generator makes it in the
# build folder ("cpack --preset static-NAME", the package step of the
# static-NAME workflow) from what "cmake --install" puts in place, once the
# build's tests have passed (cmake/tested.cmake); cmake/cpack_stage.cmake
# puts the README, changelog and licence at its top. The static presets
# name the platform and its triplet (MARKPEEK_PLATFORM, MARKPEEK_TRIPLET);
# with the host's compiler on a host of another CPU, that name would be
# wrong.
if(NOT MARKPEEK_PLATFORM OR NOT MARKPEEK_TRIPLET)
  message(FATAL_ERROR "A static build names its platform and triplet: use a static-* preset")
endif()
if(NOT CMAKE_CROSSCOMPILING AND NOT CMAKE_LIBRARY_ARCHITECTURE STREQUAL MARKPEEK_TRIPLET)
  message(FATAL_ERROR "The tarball would be named ${MARKPEEK_PLATFORM} (${MARKPEEK_TRIPLET}), "
                      "but this compiler builds for ${CMAKE_LIBRARY_ARCHITECTURE}")
endif()
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME markpeek-${MARKPEEK_VERSION}-linux-${MARKPEEK_PLATFORM})
