# SPDX-License-Identifier: MIT
# Run by cpack (CPACK_POST_BUILD_SCRIPTS, set in packaging.cmake) once the
# package is made: writes the names of the files it made, one a line, to
# cpack-<generator>.txt in the build folder, where packaging/artefact
# reads them. cpack puts the files themselves in that folder.
set(_names "")
foreach(_file IN LISTS CPACK_PACKAGE_FILES)
  cmake_path(GET _file FILENAME _name)
  string(APPEND _names "${_name}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/cpack-${CPACK_GENERATOR}.txt" "${_names}")
