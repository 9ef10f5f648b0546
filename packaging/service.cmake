# Writes the file server's service unit with the paths of this install (run
# by cmake --install, after install.cmake has named the folders).
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(BRUMLOW "${prefix}/${MILL_BINDIR}/brumlow")
set(unit "$ENV{DESTDIR}${prefix}/lib/systemd/system/brumlow.service")
message(STATUS "Installing: ${unit}")
configure_file("${MILL_SERVICE_IN}" "${unit}" @ONLY)
