# The Debian package (CPack, "cpack -G DEB" in the build tree; the plain build
# is reused): every installed file of cmake/VandraInstall.cmake under /usr,
# the PAM service in /etc/pam.d, and the maintainer scripts of packaging/deb
# that make the system account "vandra" and /var/lib/vandra on install and
# enable the service where systemd runs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vandra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "File classification and disk space analysis: server and command-line tool")
set(CPACK_PACKAGE_DESCRIPTION
    "Vandra classifies files and analyses disk space: the server vandras keeps classification commands, periodic jobs and space monitors, runs them and stores their reports; vandra runs classifications and administers the server.")
set(CPACK_PACKAGE_CONTACT "Vandra developers <root@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Absolute destinations (/etc/pam.d) go into the package's tree too.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# Loaded on first use (ZRK_SharedLibrary), so dpkg-shlibdeps cannot see them;
# the PAM configuration the service file includes; the embedded database's
# ODBC driver; the font of PDF reports.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcurl4, libmicrohttpd12, libgnutls30, libsmbclient, libavahi-client3, libpam-runtime, libsqliteodbc, fonts-dejavu-core, shared-mime-info, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql, cifs-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/deb/postinst
    ${PROJECT_SOURCE_DIR}/packaging/deb/prerm ${PROJECT_SOURCE_DIR}/packaging/deb/postrm
    ${PROJECT_SOURCE_DIR}/packaging/deb/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
