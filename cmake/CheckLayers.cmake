# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every project include of the libraries' folders runs down the
# layers (see Layers.cmake): a file may include headers of its own folder and
# of the folders below it, named from their folder ("format/FileIO.h"), never
# with "..". Run with -DVELMORA_SOURCE_DIR=<source tree> -P, by the
# configure step and by the test "layers".
cmake_minimum_required(VERSION 3.25)
set(velmora_layers_format format)
set(velmora_layers_platform format platform)
set(velmora_layers_app format platform app)
set(velmora_layers_importer format importer)
set(velmora_layers_progress format progress)
set(velmora_layers_practice format platform app practice)

set(velmora_layer_faults "")
foreach(folder format platform app importer progress practice)
    file(GLOB sources "${VELMORA_SOURCE_DIR}/${folder}/*.h" "${VELMORA_SOURCE_DIR}/${folder}/*.cpp")
    foreach(source ${sources})
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
            if(header MATCHES "\\.\\.")
                get_filename_component(name "${source}" NAME)
                list(APPEND velmora_layer_faults "${folder}/${name} includes ${header}, a path with ..")
            elseif(header MATCHES "^([^/]+)/")
                set(top "${CMAKE_MATCH_1}")
                if(NOT top IN_LIST velmora_layers_${folder})
                    get_filename_component(name "${source}" NAME)
                    list(APPEND velmora_layer_faults
                         "${folder}/${name} includes ${header}, a folder ${folder}/ may not include")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()
if(velmora_layer_faults)
    list(JOIN velmora_layer_faults "\n  " text)
    message(FATAL_ERROR "Includes that run back up the layers:\n  ${text}")
endif()
