# What an install adds to the programs and the library: the manual pages, the shell
# completion, the desktop's metadata (AppStream) and scalable icon, and the scenario
# language's schema. The Debian packages are made from this install by debian/rules
# (`./package`); debhelper compresses the manual pages and installs the changelog,
# the copyright file and the examples.

# Manual pages vovsim(1) and RidivaruVov(1), with the version filled in. vovsim's
# synopsis, commands and options and its bash completion's words come from the program's
# table of commands and options, written in by vovsim_docgen, so that they are the
# program's own.
configure_file(docs/man/RidivaruVov.1.in ${CMAKE_BINARY_DIR}/man/RidivaruVov.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/vovsim.1
                   COMMAND vovsim_docgen man ${CMAKE_SOURCE_DIR}/docs/man/vovsim.1.in
                           ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/man/vovsim.1
                   DEPENDS vovsim_docgen ${CMAKE_SOURCE_DIR}/docs/man/vovsim.1.in VERBATIM)
set(RIDIVARU_COMPLETION ${CMAKE_BINARY_DIR}/packaging/vovsim.bash-completion)
add_custom_command(OUTPUT ${RIDIVARU_COMPLETION}
                   COMMAND vovsim_docgen completion
                           ${CMAKE_SOURCE_DIR}/packaging/vovsim.bash-completion.in
                           ${RIDIVARU_COMPLETION}
                   DEPENDS vovsim_docgen ${CMAKE_SOURCE_DIR}/packaging/vovsim.bash-completion.in
                   VERBATIM)
add_custom_target(ridivaru_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/man/vovsim.1 ${RIDIVARU_COMPLETION})

install(FILES ${CMAKE_BINARY_DIR}/man/vovsim.1 ${CMAKE_BINARY_DIR}/man/RidivaruVov.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RIDIVARU_COMPLETION} RENAME vovsim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The window for software centres: its AppStream metadata, and the icon at any size
# beside the PNG files that sim/qt draws.
install(FILES packaging/example.ridivaruvov.RidivaruVov.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/RidivaruVov.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The scenario language's schema, for editors (`vovsim schema` writes the same).
install(FILES scenarios/vovsim-scenario.schema.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ridivaruvov)
