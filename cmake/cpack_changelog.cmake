# SPDX-License-Identifier: MIT
# The packages' changelogs, made from CHANGELOG.md when the build is
# configured: the Debian changelog (later compressed into the .deb's
# usr/share/doc/markpeek/changelog.gz) and the RPM's %changelog section.
# Included from cmake/packaging.cmake.
#
# CHANGELOG.md holds one section per release, newest first, headed
# "## VERSION (YYYY-MM-DD)", with one "- " item per change and its further
# lines indented by two blanks. Backquotes become double quotes, as
# neither changelog is Markdown.
#
# markpeek_changelogs(MAINTAINER RELEASE DEBIAN_OUT RPM_OUT NEWEST_OUT):
# MAINTAINER signs every entry, RELEASE is the RPM release of each
# version; NEWEST_OUT receives the newest entry's version, which our
# packages check against PROJECT_VERSION when they are made
# (cpack_project.cmake.in), so that a build with a patched version still
# configures.

# _markpeek_weekday(YEAR MONTH DAY OUT): the English short name of the
# day of the week (Sakamoto's method, Gregorian calendar).
function(_markpeek_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(markpeek_changelogs maintainer release debian_out rpm_out newest_out)
  set(source ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(STRINGS ${source} lines)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(debian "")
  set(rpm "")
  set(version "")
  set(newest "")
  # Closes the Debian entry of the version before, if any.
  set(debian_close "")
  foreach(line IN LISTS lines)
    string(REPLACE "`" "\"" line "${line}")
    if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      _markpeek_weekday(${year} ${month} ${day} weekday)
      math(EXPR index "${month} - 1")
      list(GET months ${index} month_name)
      if(newest STREQUAL "")
        set(newest ${version})
      else()
        string(APPEND rpm "\n")
      endif()
      string(APPEND debian "${debian_close}markpeek (${version}) unstable; urgency=medium\n\n")
      set(debian_close
        "\n -- ${maintainer}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} ${year} 00:00:00 +0000\n\n")
      string(APPEND rpm "* ${weekday} ${month_name} ${CMAKE_MATCH_4} ${year} ${maintainer} - ${version}-${release}\n")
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
  set(${newest_out} "${newest}" PARENT_SCOPE)
  string(REGEX REPLACE "\n\n$" "\n" debian_close "${debian_close}")
  # Rewritten only when they change (configure_file leaves an output alone
  # that would not change), so that the build does not redo what depends
  # on them.
  file(WRITE ${debian_out}.new "${debian}${debian_close}")
  configure_file(${debian_out}.new ${debian_out} COPYONLY)
  file(WRITE ${rpm_out}.new "${rpm}")
  configure_file(${rpm_out}.new ${rpm_out} COPYONLY)
endfunction()
