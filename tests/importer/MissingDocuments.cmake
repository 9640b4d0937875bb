# SPDX-License-Identifier: GPL-3.0-or-later
# A test program that reads the publisher's documents, run with an empty
# folder in their place ($VELMORA_TEST_DOCUMENTS): it must end on its own
# (no crash, no abort), fail, skip nothing, and name every document it
# could not read in a failure message. Run with -DTEST_PROGRAM=<program>
# -DEMPTY_FOLDER=<folder> -DDOCUMENTS=<file names> -P, by the tests
# "<program>_without_documents".
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${EMPTY_FOLDER}")
file(MAKE_DIRECTORY "${EMPTY_FOLDER}")
set(ENV{VELMORA_TEST_DOCUMENTS} "${EMPTY_FOLDER}")
execute_process(COMMAND "${TEST_PROGRAM}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)

set(faults "")
# Qt Test exits with the number of failed tests; a crash gives the signal's
# name instead.
if(NOT result MATCHES "^[0-9]+$")
    list(APPEND faults "it did not end on its own: ${result}")
elseif(result EQUAL 0)
    list(APPEND faults "it passed without its documents")
endif()
if(NOT output MATCHES "Totals: [0-9]+ passed, [0-9]+ failed, 0 skipped")
    list(APPEND faults "it did not report its totals, or skipped cases")
endif()
foreach(document ${DOCUMENTS})
    string(REPLACE "." "\\." pattern "${document}")
    if(NOT output MATCHES "FAIL!  : [^\n]*${pattern} is not there")
        list(APPEND faults "no failure names ${document}")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "${TEST_PROGRAM} without its documents:\n  ${text}\n"
                        "Its output:\n${output}")
endif()
