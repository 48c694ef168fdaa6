# SPDX-License-Identifier: MIT
# The one reader of the platform table, cmake/platforms.txt. Its columns
# are found by the names of the table's header line ("# name ..."), never
# by position, so a column added or moved changes nothing that is read.
#
# Included by CMake code, it defines markpeek_read_platforms(), which sets
# in the caller's scope
#   MARKPEEK_COLUMNS           the header's column names, in order
#   MARKPEEK_PLATFORMS         every row's name, in order
#   MARKPEEK_<name>_<column>   each cell
#   MARKPEEK_<name>_PACKAGES   the row's package presets, and for each
#   MARKPEEK_<name>_<package>_FORMAT and MARKPEEK_<name>_<package>_CONFIGURE:
#                              its format, and the configure preset whose
#                              build it packs (build/<that preset>/)
#
# Run as a script, it prints the table for the shell scripts:
#   cmake -P cmake/platforms.cmake COLUMN...
#       one line per platform, the named columns separated by blanks
#   cmake -P cmake/platforms.cmake --packages [COLUMN...]
#       one line per package: the named columns (besides the table's,
#       "configure" can be named), then the package's workflow preset and
#       its format
# .ci/platforms runs it so.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
set(MARKPEEK_PLATFORM_TABLE ${CMAKE_CURRENT_LIST_DIR}/platforms.txt)

# markpeek_read_platforms(): reads the table into the variables above.
function(markpeek_read_platforms)
  file(STRINGS ${MARKPEEK_PLATFORM_TABLE} lines)
  unset(columns)
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^# name[ \t]")
      string(REGEX REPLACE "^#[ \t]+" "" line "${line}")
      string(REGEX REPLACE "[ \t]+" ";" columns "${line}")
      list(LENGTH columns count)
    elseif(line MATCHES "^[a-z0-9]")
      if(NOT DEFINED columns)
        message(FATAL_ERROR "${MARKPEEK_PLATFORM_TABLE}: no header line (# name ...) before the rows")
      endif()
      string(STRIP "${line}" line)
      string(REGEX REPLACE "[ \t]+" ";" cells "${line}")
      list(LENGTH cells got)
      if(NOT got EQUAL count)
        message(FATAL_ERROR "${MARKPEEK_PLATFORM_TABLE}: '${line}' has ${got} cells, the header ${count}")
      endif()
      list(FIND columns name at)
      list(GET cells ${at} row)
      if(row IN_LIST names)
        message(FATAL_ERROR "${MARKPEEK_PLATFORM_TABLE}: two rows named ${row}")
      endif()
      list(APPEND names ${row})
      foreach(column IN LISTS columns)
        list(FIND columns ${column} at)
        list(GET cells ${at} cell)
        set(MARKPEEK_${row}_${column} "${cell}" PARENT_SCOPE)
        set(cell_${column} "${cell}")
      endforeach()
      # A package packs the build whose tests ran, the row's preset,
      # except a static tarball, whose build (with its tests) is its own
      # preset.
      set(packages "")
      if(NOT cell_packages STREQUAL "-")
        string(REPLACE "," ";" packages "${cell_packages}")
        string(REPLACE "," ";" formats "${cell_formats}")
        list(LENGTH packages n_packages)
        list(LENGTH formats n_formats)
        if(NOT n_packages EQUAL n_formats)
          message(FATAL_ERROR "${MARKPEEK_PLATFORM_TABLE}: ${row} has ${n_packages} packages but ${n_formats} formats")
        endif()
        foreach(package format IN ZIP_LISTS packages formats)
          if(format STREQUAL "tgz")
            set(configure ${package})
          else()
            set(configure ${cell_preset})
          endif()
          set(MARKPEEK_${row}_${package}_FORMAT ${format} PARENT_SCOPE)
          set(MARKPEEK_${row}_${package}_CONFIGURE ${configure} PARENT_SCOPE)
        endforeach()
      endif()
      set(MARKPEEK_${row}_PACKAGES "${packages}" PARENT_SCOPE)
    endif()
  endforeach()
  if(NOT DEFINED columns)
    message(FATAL_ERROR "${MARKPEEK_PLATFORM_TABLE}: no header line (# name ...)")
  endif()
  foreach(needed IN ITEMS name toolchain packages formats)
    if(NOT needed IN_LIST columns)
      message(FATAL_ERROR "${MARKPEEK_PLATFORM_TABLE}: no column ${needed}")
    endif()
  endforeach()
  set(MARKPEEK_COLUMNS "${columns}" PARENT_SCOPE)
  set(MARKPEEK_PLATFORMS "${names}" PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return()
endif()

# Run as a script: print the columns named on the command line.
markpeek_read_platforms()
set(per_package OFF)
set(wanted "")
set(i 3)
while(i LESS CMAKE_ARGC)
  if(CMAKE_ARGV${i} STREQUAL "--packages")
    set(per_package ON)
  else()
    list(APPEND wanted "${CMAKE_ARGV${i}}")
  endif()
  math(EXPR i "${i} + 1")
endwhile()
if(NOT wanted AND NOT per_package)
  message(FATAL_ERROR "usage: cmake -P cmake/platforms.cmake [--packages] COLUMN...")
endif()
foreach(column IN LISTS wanted)
  if(NOT column IN_LIST MARKPEEK_COLUMNS AND NOT (per_package AND column STREQUAL "configure"))
    message(FATAL_ERROR "platforms: no column ${column}")
  endif()
endforeach()
if(per_package)
  list(APPEND wanted package format)
endif()
set(out "")
foreach(row IN LISTS MARKPEEK_PLATFORMS)
  set(rows_packages "-")
  if(per_package)
    set(rows_packages ${MARKPEEK_${row}_PACKAGES})
  endif()
  foreach(package IN LISTS rows_packages)
    set(line "")
    foreach(column IN LISTS wanted)
      if(per_package AND column STREQUAL "package")
        list(APPEND line ${package})
      elseif(per_package AND column STREQUAL "format")
        list(APPEND line ${MARKPEEK_${row}_${package}_FORMAT})
      elseif(per_package AND column STREQUAL "configure")
        list(APPEND line ${MARKPEEK_${row}_${package}_CONFIGURE})
      else()
        list(APPEND line "${MARKPEEK_${row}_${column}}")
      endif()
    endforeach()
    list(JOIN line " " line)
    string(APPEND out "${line}\n")
  endforeach()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${out}")
