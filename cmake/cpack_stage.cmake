# SPDX-License-Identifier: MIT
# Run by cpack (CPACK_PRE_BUILD_SCRIPTS, set in cpack_project.cmake) on the
# staged files, after the install and before the package is made, for what
# our own packages hold beyond what cmake --install puts in place. The
# Debian package takes Debian's documents (its copyright file and
# the changelog made from CHANGELOG.md) in place of the README and
# CHANGELOG.md; the RPM package keeps the README and adds the licence where
# RPM distributions keep licences, its %changelog standing in for
# CHANGELOG.md; the static tarball carries the README, CHANGELOG.md and
# the licence at its top, beside bin and share. For the RPM, the tarball
# and the Windows zip it gives every staged file and folder the date
# SOURCE_DATE_EPOCH.

if(CPACK_GENERATOR MATCHES "^(DEB|RPM|TGZ)$")
  set(_root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  set(_doc "${_root}/share/doc/markpeek")
  if(NOT EXISTS "${_doc}/README.md")
    message(FATAL_ERROR "markpeek: nothing staged in ${_root}")
  endif()
endif()
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
  file(REMOVE "${_doc}/CHANGELOG.md")
endif()

# Files copied here take the checkout's modes, which follow the umask of
# whoever made it; the package records these.
set(_file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(_dir_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
              WORLD_READ WORLD_EXECUTE)

if(CPACK_GENERATOR STREQUAL "DEB")
  file(REMOVE "${_doc}/README.md")
  file(COPY ${CPACK_MARKPEEK_DEBIAN_DOCS} DESTINATION "${_doc}" FILE_PERMISSIONS ${_file_mode})
elseif(CPACK_GENERATOR STREQUAL "RPM")
  file(MAKE_DIRECTORY "${_root}/share/licenses/markpeek")
  file(COPY "${CPACK_MARKPEEK_SOURCE_DIR}/LICENSE" DESTINATION "${_root}/share/licenses/markpeek"
       FILE_PERMISSIONS ${_file_mode})
  file(CHMOD "${_root}/share/licenses" "${_root}/share/licenses/markpeek" PERMISSIONS ${_dir_mode})
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  file(RENAME "${_doc}/README.md" "${_root}/README.md")
  file(RENAME "${_doc}/CHANGELOG.md" "${_root}/CHANGELOG.md")
  file(COPY "${CPACK_MARKPEEK_SOURCE_DIR}/LICENSE" DESTINATION "${_root}" FILE_PERMISSIONS ${_file_mode})
endif()

# The zip and the tarball record every entry's date, the RPM every file's
# (rpmbuild lowers only the dates newer than SOURCE_DATE_EPOCH, so a file
# built before the commit would keep its own): all are SOURCE_DATE_EPOCH.
if(CPACK_GENERATOR MATCHES "^(RPM|TGZ|ZIP)$")
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "markpeek: the package's dates need SOURCE_DATE_EPOCH")
  endif()
  # touch takes the date as [[CC]YY]MMDDhhmm[.ss] in the local time zone,
  # so the time zone is fixed to UTC for it.
  string(TIMESTAMP _stamp "%Y%m%d%H%M.%S" UTC)
  file(GLOB_RECURSE _entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  set(ENV{TZ} UTC)
  execute_process(COMMAND touch -h -t "${_stamp}" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${_entries}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
