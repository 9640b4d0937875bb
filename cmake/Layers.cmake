# SPDX-License-Identifier: GPL-3.0-or-later
# A folder is a library, and includes run only down: files/ (the file layer)
# at the bottom, format/ (the file formats) and study/ (the study model) on
# it, platform/ (the widget stand-ins) above them, app/ (the windows) above
# that; importer/, progress/ and session/ (the practice sessions without
# widgets) beside app/ on the bottom three, reader/ (the importer's reader
# of outside documents) on importer/, and practice/ (the practice window)
# on session/, platform/ and app/.
#
# Each library's headers are reached through an include root of its own,
# <build>/layers/<folder>/, which holds one entry: <folder>, a link to the
# source folder. A library is given its own root and, through its links, the
# roots of the libraries below it, and no root of the source tree: from
# format/, "app/MainForm.h" names no file, and an include that runs back up
# stops the build there ("fatal error: app/MainForm.h: No such file or
# directory"). CheckLayers.cmake checks the same at configure time and as a
# test, also for includes spelled with "..".
function(velmora_layer target)
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set(root "${PROJECT_BINARY_DIR}/layers/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
