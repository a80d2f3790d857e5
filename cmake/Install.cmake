# Installation on a Linux desktop and the Debian package.
#
# Layout under the prefix: the programs with the files that belong beside them (the DTD's
# master copy, help pages) in lib/varnexcw, reached through links in bin; the desktop entry,
# hicolor icons, AppStream metainfo, manual pages and the package's documents under share.
include(GNUInstallDirs)

set(CORVANE_PROGRAM_DIR "lib/varnexcw" CACHE STRING "Folder of the programs and the files beside them, under the prefix")
set(CORVANE_PACKAGE_MAINTAINER "Corvane <varnex@corvane.net>" CACHE STRING "Maintainer of the Debian package")
set(CORVANE_PACKAGING_PREFIX "/usr" CACHE STRING "Installation prefix inside the Debian package")

set(packaging_src ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
set(PROGRAM_DIR ${CORVANE_PACKAGING_PREFIX}/${CORVANE_PROGRAM_DIR})
set(PROGRAM_PATH ${PROGRAM_DIR}/varnexcw)
# The exit statuses named in the manual page are the program's own constants.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/app/StartupSequence.h exit_lines REGEX "ExitCode = [0-9]+;")
foreach(line ${exit_lines})
  string(REGEX MATCH "k([A-Za-z]+)ExitCode = ([0-9]+)" _ "${line}")
  if(CMAKE_MATCH_1 STREQUAL "StartupStopped")
    set(STARTUP_STOPPED ${CMAKE_MATCH_2})
  elseif(CMAKE_MATCH_1 STREQUAL "ConfigLoadFailed")
    set(CONFIG_FAILED ${CMAKE_MATCH_2})
  endif()
endforeach()
if(NOT STARTUP_STOPPED OR NOT CONFIG_FAILED)
  message(FATAL_ERROR "Install.cmake: no exit-code constants found in src/app/StartupSequence.h for the manual page")
endif()

# Programs, and what the program finds beside itself.
install(TARGETS varnexcw varnexcw-demo RUNTIME DESTINATION ${CORVANE_PROGRAM_DIR})
install(FILES ${CORVANE_CONFIG_DTD} DESTINATION ${CORVANE_PROGRAM_DIR})
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/help)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help DESTINATION ${CORVANE_PROGRAM_DIR})
endif()
file(MAKE_DIRECTORY ${packaging_out}/bin)
file(RELATIVE_PATH bin_to_programs /${CMAKE_INSTALL_BINDIR} /${CORVANE_PROGRAM_DIR})
foreach(program varnexcw varnexcw-demo)
  file(CREATE_LINK ${bin_to_programs}/${program} ${packaging_out}/bin/${program} SYMBOLIC)
  install(FILES ${packaging_out}/bin/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Desktop entry, AppStream metainfo.
install(FILES ${packaging_src}/varnexcw.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${packaging_src}/net.corvane.varnexcw.metainfo.xml.in
               ${packaging_out}/net.corvane.varnexcw.metainfo.xml @ONLY)
install(FILES ${packaging_out}/net.corvane.varnexcw.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the SVG, and the usual PNG sizes drawn from it.
set(icon_svg ${PROJECT_SOURCE_DIR}/resources/icons/varnexcw.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(pngs)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${packaging_out}/icons/${size}x${size}/varnexcw.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
      DEPENDS ${icon_svg} VERBATIM)
    list(APPEND pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(corvane_icons ALL DEPENDS ${pngs})
else()
  message(WARNING "rsvg-convert not found (librsvg2-bin): the PNG icons are not built or installed")
endif()

# Manual pages and the package's documents, compressed as Debian wants them (gzip -9n).
configure_file(${packaging_src}/changelog.in ${packaging_out}/changelog @ONLY)
set(gzipped)
foreach(page varnexcw varnexcw-demo)
  configure_file(${packaging_src}/${page}.1.in ${packaging_out}/${page}.1 @ONLY)
  list(APPEND gzipped ${page}.1)
endforeach()
list(APPEND gzipped changelog)
set(gz_outputs)
foreach(name ${gzipped})
  add_custom_command(OUTPUT ${packaging_out}/${name}.gz
    COMMAND gzip -9nc ${name} > ${name}.gz
    DEPENDS ${packaging_out}/${name} WORKING_DIRECTORY ${packaging_out})
  list(APPEND gz_outputs ${packaging_out}/${name}.gz)
endforeach()
add_custom_target(corvane_packaging_docs ALL DEPENDS ${gz_outputs})
install(FILES ${packaging_out}/varnexcw.1.gz ${packaging_out}/varnexcw-demo.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/changelog.gz ${packaging_src}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varnexcw)

# The Debian package.
configure_file(${packaging_src}/postinst.in ${packaging_out}/deb/postinst @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnexcw)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "connection wizard for the Varnex VPN service")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Logs a Varnex subscriber in at the service's authentication center, dials"
  "the L2TP VPN through NetworkManager, checks the fixed address the server"
  "assigned, adds the chosen routes through the tunnel, keeps the tunnel alive"
  "and sits in the system tray. Texts in English, Korean and Chinese."
  ""
  "Includes varnexcw-demo: the wizard against a substitute authentication"
  "center and a simulated VPN service, for a first look on any desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CORVANE_PACKAGING_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The VPN plugin is loaded by NetworkManager, setcap runs in postinst, and the SVG icons are
# drawn by Qt's SVG plugins loaded at run time: none shows in the binaries' library needs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "network-manager-l2tp, libcap2-bin, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging_out}/deb/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
