# SPDX-License-Identifier: MIT
# Writes cmake/platform-presets.json, which CMakePresets.json includes:
# every platform's presets, from its row of cmake/platforms.txt. Run it
# after changing the table; CI runs it with --check, which writes nothing
# and fails when the file is not what it would write.
#   cmake -P cmake/presets.cmake [--check]
#
# For a row with a toolchain file, NAME with preset P:
#   platform-NAME  hidden: the toolchain file and MARKPEEK_PLATFORM
#   P              the tests (configure, build, test and workflow; a row
#                  whose emulator is none gets no test step)
# and for every row, each package preset of its packages column: a package
# preset of the build P tests, and a workflow that configures, builds and
# tests P and then packs it, or for a tgz a static build with its tests,
# whose build makes the tarball.
# The presets named here that no row gives (base, cross, static, tests)
# are in cmake/base-presets.json, which the file written
# includes; the host's test preset (ci-gcc) is in CMakePresets.json.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)
set(output ${CMAKE_CURRENT_LIST_DIR}/platform-presets.json)
set(check OFF)
if(CMAKE_ARGC GREATER 3)
  if(CMAKE_ARGC EQUAL 4 AND CMAKE_ARGV3 STREQUAL "--check")
    set(check ON)
  else()
    message(FATAL_ERROR "usage: cmake -P cmake/presets.cmake [--check]")
  endif()
endif()

markpeek_read_platforms()
set(configure "")
set(build "")
set(test "")
set(package "")
set(workflow "")
set(generator_deb DEB)
set(generator_rpm RPM)
set(generator_zip ZIP)

# step(TYPE NAME OUT): appends a workflow step to the list OUT.
macro(step type name out)
  list(APPEND ${out} "{\"type\": \"${type}\", \"name\": \"${name}\"}")
endmacro()
# add_workflow(NAME STEP...)
function(add_workflow name)
  list(JOIN ARGN ", " steps)
  string(APPEND workflow "    {\"name\": \"${name}\", \"steps\": [${steps}]},\n")
  set(workflow "${workflow}" PARENT_SCOPE)
endfunction()

foreach(row IN LISTS MARKPEEK_PLATFORMS)
  set(preset ${MARKPEEK_${row}_preset})
  set(toolchain ${MARKPEEK_${row}_toolchain})
  set(emulator ${MARKPEEK_${row}_emulator})
  if(NOT toolchain STREQUAL "-")
    string(APPEND configure
      "    {\"name\": \"platform-${row}\", \"hidden\": true,"
      " \"toolchainFile\": \"\${sourceDir}/cmake/toolchains/${toolchain}\","
      " \"cacheVariables\": {\"MARKPEEK_PLATFORM\": \"${row}\"}},\n")
    if(emulator STREQUAL "none")
      set(about "built with its tests, which nothing here runs")
    else()
      string(REPLACE "," " " about "tested under ${emulator}")
    endif()
    string(APPEND configure
      "    {\"name\": \"${preset}\", \"inherits\": [\"cross\", \"platform-${row}\"],"
      " \"displayName\": \"${row}: ${about}\"},\n")
    string(APPEND build "    {\"name\": \"${preset}\", \"configurePreset\": \"${preset}\"},\n")
    set(steps "")
    step(configure ${preset} steps)
    step(build ${preset} steps)
    if(NOT emulator STREQUAL "none")
      string(APPEND test
        "    {\"name\": \"${preset}\", \"inherits\": \"cross\", \"configurePreset\": \"${preset}\"},\n")
      step(test ${preset} steps)
    endif()
    add_workflow(${preset} ${steps})
  endif()

  foreach(name IN LISTS MARKPEEK_${row}_PACKAGES)
    set(format ${MARKPEEK_${row}_${name}_FORMAT})
    set(from ${MARKPEEK_${row}_${name}_CONFIGURE})
    set(steps "")
    if(format STREQUAL "tgz")
      if(toolchain STREQUAL "-")
        set(base base)
        set(test_base tests)
      else()
        set(base ${preset})
        set(test_base cross)
      endif()
      string(APPEND configure
        "    {\"name\": \"${name}\", \"inherits\": [\"static\", \"${base}\"],"
        " \"displayName\": \"${row}: fully static, with its tests and tarball\"},\n")
      string(APPEND build
        "    {\"name\": \"${name}\", \"configurePreset\": \"${name}\", \"targets\": [\"all\", \"tarball\"]},\n")
      string(APPEND test
        "    {\"name\": \"${name}\", \"inherits\": \"${test_base}\", \"configurePreset\": \"${name}\"},\n")
      step(configure ${name} steps)
      step(build ${name} steps)
      step(test ${name} steps)
    elseif(DEFINED generator_${format})
      string(APPEND package
        "    {\"name\": \"${name}\", \"configurePreset\": \"${from}\", \"generators\": [\"${generator_${format}}\"]},\n")
      step(configure ${from} steps)
      step(build ${from} steps)
      if(NOT emulator STREQUAL "none")
        step(test ${from} steps)
      endif()
      step(package ${name} steps)
    else()
      message(FATAL_ERROR "cmake/platforms.txt: ${row} has a package of format ${format}, which no preset makes")
    endif()
    add_workflow(${name} ${steps})
  endforeach()
endforeach()

# join(VAR): the entries of VAR without the last entry's comma.
macro(join var)
  string(REGEX REPLACE ",\n$" "\n" ${var} "${${var}}")
endmacro()
foreach(kind IN ITEMS configure build test package workflow)
  join(${kind})
endforeach()
set(text "{
  \"version\": 6,
  \"include\": [\"base-presets.json\"],
  \"vendor\": {\"markpeek\": \"Written by cmake -P cmake/presets.cmake from cmake/platforms.txt: edit those, not this.\"},
  \"configurePresets\": [
${configure}  ],
  \"buildPresets\": [
${build}  ],
  \"testPresets\": [
${test}  ],
  \"packagePresets\": [
${package}  ],
  \"workflowPresets\": [
${workflow}  ]
}
")

if(check)
  file(READ ${output} current)
  if(NOT current STREQUAL text)
    message(FATAL_ERROR "cmake/platform-presets.json is not what cmake/platforms.txt gives: "
                        "run cmake -P cmake/presets.cmake")
  endif()
  message(STATUS "cmake/platform-presets.json matches cmake/platforms.txt")
else()
  file(WRITE ${output} "${text}")
  message(STATUS "Wrote cmake/platform-presets.json")
endif()
