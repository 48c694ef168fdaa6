# SPDX-License-Identifier: MIT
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

function(markpeek_changelogs source_dir package_version maintainer release debian_out rpm_out)
  file(STRINGS ${source_dir}/CHANGELOG.md lines)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(debian "")
  set(rpm "")
  set(version "")
  # Closes the Debian entry of the version before, if any.
  set(debian_close "")
  # The unreleased changes' date: SOURCE_DATE_EPOCH's, which string(TIMESTAMP) takes.
  string(TIMESTAMP today "%Y-%m-%d" UTC)
  foreach(line IN LISTS lines)
    string(REPLACE "`" "\"" line "${line}")
    set(heading "")
    if(line STREQUAL "## Unreleased" AND version STREQUAL "")
      set(heading "## ${package_version} (${today})")
      set(distribution UNRELEASED)
    elseif(line MATCHES "^## ")
      set(heading "${line}")
      set(distribution unstable)
    endif()
    if(heading MATCHES "^## ([0-9][0-9.a-z+]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      _markpeek_weekday(${year} ${month} ${day} weekday)
      math(EXPR index "${month} - 1")
      list(GET months ${index} month_name)
      if(NOT rpm STREQUAL "")
        string(APPEND rpm "\n")
      endif()
      string(APPEND debian "${debian_close}markpeek (${version}) ${distribution}; urgency=medium\n\n")
      set(debian_close
        "\n -- ${maintainer}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} ${year} 00:00:00 +0000\n\n")
      string(APPEND rpm "* ${weekday} ${month_name} ${CMAKE_MATCH_4} ${year} ${maintainer} - ${version}-${release}\n")
    elseif(NOT heading STREQUAL "")
      message(FATAL_ERROR "CHANGELOG.md: a heading that is neither '## Unreleased' at the top "
                          "nor '## VERSION (YYYY-MM-DD)': '${line}'")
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
