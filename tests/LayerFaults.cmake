# SPDX-License-Identifier: GPL-3.0-or-later
# The layer check refuses what it is there to refuse: a small made-up tree
# of the libraries' folders, whose includes all run down, passes it; the
# same tree with one include planted that runs back up (in each library), a
# path with "..", or a widget header in a folder without widgets, fails it
# with the message naming that include. Each case runs the tree's own
# cmake/CheckLayers.cmake, copied beside the made-up folders. Run with
# -DVELMORA_SOURCE_DIR=<source tree> -DWORK_DIR=<scratch folder> -P, by the
# test "layers_refuse".
cmake_minimum_required(VERSION 3.25)
set(check "${VELMORA_SOURCE_DIR}/cmake/CheckLayers.cmake")

# The includes of the clean tree: each folder names a header of every
# folder below it, the way the libraries do.
set(clean_files "files/FileIO.h")
set(clean_format "files/FileIO.h")
set(clean_study "files/FileIO.h;format/Pool.h")
set(clean_platform "files/FileIO.h")
set(clean_app "files/FileIO.h;format/Pool.h;platform/Bitmap.h")
set(clean_importer "files/FileIO.h;format/Pool.h;study/StudyPool.h")
set(clean_reader "files/FileIO.h;format/Pool.h;study/StudyPool.h;importer/Import.h")
set(clean_progress "files/FileIO.h;format/Pool.h;study/StudyPool.h")
set(clean_session "files/FileIO.h;format/Pool.h;study/StudyPool.h")
set(clean_practice
    "files/FileIO.h;format/Pool.h;study/StudyPool.h;platform/Bitmap.h;app/MainForm.h;session/Session.h")

# One planted include for each case: folder|include line|the check's words.
set(cases
    "files|#include \"format/Pool.h\"|files/Planted.h includes format/Pool.h, a folder files/ may not include"
    "format|#include \"study/Memory.h\"|format/Planted.h includes study/Memory.h, a folder format/ may not include"
    "study|#include \"session/Session.h\"|study/Planted.h includes session/Session.h, a folder study/ may not include"
    "platform|#include \"app/MainForm.h\"|platform/Planted.h includes app/MainForm.h, a folder platform/ may not include"
    "app|#include \"practice/PracticeForm.h\"|app/Planted.h includes practice/PracticeForm.h, a folder app/ may not include"
    "importer|#include \"app/MainForm.h\"|importer/Planted.h includes app/MainForm.h, a folder importer/ may not include"
    "importer|#include \"reader/Pdf.h\"|importer/Planted.h includes reader/Pdf.h, a folder importer/ may not include"
    "reader|#include \"progress/Progress.h\"|reader/Planted.h includes progress/Progress.h, a folder reader/ may not include"
    "progress|#include \"importer/Import.h\"|progress/Planted.h includes importer/Import.h, a folder progress/ may not include"
    "session|#include \"platform/Bitmap.h\"|session/Planted.h includes platform/Bitmap.h, a folder session/ may not include"
    "session|#include \"practice/PracticeForm.h\"|session/Planted.h includes practice/PracticeForm.h, a folder session/ may not include"
    "practice|#include \"progress/Progress.h\"|practice/Planted.h includes progress/Progress.h, a folder practice/ may not include"
    "study|#include \"../format/Pool.h\"|study/Planted.h includes ../format/Pool.h, a path with .."
    "files|#include <QPainter>|files/Planted.h includes <QPainter>, a widget header in files/, which has no widgets"
    "format|#include <QImage>|format/Planted.h includes <QImage>, a widget header in format/, which has no widgets"
    "study|#include <QtGui/QColor>|study/Planted.h includes <QtGui/QColor>, a widget header in study/, which has no widgets"
    "importer|#include <QImage>|importer/Planted.h includes <QImage>, a widget header in importer/, which has no widgets"
    "session|#include <QWidget>|session/Planted.h includes <QWidget>, a widget header in session/, which has no widgets"
    "session|  #  include <QKeyEvent>|session/Planted.h includes <QKeyEvent>, a widget header in session/, which has no widgets")

# The libraries the check knows, from its own loop: each needs a clean
# folder here and a back include among the cases.
file(STRINGS "${check}" loop REGEX "^foreach\\(folder ")
string(REGEX REPLACE "^foreach\\(folder ([^)]*)\\).*$" "\\1" folders "${loop}")
separate_arguments(folders)
set(faults "")
if(NOT folders)
    list(APPEND faults "no list of folders found in ${check}")
endif()
foreach(folder ${folders})
    if(NOT DEFINED clean_${folder})
        list(APPEND faults "the check knows ${folder}/, which has no clean folder here")
    endif()
    if(NOT cases MATCHES "(^|;)${folder}\\|#include \"")
        list(APPEND faults "no back include is planted in ${folder}/")
    endif()
endforeach()

# Lays out the clean tree in dir, with the check copied into it.
function(clean_tree dir)
    file(REMOVE_RECURSE "${dir}")
    file(COPY "${check}" DESTINATION "${dir}/cmake")
    foreach(folder ${folders})
        set(text "// SPDX-License-Identifier: GPL-3.0-or-later\n#pragma once\n")
        foreach(header ${clean_${folder}})
            string(APPEND text "#include \"${header}\"\n")
        endforeach()
        string(APPEND text "#include <QString>\n")
        file(WRITE "${dir}/${folder}/Clean.h" "${text}")
        file(WRITE "${dir}/${folder}/Clean.cpp" "#include \"${folder}/Clean.h\"\n")
    endforeach()
endfunction()

function(run_check dir result_var output_var)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DVELMORA_SOURCE_DIR=${dir}
                            -P "${dir}/cmake/CheckLayers.cmake"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} "${result}" PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

set(tree "${WORK_DIR}/clean")
clean_tree("${tree}")
run_check("${tree}" result output)
if(NOT result EQUAL 0)
    list(APPEND faults "the clean tree fails the check:\n${output}")
endif()

set(number 0)
foreach(case ${cases})
    math(EXPR number "${number} + 1")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 folder)
    list(GET parts 1 line)
    list(GET parts 2 expected)
    set(tree "${WORK_DIR}/case-${number}")
    clean_tree("${tree}")
    file(WRITE "${tree}/${folder}/Planted.h"
         "// SPDX-License-Identifier: GPL-3.0-or-later\n#pragma once\n${line}\n")
    run_check("${tree}" result output)
    string(FIND "${output}" "${expected}" at)
    if(result EQUAL 0)
        list(APPEND faults "passed: ${folder}/Planted.h with ${line}")
    elseif(at LESS 0)
        list(APPEND faults "${folder}/Planted.h with ${line}: failed without \"${expected}\":\n${output}")
    elseif(output MATCHES "Clean\\.(h|cpp)")
        list(APPEND faults "${folder}/Planted.h with ${line}: a clean file reported:\n${output}")
    else()
        message(STATUS "refused: ${expected}")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The layer check lets through what it should refuse:\n  ${text}")
endif()
