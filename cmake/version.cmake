# SPDX-License-Identifier: MIT
# The version of what a tree builds, from project()'s version (the newest
# release), the first "## " heading of CHANGELOG.md and the commit:
#   "## VERSION (DATE)"    a released tree: exactly VERSION, of DATE
#   "## Unreleased"        a development tree: VERSION+gitYYYYMMDD.HHHHHHH,
#                          the commit's committer day (UTC) and the first 7
#                          hex digits of its hash, of that commit's time;
#                          it sorts above VERSION, below any later release
#                          and by day, in dpkg's order and in rpm's. With
#                          no commit to be had, VERSION+dev, of the newest
#                          release's date.
# The commit is cmake/commit's, which git archive fills in (export-subst
# in .gitattributes), else, in a checkout, what git says of the work tree
# the source folder is the top of. Nothing else of CHANGELOG.md is read,
# and a file without such a heading gives project()'s version, so that no
# text in it can stop a build; only the making of a package checks it
# (markpeek_version_check) and walks it (markpeek_changelogs). This file
# is the one reader of CHANGELOG.md and of the commit.
#
# Included from CMakeLists.txt, after project(): markpeek_version() sets
#   MARKPEEK_VERSION        the version every artefact carries
#   MARKPEEK_VERSION_TWEAK  0 for a release, 1 for a development tree: the
#                           fourth field of Windows' numeric versions
#   MARKPEEK_DATE           the tree's day (YYYY-MM-DD, UTC), as above, or
#                           empty if CHANGELOG.md names no release
#   MARKPEEK_EPOCH          the tree's time in seconds since 1970: the
#                           commit's, or midnight (UTC) of MARKPEEK_DATE
#   MARKPEEK_VERSION_NOTE   why a development tree is VERSION+dev, else empty
#   MARKPEEK_VERSION_DEPENDS  the files whose change changes all these
# Run as a script, it is packaging/version, whose header lists what it
# prints.

# _markpeek_headings(SOURCE_DIR OUT): CHANGELOG.md's "## " lines, in order.
function(_markpeek_headings source_dir out)
  set(headings "")
  if(EXISTS ${source_dir}/CHANGELOG.md)
    file(STRINGS ${source_dir}/CHANGELOG.md headings REGEX "^## " ENCODING UTF-8)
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

# _markpeek_commit(SOURCE_DIR HASH_OUT TIME_OUT NOTE_OUT DEPENDS_OUT): the
# tree's commit, its full hash and committer time, or both empty and a
# note saying why; DEPENDS_OUT gets the files that change with it.
function(_markpeek_commit source_dir hash_out time_out note_out depends_out)
  set(hash "")
  set(time "")
  set(note "")
  set(depends ${source_dir}/cmake/commit)
  string(REPEAT "[0-9a-f]" 40 hex)
  set(filled "^(${hex}) ([0-9]+)$")
  set(line "")
  if(EXISTS ${source_dir}/cmake/commit)
    file(STRINGS ${source_dir}/cmake/commit line LIMIT_COUNT 1)
  endif()
  set(git "")
  if(NOT line MATCHES "${filled}")
    # A checkout: the file is as committed, and git on PATH knows the
    # commit, if this folder is the top of its work tree (not a copy
    # inside another). A status that is no number: git did not run.
    set(line "")
    execute_process(COMMAND git -C ${source_dir} rev-parse --show-toplevel --absolute-git-dir
                    OUTPUT_VARIABLE where OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git)
    string(REPLACE "\n" ";" where "${where}")
    list(LENGTH where count)
    if(git EQUAL 0 AND count EQUAL 2)
      list(GET where 0 top)
      list(GET where 1 git_dir)
      get_filename_component(top ${top} REALPATH)
      get_filename_component(source ${source_dir} REALPATH)
      if(top STREQUAL source)
        execute_process(COMMAND git -C ${source_dir} log -1 --format=%H\ %ct
                        OUTPUT_VARIABLE line OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        # Every move of HEAD (a commit, a checkout) is a line of its log.
        foreach(file IN ITEMS ${git_dir}/logs/HEAD ${git_dir}/HEAD)
          if(EXISTS ${file})
            list(APPEND depends ${file})
            break()
          endif()
        endforeach()
      endif()
    endif()
  endif()
  if(line MATCHES "${filled}")
    set(hash ${CMAKE_MATCH_1})
    set(time ${CMAKE_MATCH_2})
  elseif(git MATCHES "^[0-9]+$")
    set(note "cmake/commit is not filled in (git archive fills it) and git names no commit of ${source_dir}")
  else()
    set(note "cmake/commit is not filled in (git archive fills it) and there is no git on PATH")
  endif()
  set(${hash_out} "${hash}" PARENT_SCOPE)
  set(${time_out} "${time}" PARENT_SCOPE)
  set(${note_out} "${note}" PARENT_SCOPE)
  set(${depends_out} "${depends}" PARENT_SCOPE)
endfunction()

# _markpeek_utc(SECONDS FORMAT OUT): the time as string(TIMESTAMP) formats
# it in UTC; that reads SOURCE_DATE_EPOCH for its time, so it is set for
# the moment and then put back as it was.
function(_markpeek_utc seconds format out)
  set(given "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
  string(TIMESTAMP text "${format}" UTC)
  if(DEFINED given AND NOT given STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${given}")
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${out} ${text} PARENT_SCOPE)
endfunction()

# _markpeek_midnight(DAY OUT): midnight (UTC) of YYYY-MM-DD, in seconds
# since 1970, counting years from March so that a leap day ends one.
function(_markpeek_midnight day out)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ "${day}")
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  # 719468 days from 0000-03-01 to 1970-01-01.
  math(EXPR days "365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
  math(EXPR seconds "${days} * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# markpeek_version(SOURCE_DIR RELEASE): sets the variables above in the
# caller's scope; RELEASE is project()'s version.
function(markpeek_version source_dir release)
  _markpeek_headings(${source_dir} headings)
  set(version ${release})
  set(tweak 0)
  set(date "")
  set(epoch "")
  set(note "")
  set(depends ${source_dir}/CHANGELOG.md)
  foreach(heading IN LISTS headings)
    _markpeek_release("${heading}" _ date)
    if(date)
      _markpeek_midnight(${date} epoch)
      break()
    endif()
  endforeach()
  list(LENGTH headings count)
  if(count GREATER 0)
    list(GET headings 0 first)
    if(first STREQUAL "## Unreleased")
      set(tweak 1)
      _markpeek_commit(${source_dir} hash time note commit_depends)
      list(APPEND depends ${commit_depends})
      if(hash)
        _markpeek_utc(${time} "%Y%m%d" day)
        _markpeek_utc(${time} "%Y-%m-%d" date)
        string(SUBSTRING ${hash} 0 7 short)
        set(version ${release}+git${day}.${short})
        set(epoch ${time})
      else()
        set(version ${release}+dev)
      endif()
    endif()
  endif()
  set(MARKPEEK_VERSION ${version} PARENT_SCOPE)
  set(MARKPEEK_VERSION_TWEAK ${tweak} PARENT_SCOPE)
  set(MARKPEEK_DATE "${date}" PARENT_SCOPE)
  set(MARKPEEK_EPOCH "${epoch}" PARENT_SCOPE)
  set(MARKPEEK_VERSION_NOTE "${note}" PARENT_SCOPE)
  set(MARKPEEK_VERSION_DEPENDS "${depends}" PARENT_SCOPE)
endfunction()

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

# markpeek_next(SOURCE_DIR RELEASE VERSION_OUT WHY_OUT): the release
# after RELEASE that CONTRIBUTING.md's numbering rule gives the items under
# "## Unreleased", and why: the major for an "- Incompatible:" item (a
# listing or an exit status changed), else the minor for an "- Added:" or
# "- Changed:" one, else the patch for "- Fixed:" items alone. Stops unless
# that is CHANGELOG.md's first heading, holds an item, and every item is
# of these kinds.
function(markpeek_next source_dir release version_out why_out)
  file(STRINGS ${source_dir}/CHANGELOG.md lines REGEX "^(## |- )" ENCODING UTF-8)
  set(kinds "")
  set(inside FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "## Unreleased" AND NOT inside AND kinds STREQUAL "")
      set(inside TRUE)
    elseif(line MATCHES "^## " OR NOT inside)
      break()
    elseif(line MATCHES "^- (Incompatible|Added|Changed|Fixed): ")
      list(APPEND kinds ${CMAKE_MATCH_1})
    else()
      message(FATAL_ERROR "CHANGELOG.md: an Unreleased item of no kind the numbering rule knows "
                          "(Incompatible, Added, Changed, Fixed): '${line}'")
    endif()
  endforeach()
  if(NOT inside)
    message(FATAL_ERROR "CHANGELOG.md does not start with '## Unreleased'")
  elseif(kinds STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: the Unreleased section has no '- ' item")
  endif()
  string(REPLACE "." ";" parts ${release})
  list(GET parts 0 major)
  list(GET parts 1 minor)
  list(GET parts 2 patch)
  list(FIND kinds Incompatible incompatible)
  list(FIND kinds Added added)
  list(FIND kinds Changed changed)
  if(incompatible GREATER -1)
    math(EXPR major "${major} + 1")
    set(${version_out} ${major}.0.0 PARENT_SCOPE)
    set(${why_out} "the next major: an Incompatible item (a listing or an exit status changed)" PARENT_SCOPE)
  elseif(added GREATER -1 OR changed GREATER -1)
    math(EXPR minor "${minor} + 1")
    set(${version_out} ${major}.${minor}.0 PARENT_SCOPE)
    set(${why_out} "the next minor: an Added or Changed item, and no Incompatible one" PARENT_SCOPE)
  else()
    math(EXPR patch "${patch} + 1")
    set(${version_out} ${major}.${minor}.${patch} PARENT_SCOPE)
    set(${why_out} "the next patch: Fixed items alone" PARENT_SCOPE)
  endif()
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
  # CHANGELOG.md is UTF-8; without ENCODING, file(STRINGS) would end a
  # line at its first byte above 127 (the "µ" of µ-law).
  file(STRINGS ${source_dir}/CHANGELOG.md lines ENCODING UTF-8)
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
  # packaging/version's arguments are those after "--".
  set(_markpeek_args "")
  set(_markpeek_after FALSE)
  math(EXPR _markpeek_last "${CMAKE_ARGC} - 1")
  foreach(_markpeek_i RANGE ${_markpeek_last})
    if(_markpeek_after)
      list(APPEND _markpeek_args "${CMAKE_ARGV${_markpeek_i}}")
    elseif(CMAKE_ARGV${_markpeek_i} STREQUAL "--")
      set(_markpeek_after TRUE)
    endif()
  endforeach()
  get_filename_component(_markpeek_source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  file(STRINGS ${_markpeek_source}/CMakeLists.txt _markpeek_project REGEX "^project\\(markpeek VERSION ")
  if(NOT _markpeek_project MATCHES "^project\\(markpeek VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)[ )]")
    message(FATAL_ERROR "version: no project(markpeek VERSION X.Y.Z ...) in CMakeLists.txt")
  endif()
  set(_markpeek_release ${CMAKE_MATCH_1})
  list(LENGTH _markpeek_args _markpeek_count)
  set(_markpeek_print "")
  if(_markpeek_count EQUAL 0)
    markpeek_version(${_markpeek_source} ${_markpeek_release})
    set(_markpeek_print ${MARKPEEK_VERSION})
  elseif(_markpeek_args STREQUAL "--check")
    markpeek_version_check(${_markpeek_source} ${_markpeek_release})
    markpeek_version(${_markpeek_source} ${_markpeek_release})
    set(_markpeek_print "${MARKPEEK_VERSION}: CHANGELOG.md agrees with project()")
  elseif(_markpeek_args STREQUAL "--epoch")
    set(_markpeek_print "$ENV{SOURCE_DATE_EPOCH}")
    if(_markpeek_print STREQUAL "")
      markpeek_version(${_markpeek_source} ${_markpeek_release})
      if(NOT MARKPEEK_EPOCH)
        message(FATAL_ERROR "version: no release headed '## VERSION (YYYY-MM-DD)' in CHANGELOG.md to date the tree by")
      endif()
      set(_markpeek_print ${MARKPEEK_EPOCH})
    endif()
  elseif(_markpeek_args STREQUAL "--releases")
    _markpeek_headings(${_markpeek_source} _markpeek_headings_list)
    foreach(_markpeek_heading IN LISTS _markpeek_headings_list)
      _markpeek_release("${_markpeek_heading}" _markpeek_v _markpeek_d)
      if(_markpeek_v)
        string(APPEND _markpeek_print "${_markpeek_v} ${_markpeek_d}\n")
      endif()
    endforeach()
    string(REGEX REPLACE "\n$" "" _markpeek_print "${_markpeek_print}")
  elseif(_markpeek_args STREQUAL "--next")
    markpeek_next(${_markpeek_source} ${_markpeek_release} _markpeek_v _markpeek_why)
    set(_markpeek_print "${_markpeek_v} ${_markpeek_why}")
  elseif(_markpeek_count EQUAL 3 AND _markpeek_args MATCHES "^--release-as;([^;]+);([^;]+)$")
    markpeek_release_as(${_markpeek_source} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    set(_markpeek_print "CHANGELOG.md: '## Unreleased' is now '## ${CMAKE_MATCH_1} (${CMAKE_MATCH_2})'")
  else()
    message(FATAL_ERROR "usage: packaging/version [--check | --epoch | --releases | --next | "
                        "--release-as VERSION DATE], not '${_markpeek_args}'")
  endif()
  # message() writes to the standard error; the scripts read the output.
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_markpeek_print}")
endif()
