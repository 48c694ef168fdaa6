# SPDX-License-Identifier: MIT
# The Debian package: its control fields, the documents Debian requires in
# usr/share/doc/markpeek, and the checks cpack makes before it builds.
# Included from the top-level CMakeLists.txt after the install rules.
#
# A native package's architecture is left to CPack, which asks
# dpkg --print-architecture on the build host; a cross build's platform
# name is its Debian architecture. A build for Windows makes a zip instead.

set(MARKPEEK_MAINTAINER "markpeek developers <markpeek@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(_markpeek_debian ${PROJECT_SOURCE_DIR}/packaging/debian)

# The changelog's newest entry must be the version being built.
file(STRINGS ${_markpeek_debian}/changelog _markpeek_changelog_head LIMIT_COUNT 1)
if(NOT _markpeek_changelog_head MATCHES "^markpeek \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR
    "packaging/debian/changelog starts with '${_markpeek_changelog_head}', "
    "but the project's version is ${PROJECT_VERSION}: add an entry for it")
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME markpeek)
  set(CPACK_PACKAGE_FILE_NAME markpeek-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

add_custom_command(
  OUTPUT changelog.gz
  COMMAND ${MARKPEEK_GZIP} -9n -c ${_markpeek_debian}/changelog > changelog.gz
  DEPENDS ${_markpeek_debian}/changelog
  COMMENT "Compressing the Debian changelog")
add_custom_target(markpeek_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${_markpeek_debian}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME markpeek)
set(CPACK_PACKAGE_VENDOR "markpeek developers")
set(CPACK_PACKAGE_CONTACT "${MARKPEEK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the cue points of a WAVE file")
# One string per line of the extended description; Debian wants each under
# 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "markpeek reads a WAVE file and prints one line per cue point: its"
  "identifier and its position. It is meant for scripts that split audio"
  "at markers or check sample libraries. Only the headers and the cue"
  "points are read, never the audio, and every failure is one precise"
  "diagnostic line on the standard error with exit status 1.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MARKPEEK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps knows only the host's own libraries; for a cross build
  # the Depends line comes from the C library versions the binary asks for.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MARKPEEK_PLATFORM})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(MARKPEEK_CPACK_BINARY ${PROJECT_BINARY_DIR}/markpeek)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(MARKPEEK_CPACK_BINARY "")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Directories get the same mode whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# Read by cpack itself, once per generator, when the package is made.
set(MARKPEEK_CPACK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project.cmake)

include(CPack)
