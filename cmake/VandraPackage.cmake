# The Debian packages (CPack, "cpack -G DEB" in the build tree; the plain
# build is reused), one per install component of cmake/VandraInstall.cmake:
#
#   vandra      the server vandras (its unit, PAM service and system account),
#               the command-line tool vandra, their libraries and data; the
#               maintainer scripts of packaging/deb make the account "vandra"
#               and /var/lib/vandra and enable and start the service through
#               deb-systemd-helper and deb-systemd-invoke (policy-rc.d obeyed).
#   vandra-gui  the client vandrac, the desktop program vandrag and the file
#               managers' helper vandra-classify, with Qt: a server host
#               installs vandra alone.
#
# Both carry the copyright and the changelog in /usr/share/doc/<package> and
# gzip'd manual pages; scripts/package-test.sh checks them with lintian.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vandra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VANDRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANDRA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Absolute destinations (/etc/pam.d) go into the package's tree too.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL base gui)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_BASE_PACKAGE_NAME vandra)
set(CPACK_DEBIAN_BASE_FILE_NAME DEB-DEFAULT)
set(CPACK_COMPONENT_BASE_DESCRIPTION
    "file classification and disk space analysis: server and command-line tool
The server vandras keeps classification commands, periodic jobs, batch
commands and disk space monitors, runs them and stores every report; it
serves clients over TLS and browsers over HTTPS (its web interface). The
command-line tool vandra classifies folders, disks and network shares,
saves HTML, PDF, Excel, CSV, XML and text reports and a report database,
and administers a server. The graphical programs are in vandra-gui.")
# Loaded on first use (ZRK_SharedLibrary), so dpkg-shlibdeps cannot see them;
# the PAM configuration the service file includes; the embedded database's
# ODBC driver; the font of PDF reports; the helpers of the maintainer scripts.
set(CPACK_DEBIAN_BASE_PACKAGE_DEPENDS
    "libcurl4, libmicrohttpd12, libgnutls30, libsmbclient, libavahi-client3, libpam-runtime, libsqliteodbc, fonts-dejavu-core, shared-mime-info, adduser, init-system-helpers (>= 1.54~)")
set(CPACK_DEBIAN_BASE_PACKAGE_RECOMMENDS "odbc-postgresql, cifs-utils")
set(CPACK_DEBIAN_BASE_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/deb/postinst
    ${PROJECT_SOURCE_DIR}/packaging/deb/prerm ${PROJECT_SOURCE_DIR}/packaging/deb/postrm
    ${PROJECT_SOURCE_DIR}/packaging/deb/conffiles)

set(CPACK_DEBIAN_GUI_PACKAGE_NAME vandra-gui)
set(CPACK_DEBIAN_GUI_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_GUI_DESCRIPTION
    "file classification and disk space analysis: client and desktop programs
vandrac is the window of one Vandra server: its counters, commands,
periodic jobs, disk space monitors, reports and their analysis. vandrag
classifies files on this machine without a server: profiles, the results
tree, charts, top files, exports and file actions; vandra-classify is its
Classify Files entry in the file managers.")
# The exact build of the libraries in vandra (they live in /usr/lib/vandra).
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "vandra (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_GUI_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/deb/gui/postinst
    ${PROJECT_SOURCE_DIR}/packaging/deb/gui/postrm)
include(CPack)
