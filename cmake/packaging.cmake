# Installation layout and packages: a .deb for Debian and Ubuntu, a .zip for Windows.
include(GNUInstallDirs)

# The package's maintainer; it waits for the project's public contact address.
set(VANTREL_MAINTAINER "Vantrel developers <vantrel@localhost>" CACHE STRING
    "Maintainer of the packages: name <address>")
# Packaging builds install what the build made; they do not build everything first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(NOT WIN32)
    set(VANTREL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vantrel)
    install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/lang/LangEn.lng ${PROJECT_SOURCE_DIR}/lang/LangIt.lng
            DESTINATION ${VANTREL_DATA_DIR})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-vantrel.rules
            DESTINATION lib/udev/rules.d)

    # The manual page and the completions come from the program's own command table;
    # Debian wants the manual page and the changelog compressed, reproducibly (gzip -n).
    set(generated ${CMAKE_BINARY_DIR}/packaging)
    set(VANTREL_DEB_VERSION ${PROJECT_VERSION}-1)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${generated}/copyright @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in
                   ${generated}/changelog.Debian @ONLY)
    add_custom_command(
        OUTPUT ${generated}/vantrel.1.gz ${generated}/vantrel.bash ${generated}/_vantrel
        COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
        COMMAND vantrel --help-man > ${generated}/vantrel.1
        COMMAND gzip -9nf ${generated}/vantrel.1
        COMMAND vantrel --help-bash > ${generated}/vantrel.bash
        COMMAND vantrel --help-zsh > ${generated}/_vantrel
        DEPENDS vantrel VERBATIM)
    add_custom_command(
        OUTPUT ${generated}/changelog.Debian.gz
        COMMAND gzip -9nc ${generated}/changelog.Debian > ${generated}/changelog.Debian.gz
        DEPENDS ${generated}/changelog.Debian VERBATIM)
    add_custom_target(vantrel_docs ALL
        DEPENDS ${generated}/vantrel.1.gz ${generated}/vantrel.bash ${generated}/_vantrel
                ${generated}/changelog.Debian.gz)
    install(FILES ${generated}/vantrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${generated}/vantrel.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME vantrel)
    install(FILES ${generated}/_vantrel DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
    set(VANTREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vantrel)
    install(FILES ${generated}/copyright ${generated}/changelog.Debian.gz
            DESTINATION ${VANTREL_DOC_DIR})

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    # libusb-0.1-4 and the C++ runtime, with the versions the binary needs.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VANTREL_MAINTAINER})
    # The extended description; the summary line comes first on its own.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Vantrel talks to P2K phones attached by USB while they run their boot loader
(flash mode, USB 22b8:1801), through libusb-0.1. It writes a superfile (.sbf)
or an S-record file (.shx) into the phone, checking the file first and reading
every code group back afterwards, and it backs up chosen code groups into a
superfile that can be written back later.
.
The package holds the command-line program vantrel with English and Italian
texts, a udev rule that gives the logged-in user and the group plugdev access
to the phone, a manual page and bash and zsh completion.")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
else()
    # One folder: both programs, the language files and the driver note.
    if(TARGET Vantrel)
        install(TARGETS Vantrel RUNTIME DESTINATION .)
    endif()
    install(PROGRAMS $<TARGET_FILE:vantrel> DESTINATION . RENAME vantrel-cli.exe)
    # Installed under another name, so stripped here as install(TARGETS) strips Vantrel.exe.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/vantrel-cli.exe\")
    endif()")
    install(FILES ${PROJECT_SOURCE_DIR}/lang/LangEn.lng ${PROJECT_SOURCE_DIR}/lang/LangIt.lng
            DESTINATION .)
    # Text files with Windows line ends, so Notepad shows their lines.
    set(generated ${CMAKE_BINARY_DIR}/packaging)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt ${generated}/README.txt
                   @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${generated}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${generated}/README.txt ${generated}/LICENSE.txt DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_CONTACT ${VANTREL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Flash and back up P2K phones in flash mode over USB")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
include(CPack)
