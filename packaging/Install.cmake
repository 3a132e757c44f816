# Install rules (cmake --install, GNUInstallDirs) and the Debian package (cpack -G DEB).
# Included last from the top-level list file, once every program target exists.
#
#   <bindir>        palisar-browser, quillet, tandrel, regsvr, palisar-configcheck, and
#                   palisar-setup-user (registers the filter for a user, prepares the
#                   default settings document)
#   <libdir>        libpalisar.so, the filter the browser loads
#   <libexecdir>/palisar   palisar-prepare-settings (palisar-setup-user runs it)
#   <datadir>/palisar      Tips.tip and help/ (Quillet finds them from bin/ as ../share/palisar)
#   <datadir>/applications and icons/hicolor/scalable/apps: a desktop entry and an icon
#                   for each program with a window
set(_palisar_dir ${PROJECT_SOURCE_DIR})

install(TARGETS regsvr palisar-configcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS palisar LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

file(RELATIVE_PATH PALISAR_BIN_TO_LIBDIR "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
file(RELATIVE_PATH PALISAR_BIN_TO_LIBEXECDIR "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/palisar")
if(PALISAR_BIN_TO_LIBDIR STREQUAL "")
    set(PALISAR_BIN_TO_LIBDIR ".")
endif()
set(BIN_TO_LIBDIR ${PALISAR_BIN_TO_LIBDIR})
set(BIN_TO_LIBEXECDIR ${PALISAR_BIN_TO_LIBEXECDIR})
configure_file(${_palisar_dir}/packaging/palisar-setup-user.in
               ${PROJECT_BINARY_DIR}/packaging/palisar-setup-user @ONLY)

if(TARGET quillet)
    install(TARGETS palisar-browser quillet tandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(TARGETS palisar-prepare-settings
            RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/palisar)
    install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/palisar-setup-user
            DESTINATION ${CMAKE_INSTALL_BINDIR})

    install(FILES ${_palisar_dir}/editor/data/Tips.tip DESTINATION ${PALISAR_INSTALL_DATADIR})
    file(GLOB _help CONFIGURE_DEPENDS ${_palisar_dir}/editor/help/*.html
         ${_palisar_dir}/editor/help/*.css)
    install(FILES ${_help} DESTINATION ${PALISAR_INSTALL_DATADIR}/help)

    foreach(program quillet tandrel palisar-browser)
        install(FILES ${_palisar_dir}/packaging/desktop/${program}.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    endforeach()
    set(_icons_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${_palisar_dir}/editor/icons/program.svg DESTINATION ${_icons_dir}
            RENAME quillet.svg)
    install(FILES ${_palisar_dir}/locator/icons/locator.svg DESTINATION ${_icons_dir}
            RENAME tandrel.svg)
    install(FILES ${_palisar_dir}/editor/icons/browser.svg DESTINATION ${_icons_dir}
            RENAME palisar-browser.svg)
endif()

# The Debian package: the same files under /usr. Shared-library dependencies come from
# dpkg-shlibdeps; what the programs load at run time without linking it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palisar)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_VERSION ${PALISAR_PRODUCT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps advertising out of a web browser")
set(CPACK_PACKAGE_DESCRIPTION
    "Palisar is a filter library that a web browser loads into every window: it refuses \
banned sites (or every site that is not allowed), banners from foreign hosts and pop-up \
windows, can keep the browser closed in a daily interval and can guard its start with a \
password. The package holds the filter, palisar-browser (a QtWebEngine browser that loads \
it), Quillet (the settings editor) and Tandrel (records where the settings live).")
set(CPACK_PACKAGE_CONTACT "Korvane <${PALISAR_FEEDBACK_ADDRESS}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core")
include(CPack)

# The installed programs, run from a scratch root under a virtual X display.
find_program(PALISAR_XVFB_RUN xvfb-run)
find_program(PALISAR_XDOTOOL xdotool)
find_program(PALISAR_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(TARGET quillet AND PALISAR_XVFB_RUN AND PALISAR_XDOTOOL AND PALISAR_DESKTOP_FILE_VALIDATE)
    add_test(NAME installed_programs_run
        COMMAND ${PALISAR_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                ${_palisar_dir}/packaging/tests/installed-programs.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(installed_programs_run PROPERTIES LABELS "install;xvfb;e2e" TIMEOUT 400)
elseif(TARGET quillet)
    message(WARNING "xvfb-run, xdotool or desktop-file-validate missing: installed_programs_run "
                    "is left out")
endif()
