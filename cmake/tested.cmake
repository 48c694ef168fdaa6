# SPDX-License-Identifier: MIT
# Stops the packing of a build whose tests have not all passed since it
# was last built: cpack includes it (cpack_project.cmake), and
# packaging/release runs it (cmake -P). It reads CTest's record of the
# build's last test run, Testing/Temporary/LastTest.log, which must be
# newer than the tool and the test program, and name every test of the
# build as passed. With MARKPEEK_BUILD_DIR and MARKPEEK_CTEST (ctest).
# The environment variable MARKPEEK_PACK_UNTESTED, a reason, lets a
# package of an untested build be made to be compared, never shipped.
if(DEFINED ENV{MARKPEEK_PACK_UNTESTED})
  message(STATUS "markpeek: packing the untested build ${MARKPEEK_BUILD_DIR}: $ENV{MARKPEEK_PACK_UNTESTED}")
  return()
endif()
set(_log "${MARKPEEK_BUILD_DIR}/Testing/Temporary/LastTest.log")
set(_why "")
if(NOT EXISTS "${_log}")
  set(_why "no test run is recorded there")
else()
  foreach(_program IN ITEMS markpeek markpeek.exe tests/markpeek_tests tests/markpeek_tests.exe)
    if(EXISTS "${MARKPEEK_BUILD_DIR}/${_program}" AND "${MARKPEEK_BUILD_DIR}/${_program}" IS_NEWER_THAN "${_log}")
      set(_why "${_program} was built again after the last test run")
    endif()
  endforeach()
  if(NOT _why)
    file(STRINGS "${_log}" _ran REGEX "^[0-9]+/[0-9]+ Test: ")
    file(STRINGS "${_log}" _passed REGEX "^Test Pass(ed\\.| Reason:)$")
    # Listing the tests writes a log of its own: the record is kept aside.
    file(RENAME "${_log}" "${_log}.kept")
    execute_process(COMMAND "${MARKPEEK_CTEST}" -N WORKING_DIRECTORY "${MARKPEEK_BUILD_DIR}"
                    OUTPUT_VARIABLE _list RESULT_VARIABLE _status)
    file(RENAME "${_log}.kept" "${_log}")
    string(REGEX MATCH "Total Tests: ([0-9]+)" _total "${_list}")
    set(_total "${CMAKE_MATCH_1}")
    list(LENGTH _ran _ran)
    list(LENGTH _passed _passed)
    if(NOT _status EQUAL 0 OR NOT _total)
      set(_why "ctest -N cannot list its tests")
    elseif(NOT _ran EQUAL _total)
      set(_why "its last test run ran ${_ran} of its ${_total} tests")
    elseif(NOT _passed EQUAL _total)
      math(EXPR _failed "${_total} - ${_passed}")
      set(_why "${_failed} of its ${_total} tests failed in its last test run")
    endif()
  endif()
endif()
if(_why)
  get_filename_component(_name "${MARKPEEK_BUILD_DIR}" NAME)
  message(FATAL_ERROR "markpeek: no package from ${MARKPEEK_BUILD_DIR}, whose tests have not all "
                      "passed: ${_why}. Run its tests first, the test step of its preset's "
                      "workflow: ctest --preset ${_name} (or ctest --test-dir ${MARKPEEK_BUILD_DIR}).")
endif()
