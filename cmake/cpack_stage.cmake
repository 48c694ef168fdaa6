# SPDX-License-Identifier: MIT
# Run by cpack (CPACK_PRE_BUILD_SCRIPTS, set in cpack_project.cmake) on the
# staged files, after the install and before the package is made. For the
# RPM package it swaps the Debian documents for the README and the licence
# where RPM distributions keep them; for the Windows zip it gives every
# staged file and folder the date SOURCE_DATE_EPOCH, which the zip's
# entries record. The Debian package needs nothing here.

if(CPACK_GENERATOR STREQUAL "RPM")
  set(_root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT EXISTS "${_root}/share/doc/markpeek/copyright")
    message(FATAL_ERROR "markpeek: nothing staged in ${_root}")
  endif()
  file(REMOVE "${_root}/share/doc/markpeek/copyright"
              "${_root}/share/doc/markpeek/changelog.gz")
  file(COPY_FILE "${CPACK_MARKPEEK_SOURCE_DIR}/README.md"
       "${_root}/share/doc/markpeek/README.md")
  file(MAKE_DIRECTORY "${_root}/share/licenses/markpeek")
  file(COPY_FILE "${CPACK_MARKPEEK_SOURCE_DIR}/LICENSE"
       "${_root}/share/licenses/markpeek/LICENSE")
  # The package records these modes; a copy would take the checkout's,
  # which follow the umask of whoever made it.
  file(CHMOD "${_root}/share/doc/markpeek/README.md" "${_root}/share/licenses/markpeek/LICENSE"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD "${_root}/share/licenses" "${_root}/share/licenses/markpeek"
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "markpeek: the zip's dates need SOURCE_DATE_EPOCH")
  endif()
  # touch takes the date as [[CC]YY]MMDDhhmm[.ss] in the local time zone,
  # so the time zone is fixed to UTC for it.
  string(TIMESTAMP _stamp "%Y%m%d%H%M.%S" UTC)
  file(GLOB_RECURSE _entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  set(ENV{TZ} UTC)
  execute_process(COMMAND touch -h -t "${_stamp}" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${_entries}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
