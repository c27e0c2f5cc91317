# The Win32 program: one statically linked Vantrel.exe with its resources.
enable_language(RC)

add_executable(Vantrel WIN32
    ${CMAKE_CURRENT_LIST_DIR}/app_run.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_window_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_window_fit.cpp
    ${PROJECT_SOURCE_DIR}/resources/vantrel.rc)
set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/vantrel.rc PROPERTIES
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/resources/vantrel.manifest;${PROJECT_SOURCE_DIR}/ui/resource_ids.h")
target_include_directories(Vantrel PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/resources)
# uxtheme is not linked: the buttons load it at run time and fall back to the classic look.
target_link_libraries(Vantrel PRIVATE
    vantrel_jobs vantrel_link vantrel_superfile vantrel_app vantrel_platform
    vantrel_buttons vantrel_usb comctl32 comdlg32 gdi32 user32)
