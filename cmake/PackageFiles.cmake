# What any folder can add to the installation and the Debian package (packaging/Install.cmake
# puts them together once every program exists):
#
#   palisar_install_conffile(FILE DESTINATION <dir under sysconfdir> [RENAME <name>])
#       installs a configuration file below the system configuration folder (/etc for the
#       package: native-messaging host manifests, browser policies) and marks it a conffile
#       of the package, so an administrator's edit survives upgrades.
#   palisar_package_relation(DEPENDS|RECOMMENDS|SUGGESTS <relation>...)
#       adds to the package's relations what the programs need without linking it (found by
#       dpkg-shlibdeps otherwise): a helper process, a program started at run time.
include_guard(GLOBAL)

function(palisar_install_conffile file)
    cmake_parse_arguments(C "" "DESTINATION;RENAME" "" ${ARGN})
    if(NOT C_DESTINATION)
        message(FATAL_ERROR "palisar_install_conffile: DESTINATION is required")
    endif()
    get_filename_component(_name "${file}" NAME)
    if(C_RENAME)
        set(_name ${C_RENAME})
    endif()
    # Below the prefix where the system configuration folder is (an installation into
    # /usr/local or a home folder, moved with --prefix); its own folder for /usr (/etc).
    if(CMAKE_INSTALL_FULL_SYSCONFDIR STREQUAL "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}")
        set(_dir "${CMAKE_INSTALL_SYSCONFDIR}/${C_DESTINATION}")
    else()
        set(_dir "${CMAKE_INSTALL_FULL_SYSCONFDIR}/${C_DESTINATION}")
    endif()
    install(FILES ${file} DESTINATION "${_dir}" RENAME ${_name})
    set_property(GLOBAL APPEND PROPERTY PALISAR_CONFFILES
                 "${CMAKE_INSTALL_FULL_SYSCONFDIR}/${C_DESTINATION}/${_name}")
endfunction()

function(palisar_package_relation kind)
    if(NOT kind MATCHES "^(DEPENDS|RECOMMENDS|SUGGESTS)$")
        message(FATAL_ERROR "palisar_package_relation: DEPENDS, RECOMMENDS or SUGGESTS, not ${kind}")
    endif()
    set_property(GLOBAL APPEND PROPERTY PALISAR_PACKAGE_${kind} ${ARGN})
endfunction()
