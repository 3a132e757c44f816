# Install rules (cmake --install, GNUInstallDirs) and the Debian package (scripts/package.sh:
# the release tree, configured for /usr, then cpack -G DEB). Included last from the
# top-level list file, once every program target exists. Other folders add files with the
# functions of cmake/PackageFiles.cmake (conffiles, package relations).
#
#   <bindir>               palisar-browser, quillet, tandrel, palisar-regsvr (regsvr of the
#                          build tree), palisar-configcheck, palisar-setup-user
#   <sbindir>              palisar-setup-machine (the package's set-up for every user)
#   <libdir>/palisar       libpalisar.so, the filter the browser loads: a private plugin,
#                          no shared library of the system's (no soname, no ldconfig)
#   <libexecdir>/palisar   palisar-prepare-settings (the set-up scripts run it)
#   <datadir>/palisar      Tips.tip and help/
#   <datadir>/applications, icons/hicolor/scalable/apps, metainfo
#                          a desktop entry and an icon for each program with a window;
#                          AppStream metadata for Quillet and the browser
#   <mandir>/man1, man8    the man pages, compressed
#   <datadir>/doc/palisar  copyright, changelog.gz
#   <sysconfdir>/palisar/Palisar.xml
#                          the system document (a conffile): every user's settings until
#                          the user records another
set(_palisar_dir ${PROJECT_SOURCE_DIR})
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_generated ${PROJECT_BINARY_DIR}/packaging)
set(PALISAR_INSTALL_PKGLIBDIR ${CMAKE_INSTALL_LIBDIR}/palisar)
set(PALISAR_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/palisar)
set(PALISAR_SYSTEM_DOCUMENT ${CMAKE_INSTALL_FULL_SYSCONFDIR}/palisar/Palisar.xml)

# The scripts find the other files from their own folder, so that an installation moved as
# a whole (or unpacked under a scratch root) still works.
function(_palisar_relative variable from to)
    file(RELATIVE_PATH _path "${from}" "${to}")
    if(_path STREQUAL "")
        set(_path ".")
    endif()
    set(${variable} ${_path} PARENT_SCOPE)
endfunction()
_palisar_relative(BIN_TO_PKGLIBDIR ${CMAKE_INSTALL_FULL_BINDIR}
                  ${CMAKE_INSTALL_PREFIX}/${PALISAR_INSTALL_PKGLIBDIR})
_palisar_relative(BIN_TO_LIBEXECDIR ${CMAKE_INSTALL_FULL_BINDIR}
                  ${CMAKE_INSTALL_PREFIX}/${PALISAR_INSTALL_LIBEXECDIR})
_palisar_relative(SBIN_TO_PKGLIBDIR ${CMAKE_INSTALL_FULL_SBINDIR}
                  ${CMAKE_INSTALL_PREFIX}/${PALISAR_INSTALL_PKGLIBDIR})
_palisar_relative(SBIN_TO_LIBEXECDIR ${CMAKE_INSTALL_FULL_SBINDIR}
                  ${CMAKE_INSTALL_PREFIX}/${PALISAR_INSTALL_LIBEXECDIR})
_palisar_relative(SBIN_TO_BINDIR ${CMAKE_INSTALL_FULL_SBINDIR} ${CMAKE_INSTALL_FULL_BINDIR})
_palisar_relative(SBIN_TO_SYSCONFDIR ${CMAKE_INSTALL_FULL_SBINDIR} ${CMAKE_INSTALL_FULL_SYSCONFDIR})
configure_file(${_packaging}/palisar-setup-user.in ${_generated}/palisar-setup-user @ONLY)
configure_file(${_packaging}/palisar-setup-machine.in ${_generated}/palisar-setup-machine @ONLY)

# The installed name of regsvr says whose it is; the build tree keeps the tool's own name.
add_executable(palisar-regsvr ${_palisar_dir}/filter/regsvr/main.cpp)
target_include_directories(palisar-regsvr PRIVATE ${_palisar_dir}/filter/include)
target_link_libraries(palisar-regsvr
    PRIVATE platform_host platform_registry palisar_program_info palisar_common)

install(TARGETS palisar-regsvr palisar-configcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS palisar LIBRARY DESTINATION ${PALISAR_INSTALL_PKGLIBDIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The system document: the built-in default document, written by the build.
add_executable(palisar_write_default_document ${_packaging}/tools/WriteDefaultDocument.cpp)
target_link_libraries(palisar_write_default_document PRIVATE palisar_config palisar_common)
add_custom_command(OUTPUT ${_generated}/Palisar.xml
    COMMAND palisar_write_default_document ${_generated}/Palisar.xml
    DEPENDS palisar_write_default_document
    COMMENT "Writing the system settings document")

# Man pages, compressed as policy wants (gzip -9, no name or time stamp in the header).
set(_man_pages palisar-browser.1 quillet.1 tandrel.1 palisar-regsvr.1 palisar-configcheck.1
               palisar-setup-user.1 palisar-setup-machine.8 palisar-native-host.1
               palisar-setup-browsers.8)
set(_man_outputs)
foreach(page ${_man_pages})
    set(_out ${_generated}/man/${page}.gz)
    add_custom_command(OUTPUT ${_out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated}/man
        COMMAND gzip -9nc ${_packaging}/man/${page} > ${_out}
        DEPENDS ${_packaging}/man/${page}
        VERBATIM)
    list(APPEND _man_outputs ${_out})
    string(REGEX REPLACE ".*\\.([0-9])$" "\\1" _section ${page})
    install(FILES ${_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section})
endforeach()

set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/palisar)
configure_file(${_packaging}/debian/copyright ${_generated}/copyright @ONLY)
configure_file(${_packaging}/debian/changelog ${_generated}/changelog @ONLY)
add_custom_command(OUTPUT ${_generated}/changelog.gz
    COMMAND gzip -9nc ${_generated}/changelog > ${_generated}/changelog.gz
    DEPENDS ${_packaging}/debian/changelog ${_generated}/changelog
    VERBATIM)
add_custom_target(palisar_package_files ALL
    DEPENDS ${_generated}/Palisar.xml ${_generated}/changelog.gz ${_man_outputs})
install(FILES ${_generated}/copyright ${_generated}/changelog.gz DESTINATION ${_docdir})
palisar_install_conffile(${_generated}/Palisar.xml DESTINATION palisar)

if(TARGET quillet)
    install(TARGETS palisar-browser quillet tandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(TARGETS palisar-prepare-settings RUNTIME DESTINATION ${PALISAR_INSTALL_LIBEXECDIR})
    install(PROGRAMS ${_generated}/palisar-setup-user DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(PROGRAMS ${_generated}/palisar-setup-machine DESTINATION ${CMAKE_INSTALL_SBINDIR})

    install(FILES ${_palisar_dir}/editor/data/Tips.tip DESTINATION ${PALISAR_INSTALL_DATADIR})
    file(GLOB _help CONFIGURE_DEPENDS ${_palisar_dir}/editor/help/*.html
         ${_palisar_dir}/editor/help/*.css)
    install(FILES ${_help} DESTINATION ${PALISAR_INSTALL_DATADIR}/help)

    foreach(program quillet tandrel palisar-browser)
        install(FILES ${_packaging}/desktop/${program}.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    endforeach()
    foreach(component example.korvane.Quillet example.korvane.PalisarBrowser)
        configure_file(${_packaging}/metainfo/${component}.metainfo.xml.in
                       ${_generated}/metainfo/${component}.metainfo.xml @ONLY)
        install(FILES ${_generated}/metainfo/${component}.metainfo.xml
                DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    endforeach()
    set(_icons_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${_palisar_dir}/editor/icons/program.svg DESTINATION ${_icons_dir}
            RENAME quillet.svg)
    install(FILES ${_palisar_dir}/locator/icons/locator.svg DESTINATION ${_icons_dir}
            RENAME tandrel.svg)
    install(FILES ${_palisar_dir}/editor/icons/browser.svg DESTINATION ${_icons_dir}
            RENAME palisar-browser.svg)
endif()

# ---- The Debian package ------------------------------------------------------------------
# The files above under the prefix the tree was configured for (scripts/package.sh: /usr).
# Shared-library dependencies come from dpkg-shlibdeps: Qt's libraries, libqt6svg6 with the
# icon plugins among them, and libqt6webenginecore6-bin, the engine's helper process, which
# the engine library's own shlibs name. What the programs need without linking it is named
# here and through palisar_package_relation; naming what dpkg-shlibdeps finds as well would
# list it twice.
palisar_package_relation(DEPENDS
    # xdg-open: Quillet's Help > Contents, "On the Web" and double-clicked sites.
    xdg-utils)
palisar_package_relation(RECOMMENDS fonts-dejavu-core)

get_property(_depends GLOBAL PROPERTY PALISAR_PACKAGE_DEPENDS)
get_property(_recommends GLOBAL PROPERTY PALISAR_PACKAGE_RECOMMENDS)
get_property(_suggests GLOBAL PROPERTY PALISAR_PACKAGE_SUGGESTS)
foreach(kind _depends _recommends _suggests)
    list(REMOVE_DUPLICATES ${kind})
    list(JOIN ${kind} ", " ${kind})
endforeach()

# The conffiles, and the maintainer scripts (they set the filter up for every user).
get_property(_conffiles GLOBAL PROPERTY PALISAR_CONFFILES)
list(JOIN _conffiles "\n" _conffiles_text)
file(WRITE ${_generated}/control/conffiles "${_conffiles_text}\n")
foreach(script postinst prerm postrm triggers)
    configure_file(${_packaging}/debian/${script} ${_generated}/control/${script} COPYONLY)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palisar)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_VERSION ${PALISAR_PRODUCT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps advertising out of a web browser")
# Lines of at most 80 columns, as policy asks; an empty line is a paragraph break.
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Palisar is a filter that a web browser loads into every window: it refuses
banned sites (or every site that is not allowed), banners from foreign hosts
and pop-up windows, can keep the browser closed in a daily interval and can
guard its start with a password.
.
The package holds the filter, palisar-browser (a QtWebEngine browser that
loads it), Quillet (the settings editor) and Tandrel (records where the
settings live). It sets the filter up for every user of the machine, with
/etc/palisar/Palisar.xml as their settings until a user records another.")
set(PALISAR_PACKAGE_MAINTAINER "Korvane <${PALISAR_FEEDBACK_ADDRESS}>" CACHE STRING
    "The package's Maintainer field: whoever builds and looks after the package")
set(CPACK_PACKAGE_CONTACT "${PALISAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PALISAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PALISAR_SITE_ADDRESS}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${_recommends}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${_suggests}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${_generated}/control/conffiles ${_generated}/control/postinst
    ${_generated}/control/prerm ${_generated}/control/postrm ${_generated}/control/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# ---- Tests of the installation -----------------------------------------------------------
# The installed programs, run from a scratch root under a virtual X display.
find_program(PALISAR_XVFB_RUN xvfb-run)
find_program(PALISAR_XDOTOOL xdotool)
find_program(PALISAR_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(TARGET quillet AND PALISAR_XVFB_RUN AND PALISAR_XDOTOOL AND PALISAR_DESKTOP_FILE_VALIDATE)
    add_test(NAME installed_programs_run
        COMMAND ${PALISAR_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                ${_packaging}/tests/installed-programs.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(installed_programs_run PROPERTIES LABELS "install;xvfb;e2e" TIMEOUT 400)
elseif(TARGET quillet)
    message(WARNING "xvfb-run, xdotool or desktop-file-validate missing: installed_programs_run "
                    "is left out")
endif()

# Every program's command line, on a machine without a display.
if(TARGET quillet)
    palisar_add_test(palisar_program_options_tests
        SOURCES ${_packaging}/tests/ProgramOptionsTest.cpp
        LIBS palisar_testsupport)
    target_compile_definitions(palisar_program_options_tests PRIVATE
        PALISAR_BROWSER_PATH="$<TARGET_FILE:palisar-browser>"
        QUILLET_PATH="$<TARGET_FILE:quillet>"
        TANDREL_PATH="$<TARGET_FILE:tandrel>"
        REGSVR_PATH="$<TARGET_FILE:regsvr>"
        PALISAR_REGSVR_PATH="$<TARGET_FILE:palisar-regsvr>"
        CONFIGCHECK_PATH="$<TARGET_FILE:palisar-configcheck>"
        PREPARE_SETTINGS_PATH="$<TARGET_FILE:palisar-prepare-settings>"
        SETUP_USER_PATH="${_generated}/palisar-setup-user"
        SETUP_MACHINE_PATH="${_generated}/palisar-setup-machine"
        NATIVE_HOST_PATH="$<TARGET_FILE:palisar-native-host>")
    add_dependencies(palisar_program_options_tests palisar-browser quillet tandrel regsvr
                     palisar-regsvr palisar-configcheck palisar-prepare-settings
                     palisar-native-host)
endif()

# The Debian package: built from the release tree, checked by lintian and the validators,
# installed into a scratch root with its maintainer scripts. Not in the sanitizer trees:
# the package is built from its own tree whichever tree runs the test.
find_program(PALISAR_LINTIAN lintian)
find_program(PALISAR_APPSTREAMCLI appstreamcli)
if(TARGET quillet AND PALISAR_SANITIZE STREQUAL "" AND PALISAR_LINTIAN AND PALISAR_APPSTREAMCLI
   AND PALISAR_DESKTOP_FILE_VALIDATE)
    add_test(NAME debian_package_checked
        COMMAND ${_packaging}/tests/package-check.sh ${PROJECT_SOURCE_DIR})
    set_tests_properties(debian_package_checked PROPERTIES LABELS "package;install" TIMEOUT 1800)
elseif(TARGET quillet AND PALISAR_SANITIZE STREQUAL "")
    message(WARNING "lintian, appstreamcli or desktop-file-validate missing: "
                    "debian_package_checked is left out (scripts/setup.sh installs them)")
endif()
