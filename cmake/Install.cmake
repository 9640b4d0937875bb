# SPDX-License-Identifier: GPL-3.0-or-later
# The program folder. `cmake --install build --prefix <folder>` lays out a
# self-contained Velmora at the root of <folder>:
#
#   <folder>/velmora                 the program
#   <folder>/velmora-import          the pool importer (where it is built)
#   <folder>/velmora-import-reader   the process it reads each document in
#   <folder>/libvelmora-import-reader.so  that process's work, loaded by it
#   <folder>/velmora-progress        the progress report (where it is built)
#   <folder>/libvelmora-progress-pictures.so  its pictures, loaded for them
#   <folder>/velmora-practice        the drill and practice exam (where it is built)
#   <folder>/VELMORA.HLP             the help document
#   <folder>/POOLS/*.TST             the question pools in force: TECH.TST,
#                                    GENERAL.TST, EXTRA.TST, with EXTRA.IDS,
#                                    the Extra pool's published ids, and
#                                    TECH.FCC, ..., the rule each question
#                                    cites
#   <folder>/POOLS/*.WHY             their explanations (CC BY-SA 4.0), from
#                                    explanations/
#   <folder>/Bitmaps/*.bmp           their figures
#   <folder>/share/applications/velmora.desktop
#   <folder>/share/applications/velmora-practice.desktop (with velmora-practice)
#   <folder>/share/metainfo/org.velmora.velmora.metainfo.xml
#   <folder>/share/icons/hicolor/{48x48,scalable}/apps/velmora.{png,svg}
#   <folder>/LICENSE
#
# The program finds everything it reads below its own folder and writes its
# review files there, so the folder runs wherever it is copied, as long as
# the learner can write to it. Qt comes from the system: no RPATH is needed.

set(VELMORA_RESOURCES "${CMAKE_CURRENT_SOURCE_DIR}/resources")

install(TARGETS velmora RUNTIME DESTINATION .)
# The pool importer goes beside the program, so that it can write pools into
# POOLS/ and figures into Bitmaps/ of the same folder.
# Its reader, the process each outside document is read in, goes beside it.
if(TARGET velmora-import)
    install(TARGETS velmora-import velmora-import-reader velmora-import-reader-work
            RUNTIME DESTINATION . LIBRARY DESTINATION .)
endif()
# The progress report goes beside the program too: by default it reads the
# pools and review files of the folder it lies in.
if(TARGET velmora-progress)
    install(TARGETS velmora-progress velmora-progress-pictures
            RUNTIME DESTINATION . LIBRARY DESTINATION .)
endif()
# So does the practice window, which reads the same files and writes the
# practice journals beside them.
if(TARGET velmora-practice)
    install(TARGETS velmora-practice RUNTIME DESTINATION .)
endif()

# The help document lives in resources/ beside the pools; a tree without it
# still installs.
install(FILES "${VELMORA_RESOURCES}/VELMORA.HLP" DESTINATION . OPTIONAL)

install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE" DESTINATION .)

# The pools in force: the publisher's documents kept in pools/ are imported
# into the folder by the importer just built, as a learner would import them,
# so that a review of an earlier edition follows its questions and the
# shipped sample Novice pool of an earlier install is set aside. The import
# reads nothing but those documents, so it writes the same bytes every time.
# A failed import fails the install: a folder without its pools is no
# program folder. (The sample pool of resources/ stays with the tests.)
# They are named from their folder, so that the importer's lines read the
# same wherever the sources lie (docs/user-guide.md shows them).
set(VELMORA_SHIPPED_POOLS_DIR "${CMAKE_CURRENT_SOURCE_DIR}/pools")
set(VELMORA_SHIPPED_POOLS technician-2026-2030.pdf general-2023-2027-errata6.pdf
                          extra-2024-2028-errata4.pdf)
if(TARGET velmora-import)
    install(CODE "set(VELMORA_IMPORT_EXE \"$<TARGET_FILE:velmora-import>\")")
    install(CODE "set(VELMORA_SHIPPED_POOLS_DIR \"${VELMORA_SHIPPED_POOLS_DIR}\")")
    install(CODE "set(VELMORA_SHIPPED_POOLS \"${VELMORA_SHIPPED_POOLS}\")")
    install(CODE [[
        # The folder in full: the importer runs in the folder of the documents.
        get_filename_component(_velmora_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
        message(STATUS "Importing the pools in force into ${_velmora_folder}")
        execute_process(COMMAND "${VELMORA_IMPORT_EXE}" -o "${_velmora_folder}"
                                ${VELMORA_SHIPPED_POOLS}
                        WORKING_DIRECTORY "${VELMORA_SHIPPED_POOLS_DIR}"
                        RESULT_VARIABLE _velmora_import_result)
        if(NOT _velmora_import_result EQUAL 0)
            message(FATAL_ERROR "velmora-import could not import the pools in force into "
                                "${_velmora_folder} (exit status ${_velmora_import_result}); "
                                "the program folder has no pools")
        endif()
    ]])
else()
    install(CODE [[
        message(FATAL_ERROR "velmora-import is not built: the program folder would have no pools")
    ]])
endif()

# The explanations of the pools in force lie beside them as they are in
# explanations/, byte for byte; they are found by the questions' identities,
# so the import that made the pools need not know of them. They go in after
# the import, which refuses a program folder it cannot make whole.
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/explanations/TECH.WHY"
              "${CMAKE_CURRENT_SOURCE_DIR}/explanations/GENERAL.WHY"
              "${CMAKE_CURRENT_SOURCE_DIR}/explanations/EXTRA.WHY"
        DESTINATION POOLS)

# The desktop's menu entry and icon. The entry in the tree starts "velmora"
# from the PATH; the installed one names the program and icon by their full
# paths in the install folder, so that it works from there as it is (copy it
# to ~/.local/share/applications to see Velmora in the menu).
install(FILES "${VELMORA_RESOURCES}/velmora.png" DESTINATION share/icons/hicolor/48x48/apps)
install(FILES "${VELMORA_RESOURCES}/velmora.svg" DESTINATION share/icons/hicolor/scalable/apps)
# Each entry names its own program; both show the program's icon.
function(velmora_install_desktop_entry program)
install(CODE "set(VELMORA_DESKTOP_SOURCE \"${VELMORA_RESOURCES}/${program}.desktop\")
              set(_velmora_program \"${program}\")")
install(CODE [[
    # Where the folder will live (without DESTDIR) and where it is written now.
    set(_velmora_prefix "${CMAKE_INSTALL_PREFIX}")
    set(_velmora_dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
    file(READ "${VELMORA_DESKTOP_SOURCE}" _velmora_entry)

    # Values of the desktop entry format write a backslash as two. The Exec
    # key also quotes its argument: inside the double quotes the characters
    # " ` $ and \ take a backslash (before the first rule is applied), and %
    # is written %%.
    set(_velmora_exec "${_velmora_prefix}/${_velmora_program}")
    string(REPLACE "\\" "\\\\" _velmora_exec "${_velmora_exec}")
    string(REPLACE "\"" "\\\"" _velmora_exec "${_velmora_exec}")
    string(REPLACE "`" "\\`" _velmora_exec "${_velmora_exec}")
    string(REPLACE "$" "\\$" _velmora_exec "${_velmora_exec}")
    string(REPLACE "%" "%%" _velmora_exec "${_velmora_exec}")
    string(REPLACE "\\" "\\\\" _velmora_exec "${_velmora_exec}")
    set(_velmora_try "${_velmora_prefix}/${_velmora_program}")
    string(REPLACE "\\" "\\\\" _velmora_try "${_velmora_try}")
    set(_velmora_icon "${_velmora_prefix}/share/icons/hicolor/48x48/apps/velmora.png")
    string(REPLACE "\\" "\\\\" _velmora_icon "${_velmora_icon}")

    # The keys that name files are taken out and written anew, by their full
    # paths, at the head of the entry.
    string(REGEX REPLACE "\n(Exec|TryExec|Icon|Path)=[^\n]*" "" _velmora_entry "${_velmora_entry}")
    string(REPLACE "[Desktop Entry]\n"
           "[Desktop Entry]\nExec=\"${_velmora_exec}\"\nTryExec=${_velmora_try}\nIcon=${_velmora_icon}\n"
           _velmora_entry "${_velmora_entry}")

    message(STATUS "Installing: ${_velmora_dest}/${_velmora_program}.desktop")
    file(MAKE_DIRECTORY "${_velmora_dest}")
    file(WRITE "${_velmora_dest}/${_velmora_program}.desktop" "${_velmora_entry}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_velmora_dest}/${_velmora_program}.desktop")
]])
endfunction()
velmora_install_desktop_entry(velmora)
if(TARGET velmora-practice)
    velmora_install_desktop_entry(velmora-practice)
endif()

# The software centres' entry (AppStream). Its screenshot is named by a web
# address, where the project publishes docs/main-window.png.
set(VELMORA_SCREENSHOT_URL "https://velmora.org/screenshots/main-window.png"
    CACHE STRING "Web address of the screenshot the AppStream entry shows")
set(VELMORA_METAINFO "${CMAKE_CURRENT_BINARY_DIR}/org.velmora.velmora.metainfo.xml")
configure_file("${VELMORA_RESOURCES}/org.velmora.velmora.metainfo.xml.in" "${VELMORA_METAINFO}"
               @ONLY)
install(FILES "${VELMORA_METAINFO}" DESTINATION share/metainfo)

# The entries as the desktop's own validators see them.
if(BUILD_TESTING)
    add_test(NAME desktop_entries_validate
             COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/validate-desktop.sh"
                     "${VELMORA_RESOURCES}/velmora.desktop"
                     "${VELMORA_RESOURCES}/velmora-practice.desktop" "${VELMORA_METAINFO}")
    set_tests_properties(desktop_entries_validate PROPERTIES LABELS "desktop")
endif()
