# The installed system (GNUInstallDirs):
#   bin/                     mill-host, milldb, brumlow
#   lib/mill/                the shared libraries, both plug-ins, libQuenvale.so
#                            and the collation for the sqlite3 shell
#   share/mill/              the application folder: Report/ and Layout/ (the
#                            layouts every clerk starts from)
#   share/applications/      mill-host.desktop
#   share/icons/hicolor/     the icon
#   share/mill/Kestovan.ini.example
#                            the file server's configuration, to copy into
#                            etc/mill/ (the system's configuration folder)
#   lib/systemd/system/      brumlow.service, the file server as a service
# The programs find the libraries through their RUNPATH and mill-host finds
# share/mill and lib/mill from its own folder. Tests and benchmarks are not
# installed.

set(MILL_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/mill)
set(MILL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/mill)

set(mill_programs mill-host milldb brumlow)
set(mill_libraries milltext milldata millui millgrid millreport milldatabase milldemo)
set(mill_modules Corvessa Dalvren Quenvale millsqlite)

# Builds what the install takes (cmake --build build --target mill-system).
add_custom_target(mill-system DEPENDS ${mill_programs} ${mill_libraries} ${mill_modules})

file(RELATIVE_PATH mill_lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${MILL_INSTALL_LIBDIR})
set_target_properties(${mill_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${mill_lib_from_bin}")

install(TARGETS ${mill_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${mill_libraries} ${mill_modules} LIBRARY DESTINATION ${MILL_INSTALL_LIBDIR})

file(GLOB mill_templates ${CMAKE_SOURCE_DIR}/warehouse/Report/*.rmf)
install(FILES ${mill_templates} DESTINATION ${MILL_INSTALL_DATADIR}/Report)
install(DIRECTORY DESTINATION ${MILL_INSTALL_DATADIR}/Layout)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/mill-host.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The entry names the programs by their installed paths, so it is written at
# install time, under the prefix of that install.
install(CODE "set(MILL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(MILL_LIBDIR \"${MILL_INSTALL_LIBDIR}\")
set(MILL_APPDIR \"${CMAKE_INSTALL_DATADIR}/applications\")
set(MILL_DESKTOP_IN \"${CMAKE_CURRENT_LIST_DIR}/mill-host.desktop.in\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/desktop.cmake)

# The file server: a sample configuration and its service unit, which names
# the installed program and so is written at install time too.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/Kestovan.ini.example DESTINATION ${MILL_INSTALL_DATADIR})
install(CODE "set(MILL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(MILL_SERVICE_IN \"${CMAKE_CURRENT_LIST_DIR}/brumlow.service.in\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/service.cmake)
