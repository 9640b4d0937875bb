# SPDX-License-Identifier: GPL-3.0-or-later
# Lays out a fresh program folder for tst_app_installed, as a learner's
# install does: cmake -DBUILD=<build folder> -DFOLDER=<folder> -P InstallFolder.cmake
file(REMOVE_RECURSE "${FOLDER}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${FOLDER}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the install into ${FOLDER} failed (${result})")
endif()
