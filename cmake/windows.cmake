# SPDX-License-Identifier: MIT
# What the Windows zip adds to a Windows build: a README.txt for Notepad
# users beside the tool, and an .exe whose bytes do not change from one
# build to the next (the linker would stamp the PE header with the time of
# the link). Included from cmake/packaging.cmake in a Windows build.

target_link_options(markpeek PRIVATE LINKER:--no-insert-timestamp)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
