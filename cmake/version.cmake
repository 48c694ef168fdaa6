# SPDX-License-Identifier: MIT
# The version of what a tree builds, from project()'s version (the newest
# release) and the first "## " heading of CHANGELOG.md:
#   "## Unreleased"        a development tree: VERSION+dev, which sorts
#                          above VERSION and below any later release, in
#                          dpkg's order and in rpm's
#   "## VERSION (DATE)"    a released tree: exactly VERSION
# Nothing else of CHANGELOG.md is read, and a file without such a heading
# gives project()'s version, so that no text in it can stop a build; only
# the making of a package checks it (markpeek_version_check) and walks it
# (markpeek_changelogs). This file is the one reader of CHANGELOG.md.
#
# Included from CMakeLists.txt, after project(): markpeek_version() sets
#   MARKPEEK_VERSION        the version every artefact carries
#   MARKPEEK_VERSION_TWEAK  0 for a release, 1 for a development tree: the
#                           fourth field of Windows' numeric versions
#   MARKPEEK_DATE           the date of the newest release (YYYY-MM-DD), or
#                           empty if CHANGELOG.md names none
#
# Run as a script, for the scripts that need the version without a build:
#   cmake -P cmake/version.cmake                  prints MARKPEEK_VERSION
#   cmake -DPRINT=release -P cmake/version.cmake  prints project()'s version
#   cmake -DPRINT=check -P cmake/version.cmake    markpeek_version_check()
#   cmake -DPRINT=date -P cmake/version.cmake     prints MARKPEEK_DATE
#   cmake -DPRINT=unreleased -P cmake/version.cmake
#                      prints the number of items under "## Unreleased",
#                      which must be the first heading
#   cmake -DPRINT=release-as "-DAS=VERSION DATE" -P cmake/version.cmake
#                      renames "## Unreleased" to "## VERSION (DATE)"
# (packaging/version wraps these.)

set(MARKPEEK_DEV_SUFFIX "+dev")

# _markpeek_headings(SOURCE_DIR OUT): CHANGELOG.md's "## " lines, in order.
function(_markpeek_headings source_dir out)
  set(headings "")
  if(EXISTS ${source_dir}/CHANGELOG.md)
    file(STRINGS ${source_dir}/CHANGELOG.md headings REGEX "^## ")
  endif()
  set(${out} "${headings}" PARENT_SCOPE)
endfunction()

# _markpeek_release(HEADING VERSION_OUT DATE_OUT): a release's heading
# split, or both empty for any other line.
function(_markpeek_release heading version_out date_out)
  set(version "")
  set(date "")
  if(heading MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(version ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2})
  endif()
  set(${version_out} "${version}" PARENT_SCOPE)
  set(${date_out} "${date}" PARENT_SCOPE)
endfunction()

# markpeek_version(SOURCE_DIR RELEASE): sets the variables above in the
# caller's scope; RELEASE is project()'s version.
macro(markpeek_version source_dir release)
  _markpeek_headings(${source_dir} _markpeek_headings_list)
  set(MARKPEEK_VERSION ${release})
  set(MARKPEEK_VERSION_TWEAK 0)
  set(MARKPEEK_DATE "")
  list(LENGTH _markpeek_headings_list _markpeek_count)
  if(_markpeek_count GREATER 0)
    list(GET _markpeek_headings_list 0 _markpeek_first)
    if(_markpeek_first STREQUAL "## Unreleased")
      set(MARKPEEK_VERSION ${release}${MARKPEEK_DEV_SUFFIX})
      set(MARKPEEK_VERSION_TWEAK 1)
    endif()
    foreach(_markpeek_heading IN LISTS _markpeek_headings_list)
      _markpeek_release("${_markpeek_heading}" _markpeek_v MARKPEEK_DATE)
      if(MARKPEEK_DATE)
        break()
      endif()
    endforeach()
  endif()
endmacro()

# markpeek_version_check(SOURCE_DIR RELEASE): stops with a message unless
# CHANGELOG.md agrees with project()'s version RELEASE: its first heading
# is "## RELEASE (DATE)", or "## Unreleased" followed by that one, and
# every release heading is well formed, with versions and dates falling
# from each to the next.
function(markpeek_version_check source_dir release)
  _markpeek_headings(${source_dir} headings)
  set(where "CHANGELOG.md")
  list(LENGTH headings count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${where} has no '## ' heading; the newest must be '## ${release} (YYYY-MM-DD)'")
  endif()
  list(GET headings 0 first)
  if(first STREQUAL "## Unreleased")
    list(REMOVE_AT headings 0)
    list(LENGTH headings count)
    if(count EQUAL 0)
      message(FATAL_ERROR "${where}: no release below '## Unreleased'; project()'s version is ${release}")
    endif()
  endif()
  set(later_version "")
  set(later_date "")
  foreach(heading IN LISTS headings)
    _markpeek_release("${heading}" version date)
    if(NOT version)
      message(FATAL_ERROR "${where}: '${heading}' is neither '## Unreleased' at the top "
                          "nor '## VERSION (YYYY-MM-DD)'")
    endif()
    if(later_version STREQUAL "")
      if(NOT version STREQUAL release)
        message(FATAL_ERROR "${where}'s newest release is ${version}, but project() in "
                            "CMakeLists.txt says ${release}")
      endif()
    elseif(NOT version VERSION_LESS later_version OR date STRGREATER later_date)
      message(FATAL_ERROR "${where}: ${version} (${date}) is not older than ${later_version} "
                          "(${later_date}) above it")
    endif()
    set(later_version ${version})
    set(later_date ${date})
  endforeach()
endfunction()

# markpeek_unreleased(SOURCE_DIR OUT): the number of "- " items under
# "## Unreleased"; stops unless that is CHANGELOG.md's first heading.
function(markpeek_unreleased source_dir out)
  file(STRINGS ${source_dir}/CHANGELOG.md lines REGEX "^(## |- )")
  set(count "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "## Unreleased" AND count STREQUAL "")
      set(count 0)
    elseif(line MATCHES "^## ")
      break()
    elseif(NOT count STREQUAL "")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md does not start with '## Unreleased'")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# markpeek_release_as(SOURCE_DIR VERSION DATE): the first "## Unreleased"
# line of CHANGELOG.md becomes "## VERSION (DATE)".
function(markpeek_release_as source_dir version date)
  file(READ ${source_dir}/CHANGELOG.md text)
  # A line's start is a newline before it, the first line's too.
  string(FIND "\n${text}" "\n## Unreleased\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "CHANGELOG.md has no '## Unreleased' heading")
  endif()
  string(SUBSTRING "${text}" 0 ${at} before)
  math(EXPR at "${at} + 14")
  string(SUBSTRING "${text}" ${at} -1 after)
  file(WRITE ${source_dir}/CHANGELOG.md "${before}## ${version} (${date})\n${after}")
endfunction()

# The packages' changelogs, made from CHANGELOG.md by cpack when a package
# is made (cpack_project.cmake.in), never by the configure step: the
# Debian changelog (compressed into the .deb's
# usr/share/doc/markpeek/changelog.gz) and the RPM's %changelog section.
#
# CHANGELOG.md holds one section per release, newest first, headed
# "## VERSION (YYYY-MM-DD)", with one "- " item per change and its further
# lines indented by two blanks; above them, a section "## Unreleased" of
# the same form holds the changes since, which give an entry of the
# development version dated by SOURCE_DATE_EPOCH (the Debian one for the
# distribution UNRELEASED). Backquotes become double quotes, as neither
# changelog is Markdown. Any other line stops the package, naming it.
#
# markpeek_changelogs(SOURCE_DIR VERSION MAINTAINER RELEASE DEBIAN_OUT RPM_OUT):
# VERSION is the package's (MARKPEEK_VERSION), MAINTAINER signs every
# entry, RELEASE is the RPM release of each version.

# _markpeek_day(DAY DEBIAN_OUT RPM_OUT): the day YYYY-MM-DD as Debian's
# changelog dates an entry ("Fri, 25 Dec 2026 00:00:00 +0000") and as
# RPM's %changelog does ("Fri Dec 25 2026"), in GNU date's words.
function(_markpeek_day day debian_out rpm_out)
  execute_process(COMMAND env LC_ALL=C date -u -d "${day}" "+%a, %d %b %Y 00:00:00 +0000/%a %b %d %Y"
                  OUTPUT_VARIABLE both OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT both MATCHES "^([^/]+)/([^/]+)$")
    message(FATAL_ERROR "CHANGELOG.md: GNU date cannot read the day ${day}")
  endif()
  set(${debian_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${rpm_out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

function(markpeek_changelogs source_dir package_version maintainer release debian_out rpm_out)
  file(STRINGS ${source_dir}/CHANGELOG.md lines)
  set(debian "")
  set(rpm "")
  set(version "")
  # Closes the Debian entry of the version before, if any.
  set(debian_close "")
  # The unreleased changes' date: SOURCE_DATE_EPOCH's, which string(TIMESTAMP) takes.
  string(TIMESTAMP today "%Y-%m-%d" UTC)
  foreach(line IN LISTS lines)
    string(REPLACE "`" "\"" line "${line}")
    set(heading_version "")
    if(line STREQUAL "## Unreleased" AND version STREQUAL "")
      set(heading_version ${package_version})
      set(date ${today})
      set(distribution UNRELEASED)
    elseif(line MATCHES "^## ")
      _markpeek_release("${line}" heading_version date)
      set(distribution unstable)
      if(NOT heading_version)
        message(FATAL_ERROR "CHANGELOG.md: a heading that is neither '## Unreleased' at the top "
                            "nor '## VERSION (YYYY-MM-DD)': '${line}'")
      endif()
    endif()
    if(heading_version)
      set(version ${heading_version})
      _markpeek_day(${date} debian_day rpm_day)
      if(NOT rpm STREQUAL "")
        string(APPEND rpm "\n")
      endif()
      string(APPEND debian "${debian_close}markpeek (${version}) ${distribution}; urgency=medium\n\n")
      set(debian_close "\n -- ${maintainer}  ${debian_day}\n\n")
      string(APPEND rpm "* ${rpm_day} ${maintainer} - ${version}-${release}\n")
    elseif(version STREQUAL "")
      # The file's own heading and introduction.
    elseif(line MATCHES "^- (.*)$")
      string(APPEND debian "  * ${CMAKE_MATCH_1}\n")
      string(APPEND rpm "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.*)$")
      string(APPEND debian "    ${CMAKE_MATCH_1}\n")
      string(APPEND rpm "  ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "CHANGELOG.md: under ${version}, a line that is neither "
                          "an item nor its continuation: '${line}'")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" debian_close "${debian_close}")
  file(WRITE ${debian_out} "${debian}${debian_close}")
  file(WRITE ${rpm_out} "${rpm}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(_markpeek_source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  file(STRINGS ${_markpeek_source}/CMakeLists.txt _markpeek_project REGEX "^project\\(markpeek VERSION ")
  if(NOT _markpeek_project MATCHES "^project\\(markpeek VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)[ )]")
    message(FATAL_ERROR "version: no project(markpeek VERSION X.Y.Z ...) in CMakeLists.txt")
  endif()
  set(_markpeek_release ${CMAKE_MATCH_1})
  if(NOT DEFINED PRINT OR PRINT STREQUAL "")
    markpeek_version(${_markpeek_source} ${_markpeek_release})
    set(_markpeek_print ${MARKPEEK_VERSION})
  elseif(PRINT STREQUAL "release")
    set(_markpeek_print ${_markpeek_release})
  elseif(PRINT STREQUAL "check")
    markpeek_version_check(${_markpeek_source} ${_markpeek_release})
    markpeek_version(${_markpeek_source} ${_markpeek_release})
    set(_markpeek_print "${MARKPEEK_VERSION}: CHANGELOG.md agrees with project()")
  elseif(PRINT STREQUAL "date")
    markpeek_version(${_markpeek_source} ${_markpeek_release})
    if(NOT MARKPEEK_DATE)
      message(FATAL_ERROR "version: no release headed '## VERSION (YYYY-MM-DD)' in CHANGELOG.md")
    endif()
    set(_markpeek_print ${MARKPEEK_DATE})
  elseif(PRINT STREQUAL "unreleased")
    markpeek_unreleased(${_markpeek_source} _markpeek_print)
  elseif(PRINT STREQUAL "release-as" AND AS MATCHES "^([^ ]+) ([^ ]+)$")
    markpeek_release_as(${_markpeek_source} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    set(_markpeek_print "CHANGELOG.md: '## Unreleased' is now '## ${CMAKE_MATCH_1} (${CMAKE_MATCH_2})'")
  else()
    message(FATAL_ERROR "version: PRINT is empty, release, check, date, unreleased or release-as "
                        "(with AS=\"VERSION DATE\"), not '${PRINT}'")
  endif()
  # message() writes to the standard error; the scripts read the output.
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_markpeek_print}")
endif()
