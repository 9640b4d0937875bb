# SPDX-License-Identifier: GPL-3.0-or-later
# Lays out a fresh program folder for tst_app_installed, as a learner's
# install does: cmake -DBUILD=<build folder> -DFOLDER=<folder> -P InstallFolder.cmake
# With -DBLOCK=ON a file stands where POOLS/ goes, so that the import fails.
file(REMOVE_RECURSE "${FOLDER}")
if(BLOCK)
    file(WRITE "${FOLDER}/POOLS" "a file where the folder goes\n")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${FOLDER}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the install into ${FOLDER} failed (${result})")
endif()
