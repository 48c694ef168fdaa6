# SPDX-License-Identifier: MIT
# What the Windows zip adds to a Windows build: a README.txt for Notepad
# users beside the tool, and an .exe whose bytes do not change from one
# build to the next. The linker would stamp the PE header with the time of
# the link; without that stamp the header says 0, until the strip of
# cpack's install writes SOURCE_DATE_EPOCH there (cpack_project.cmake sets
# it to the release's date in CHANGELOG.md). Included from cmake/packaging.cmake in a
# Windows build.

target_link_options(markpeek PRIVATE LINKER:--no-insert-timestamp)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
