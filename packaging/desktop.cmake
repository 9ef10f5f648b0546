# Writes the desktop entry with the paths of this install (run by
# cmake --install, after install.cmake has named the folders).
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(MILL_HOST "${prefix}/${MILL_BINDIR}/mill-host")
set(MILL_PLUGINS "${prefix}/${MILL_LIBDIR}")
set(entry "$ENV{DESTDIR}${prefix}/${MILL_APPDIR}/mill-host.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${MILL_DESKTOP_IN}" "${entry}" @ONLY)
