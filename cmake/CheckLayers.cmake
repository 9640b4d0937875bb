# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every project include of the libraries' folders runs down the
# layers (see Layers.cmake): a file may include headers of its own folder and
# of the folders below it, named from their folder ("files/FileIO.h"), never
# with "..". Run with -DVELMORA_SOURCE_DIR=<source tree> -P, by the
# configure step and by the test "layers".
cmake_minimum_required(VERSION 3.25)
set(velmora_layers_files files)
set(velmora_layers_format files format)
set(velmora_layers_study files format study)
set(velmora_layers_platform files platform)
set(velmora_layers_app files format platform app)
set(velmora_layers_importer files format study importer)
set(velmora_layers_reader files format study importer reader)
set(velmora_layers_progress files format study progress)
set(velmora_layers_session files format study session)
set(velmora_layers_practice files format study platform app session practice)
# The folders without widgets: no Qt Gui or Widgets header may reach them.
# The importer's decodes no picture either: that is its reader's.
set(velmora_widget_free files format study importer session)
set(velmora_widget_headers
    "^Q(Widget|Application|MainWindow|Dialog|PushButton|Label|Layout|[HV]BoxLayout|GridLayout|"
    "Painter|Pixmap|Image|Color|Font|Palette|Icon|Screen|Window|GuiApplication|KeyEvent|"
    "Action|Menu|MenuBar|ScrollArea|AbstractButton|Frame|LineEdit|TextEdit|ListWidget|"
    "Accessible|Shortcut|KeySequence|Clipboard|Svg[A-Za-z]*)$|^Qt(Gui|Widgets|Svg)/")
string(JOIN "" velmora_widget_headers ${velmora_widget_headers})

set(velmora_layer_faults "")
foreach(folder files format study platform app importer reader progress session practice)
    file(GLOB sources "${VELMORA_SOURCE_DIR}/${folder}/*.h" "${VELMORA_SOURCE_DIR}/${folder}/*.cpp")
    foreach(source ${sources})
        if(folder IN_LIST velmora_widget_free)
            file(STRINGS "${source}" system_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
            foreach(line ${system_includes})
                string(REGEX REPLACE "^[^<]*<([^>]*)>.*$" "\\1" header "${line}")
                if(header MATCHES "${velmora_widget_headers}")
                    get_filename_component(name "${source}" NAME)
                    list(APPEND velmora_layer_faults
                         "${folder}/${name} includes <${header}>, a widget header in ${folder}/, which has no widgets")
                endif()
            endforeach()
        endif()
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
