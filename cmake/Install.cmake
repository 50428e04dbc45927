# Installing Folvex: the executables and the help file together in lib/folvex (the program
# finds its help beside its own executable, and that folder is the real one even when it is
# started through a link), links to the executables in bin, the applications-menu entry,
# the icons and the AppStream description; and a Debian package of all that with CPack.

set(FOLVEX_PRIVATE_DIR lib/folvex)
set(FOLVEX_APP_ID org.harbelin.Folvex)
set(FOLVEX_RELEASE_DATE 2026-12-13)
set(folvex_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(folvex_packaging_build ${PROJECT_BINARY_DIR}/packaging)

# Executables and help file, with a relative link in bin for each executable. The links are
# made once in the build tree and installed as links.
file(MAKE_DIRECTORY ${folvex_packaging_build}/bin)
foreach(executable folvex folvex-sync)
    if(TARGET ${executable})
        install(TARGETS ${executable} RUNTIME DESTINATION ${FOLVEX_PRIVATE_DIR})
        file(CREATE_LINK ../${FOLVEX_PRIVATE_DIR}/${executable} ${folvex_packaging_build}/bin/${executable}
            SYMBOLIC)
        install(FILES ${folvex_packaging_build}/bin/${executable} DESTINATION bin)
    endif()
endforeach()
set(folvex_help_installed OFF)
foreach(help_target folvex_help folvex-help-rcc)
    if(TARGET ${help_target} AND DEFINED FOLVEX_HELP_FILE)
        install(FILES ${FOLVEX_HELP_FILE} DESTINATION ${FOLVEX_PRIVATE_DIR})
        set(folvex_help_installed ON)
        break()
    endif()
endforeach()

# The applications-menu entry carries the AppStream id as its name.
install(FILES ${folvex_packaging_dir}/folvex.desktop
    DESTINATION share/applications RENAME ${FOLVEX_APP_ID}.desktop)
configure_file(${folvex_packaging_dir}/${FOLVEX_APP_ID}.metainfo.xml
    ${folvex_packaging_build}/${FOLVEX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${folvex_packaging_build}/${FOLVEX_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# Icons: the scalable picture, and a 48 px one rendered from it for menus that want pixels.
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/folvex.svg DESTINATION share/icons/hicolor/scalable/apps)
add_executable(folvex-svgtopng ${folvex_packaging_dir}/svgtopng.cpp)
target_link_libraries(folvex-svgtopng PRIVATE folvex_options Qt6::Gui Qt6::Svg)
set(folvex_png_icon ${folvex_packaging_build}/folvex-48.png)
add_custom_command(OUTPUT ${folvex_png_icon}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:folvex-svgtopng> ${PROJECT_SOURCE_DIR}/resources/icons/folvex.svg ${folvex_png_icon} 48
    DEPENDS folvex-svgtopng ${PROJECT_SOURCE_DIR}/resources/icons/folvex.svg
    COMMENT "Rendering the 48 px program icon")
add_custom_target(folvex-icons ALL DEPENDS ${folvex_png_icon})
install(FILES ${folvex_png_icon} DESTINATION share/icons/hicolor/48x48/apps RENAME folvex.png)

# Installing into a fresh prefix yields a program that runs and finds its help.
if(FOLVEX_BUILD_TESTS)
    add_test(NAME install_layout
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${PROJECT_BINARY_DIR}/install-check
                -DAPP_ID=${FOLVEX_APP_ID} -DPRIVATE_DIR=${FOLVEX_PRIVATE_DIR}
                -DWITH_SYNC=$<TARGET_EXISTS:folvex-sync> -DWITH_HELP=${folvex_help_installed}
                -DVERSION=${PROJECT_VERSION}
                -P ${CMAKE_CURRENT_LIST_DIR}/CheckInstall.cmake)
    set_tests_properties(install_layout PROPERTIES TIMEOUT 300)

    # The validators are optional: where they are installed, the two files must pass them.
    find_program(FOLVEX_APPSTREAMCLI appstreamcli)
    if(FOLVEX_APPSTREAMCLI)
        add_test(NAME install_metainfo_valid
            COMMAND ${FOLVEX_APPSTREAMCLI} validate --no-net ${folvex_packaging_build}/${FOLVEX_APP_ID}.metainfo.xml)
    endif()
    find_program(FOLVEX_DESKTOP_FILE_VALIDATE desktop-file-validate)
    if(FOLVEX_DESKTOP_FILE_VALIDATE)
        add_test(NAME install_desktop_entry_valid
            COMMAND ${FOLVEX_DESKTOP_FILE_VALIDATE} ${folvex_packaging_dir}/folvex.desktop)
    endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME folvex)
set(CPACK_PACKAGE_VENDOR Harbelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Harbelin <support@folvex.harbelin.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps one-way copies of files up to date")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Folvex copies synchronization sets (a source file or folder and a destination) every few "
    "minutes, at a set time, or on demand from its tray icon, with numbered revisions, wildcard "
    "filters and an event log. folvex-sync runs the same sets from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Harbelin <support@folvex.harbelin.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://folvex.harbelin.example)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6svg6 (>= 6.4), libc6 (>= 2.34), libstdc++6 (>= 12)")
include(CPack)
