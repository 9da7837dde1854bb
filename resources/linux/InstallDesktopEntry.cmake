# Run by "cmake --install": writes the desktop entry with the installed program's path
# (known only now, as the prefix may be given to the install command) and, when the
# files go straight into their place (no DESTDIR), refreshes the desktop's caches.
# QUINDRO_DESKTOP_TEMPLATE, QUINDRO_DESKTOP_WORK, QUINDRO_INSTALL_BINDIR and
# QUINDRO_INSTALL_DATADIR are set by the install code before this script.
set(exec "${CMAKE_INSTALL_PREFIX}/${QUINDRO_INSTALL_BINDIR}/quindro")
# A desktop entry's Exec key: the program quoted, with the characters that quoting
# leaves special escaped (and backslashes doubled once more for the string value).
string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
foreach(c "\"" "`" "$")
    string(REPLACE "${c}" "\\\\${c}" exec "${exec}")
endforeach()
string(REPLACE "%" "%%" exec "${exec}")
set(QUINDRO_DESKTOP_EXEC "\"${exec}\"")
configure_file("${QUINDRO_DESKTOP_TEMPLATE}" "${QUINDRO_DESKTOP_WORK}/it.orvel.Quindro.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUINDRO_INSTALL_DATADIR}/applications" TYPE FILE
     FILES "${QUINDRO_DESKTOP_WORK}/it.orvel.Quindro.desktop")

if("$ENV{DESTDIR}" STREQUAL "")
    find_program(update_mime update-mime-database)
    if(update_mime)
        execute_process(COMMAND "${update_mime}" "${CMAKE_INSTALL_PREFIX}/${QUINDRO_INSTALL_DATADIR}/mime"
                        OUTPUT_QUIET ERROR_QUIET)
    endif()
    find_program(update_desktop update-desktop-database)
    if(update_desktop)
        execute_process(COMMAND "${update_desktop}" "${CMAKE_INSTALL_PREFIX}/${QUINDRO_INSTALL_DATADIR}/applications"
                        OUTPUT_QUIET ERROR_QUIET)
    endif()
endif()
