# Installing Folvex: the executables and the help file together in lib/folvex (the program
# finds its help beside its own executable, and that folder is the real one even when it is
# started through a link), links to the executables in bin, the applications-menu entry,
# the icons and the AppStream description, the manual pages, the shell completion, the
# systemd user units and the copyright and changelog files; and a Debian package of all
# that with CPack.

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

# Manual pages, with the version and date filled in, compressed as Debian wants them (-n:
# no name or time stamp inside, so the same page gives the same bytes).
set(FOLVEX_MAN_PAGES folvex.1 folvex-sync.1)
set(folvex_man_build ${folvex_packaging_build}/man)
set(folvex_compressed_docs)
foreach(page ${FOLVEX_MAN_PAGES})
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${folvex_man_build}/${page} @ONLY)
    add_custom_command(OUTPUT ${folvex_man_build}/${page}.gz
        COMMAND gzip -9n -c ${folvex_man_build}/${page} > ${folvex_man_build}/${page}.gz
        DEPENDS ${folvex_man_build}/${page}
        COMMENT "Compressing the manual page ${page}")
    list(APPEND folvex_compressed_docs ${folvex_man_build}/${page}.gz)
    install(FILES ${folvex_man_build}/${page}.gz DESTINATION share/man/man1)
endforeach()

# The package's copyright file and changelog, where Debian keeps them for every package.
set(folvex_doc_dir share/doc/folvex)
add_custom_command(OUTPUT ${folvex_packaging_build}/changelog.Debian.gz
    COMMAND gzip -9n -c ${folvex_packaging_dir}/changelog.Debian > ${folvex_packaging_build}/changelog.Debian.gz
    DEPENDS ${folvex_packaging_dir}/changelog.Debian
    COMMENT "Compressing the package changelog")
list(APPEND folvex_compressed_docs ${folvex_packaging_build}/changelog.Debian.gz)
add_custom_target(folvex-docs ALL DEPENDS ${folvex_compressed_docs})
install(FILES ${folvex_packaging_dir}/copyright ${folvex_packaging_build}/changelog.Debian.gz
    DESTINATION ${folvex_doc_dir})
# What lintian is told to let pass, each with its reason in the file.
install(FILES ${folvex_packaging_dir}/lintian-overrides DESTINATION share/lintian/overrides RENAME folvex)

# Completion of folvex-sync's options, loaded by bash-completion on first use.
install(FILES ${folvex_packaging_dir}/folvex-sync.bash-completion
    DESTINATION share/bash-completion/completions RENAME folvex-sync)

# The systemd user service and timer (not enabled). The service names folvex-sync by its
# full path, which is known only when installing: the prefix of a package differs from that
# of the build.
set(FOLVEX_SYSTEMD_USER_DIR lib/systemd/user)
install(FILES ${folvex_packaging_dir}/systemd/folvex-sync.timer DESTINATION ${FOLVEX_SYSTEMD_USER_DIR})
install(CODE "
    set(FOLVEX_INSTALLED_BINDIR \"\${CMAKE_INSTALL_PREFIX}/bin\")
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FOLVEX_SYSTEMD_USER_DIR}/folvex-sync.service\")
    message(STATUS \"Installing: \${unit}\")
    configure_file(\"${folvex_packaging_dir}/systemd/folvex-sync.service.in\" \"\${unit}\" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")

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
# The extended description as the package shows it: lines of at most 80 characters.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Folvex copies synchronization sets, each a source file or folder and a\n"
    "destination, every few minutes, at a set time of the day or week, or on\n"
    "demand from its icon in the notification area. A folder set may keep\n"
    "numbered revisions of older copies and may be filtered with wildcard\n"
    "patterns. Before copying, each run checks that the source and the\n"
    "destination disk are there and have room; its outcome can go to an event\n"
    "log. Copies are replaced whole, so an interrupted run never leaves a\n"
    "half-written file.\n"
    "\n"
    "folvex-sync runs the same sets once from a terminal, a script or the\n"
    "systemd user timer that comes with the package.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A Debian revision makes the changelog changelog.Debian.gz, as for any packaged program.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Harbelin <support@folvex.harbelin.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://folvex.harbelin.example)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies are the packages of the libraries the executables link, as
# dpkg-shlibdeps finds them. Among them libqt6svg6, which also brings the plugins that draw
# the SVG icons (the package check makes sure it stays there).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
