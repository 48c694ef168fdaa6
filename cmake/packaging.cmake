# SPDX-License-Identifier: MIT
# Our own packages, made by cpack from the presets' builds: the Debian
# package with its control fields and the documents Debian requires in
# usr/share/doc/markpeek (the changelog made from CHANGELOG.md), which only
# the .deb holds (cmake/cpack_stage.cmake adds them), and the checks cpack
# makes before it builds; the RPM package; the Windows zip. None of this
# changes what cmake --install puts in place. Included from the top-level
# CMakeLists.txt after the install rules.
#
# A native package's architecture is left to CPack, which asks
# dpkg --print-architecture on the build host; a cross build's platform
# name is its Debian architecture. A build for Windows makes a zip instead.

set(MARKPEEK_MAINTAINER "markpeek developers <markpeek@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(_markpeek_debian ${PROJECT_SOURCE_DIR}/packaging/debian)

# Every package is of MARKPEEK_VERSION (cmake/version.cmake). Their
# changelogs are made from CHANGELOG.md by cpack, when a package is made
# (cpack_project.cmake.in), so that the configure step of a build that
# makes none never reads it.
set(CPACK_PACKAGE_VERSION ${MARKPEEK_VERSION})
set(CPACK_RPM_PACKAGE_RELEASE 1)

# Read by cpack itself, once per generator, when the package is made. A
# cross build's libraries are where dpkg-shlibdeps finds them for the
# .deb's Depends: a 64-bit MIPS loader is in lib64.
set(MARKPEEK_CPACK_LIBDIRS "")
if(CMAKE_CROSSCOMPILING)
  foreach(_dir IN ITEMS lib lib64)
    if(IS_DIRECTORY /usr/${MARKPEEK_TRIPLET}/${_dir})
      list(APPEND MARKPEEK_CPACK_LIBDIRS -l/usr/${MARKPEEK_TRIPLET}/${_dir})
    endif()
  endforeach()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project.cmake)
set(CPACK_MARKPEEK_SOURCE_DIR ${PROJECT_SOURCE_DIR})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME markpeek)
  set(CPACK_PACKAGE_FILE_NAME markpeek-${MARKPEEK_VERSION}-windows-amd64)
  # The files sit at the top of the zip: Windows' "Extract All" already
  # makes a folder for them, and the README's PATH step names that folder.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  # A README.txt for Notepad users beside the tool, and an .exe whose
  # bytes do not change from one build to the next: the linker would stamp
  # the PE header with the time of the link; without that stamp the header
  # says 0, until the strip of cpack's install writes SOURCE_DATE_EPOCH
  # there (cpack_project.cmake sets it to the release's date in
  # CHANGELOG.md).
  target_link_options(markpeek PRIVATE LINKER:--no-insert-timestamp)
  # It names the zip, so the build puts the zip's name into it.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_BINARY_DIR}/windows/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/windows/README.txt DESTINATION .)
  include(CPack)
  return()
endif()

# What the staging script adds to the .deb alone; cpack_project.cmake.in
# makes changelog.gz.
set(CPACK_MARKPEEK_DEBIAN_DOCS ${_markpeek_debian}/copyright ${PROJECT_BINARY_DIR}/changelog.gz)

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
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MARKPEEK_PLATFORM})
endif()
# Depends comes from the libraries the tool needs (cpack_project.cmake.in).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Directories get the same mode whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# The RPM package, for Fedora, openSUSE and the like: the same files as
# the Debian package, except that the licence goes where RPM distributions
# keep licences and the README stands in for Debian's documents (the
# staging script cmake/cpack_stage.cmake puts them there). rpmlint checks
# it with packaging/rpm/rpmlint.toml.
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Multimedia")
# RPM wants the summary to start with a capital, Debian with a small letter.
set(CPACK_RPM_PACKAGE_SUMMARY "List the cue points of a WAVE file")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/changelog/rpm)
if(CMAKE_CROSSCOMPILING)
  # CPack would name the build host's processor. RPM names the target's
  # as its triplet's first part does (aarch64, not Debian's arm64), but
  # for the processors its rpmrc (arch_canon) calls otherwise: Debian's
  # PowerPCs and its two ARM ABIs.
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  if(MARKPEEK_TRIPLET MATCHES "^powerpc(64)?(le)?-")
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ppc${CMAKE_MATCH_1}${CMAKE_MATCH_2})
  elseif(MARKPEEK_TRIPLET MATCHES "^arm-.*-gnueabihf$")
    set(CPACK_RPM_PACKAGE_ARCHITECTURE armv7hl)
  elseif(MARKPEEK_TRIPLET MATCHES "^arm-.*-gnueabi$")
    set(CPACK_RPM_PACKAGE_ARCHITECTURE armv5tel)
  endif()
endif()
# The system owns these folders; the package owns only its own files.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/doc /usr/share/licenses)
set(CPACK_RPM_USER_FILELIST
    "%doc /usr/share/doc/markpeek/README.md"
    "%license /usr/share/licenses/markpeek/LICENSE")
# Reproducible: the build time and every file date is SOURCE_DATE_EPOCH
# (set by cpack_project.cmake), the host name is fixed, and there are no
# /usr/lib/.build-id links, whose targets would name the build folder.
# rpmbuild's database is in the build folder, not in the home.
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
  "%define packager ${MARKPEEK_MAINTAINER}"
  "%define use_source_date_epoch_as_buildtime 1"
  "%define clamp_mtime_to_source_date_epoch 1"
  "%define _buildhost reproducible"
  "%define _build_id_links none"
  "%define _dbpath ${PROJECT_BINARY_DIR}/rpmdb")

include(CPack)
