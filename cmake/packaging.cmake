# Installation layout and packages: a .deb for Debian and Ubuntu, a .zip for Windows.
include(GNUInstallDirs)

if(NOT WIN32)
    set(VANTREL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vantrel)
    install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/lang/LangEn.lng ${PROJECT_SOURCE_DIR}/lang/LangIt.lng
            DESTINATION ${VANTREL_DATA_DIR})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-vantrel.rules
            DESTINATION lib/udev/rules.d)

    # The manual page and the completions come from the program's own command table.
    set(generated ${CMAKE_BINARY_DIR}/packaging)
    add_custom_command(
        OUTPUT ${generated}/vantrel.1 ${generated}/vantrel.bash ${generated}/_vantrel
        COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
        COMMAND vantrel --help-man > ${generated}/vantrel.1
        COMMAND vantrel --help-bash > ${generated}/vantrel.bash
        COMMAND vantrel --help-zsh > ${generated}/_vantrel
        DEPENDS vantrel VERBATIM)
    add_custom_target(vantrel_docs ALL DEPENDS ${generated}/vantrel.1 ${generated}/vantrel.bash
                                                ${generated}/_vantrel)
    install(FILES ${generated}/vantrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${generated}/vantrel.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME vantrel)
    install(FILES ${generated}/_vantrel DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    # libusb-0.1-4 and the C++ runtime, with the versions the binary needs.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantrel developers <vantrel@localhost>")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
else()
    # One folder: both programs, the language files and the driver note.
    if(TARGET Vantrel)
        install(TARGETS Vantrel RUNTIME DESTINATION .)
    endif()
    install(PROGRAMS $<TARGET_FILE:vantrel> DESTINATION . RENAME vantrel-cli.exe)
    install(FILES ${PROJECT_SOURCE_DIR}/lang/LangEn.lng ${PROJECT_SOURCE_DIR}/lang/LangIt.lng
            DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt DESTINATION . RENAME README.txt)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_CONTACT "vantrel@localhost")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Flash and back up P2K phones in flash mode over USB")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
include(CPack)
