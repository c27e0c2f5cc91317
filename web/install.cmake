# The page (built by scripts/build-web.sh with emscripten, or the vantrel_web target) goes
# into the packages: /usr/share/vantrel/web in the .deb, web/ in the Windows zip. A build
# without it packages everything else.
set(VANTREL_WEB_DIST ${PROJECT_SOURCE_DIR}/build/web/dist CACHE PATH "Folder of the built page")
add_custom_target(vantrel_web
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-web.sh
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Building the page with emscripten" VERBATIM)
if(WIN32)
    set(vantrel_web_destination web)
else()
    set(vantrel_web_destination ${CMAKE_INSTALL_DATADIR}/vantrel/web)
endif()
install(DIRECTORY ${VANTREL_WEB_DIST}/ DESTINATION ${vantrel_web_destination} OPTIONAL
        FILES_MATCHING PATTERN "*.html" PATTERN "*.css" PATTERN "*.js" PATTERN "*.wasm"
                       PATTERN "*.json" PATTERN "*.lng")
