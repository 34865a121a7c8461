# What "cmake --install" puts where, for every deliverable that this tree
# builds: the rules name the programs and libraries of the layout and install
# those whose targets exist, so a program that lands later (vandrac, vandrag)
# is installed, with its desktop file, without a change here.
#
#   bin/                      the programs, RPATH $ORIGIN/../<libdir>/vandra
#   <libdir>/vandra/          our shared libraries (private: generic names such
#                             as libzrk.so stay out of the system's folder, so
#                             no ldconfig trigger is needed)
#   share/vandra/             modules, web resources, help (each layer's rules),
#                             the unit's drop-in for file actions on every
#                             account's files (vandras-file-actions.conf)
#   share/applications/       a .desktop file per GUI program that is built
#   share/man/man1/           a page per program (gzip -9n), made from its
#                             help and packaging/man/<program>.h2m
#   share/doc/<package>/      copyright and changelog.gz of each package
#   the systemd unit          <prefix>/lib/systemd/system for the prefixes
#                             systemd reads (/usr, /usr/local), else
#                             /etc/systemd/system; ExecStart names the
#                             program under the prefix given at install time
#   /etc/pam.d/vandra         the PAM service (PAM reads only /etc/pam.d)
#   <prefix>/lib/sysusers.d/  the system account "vandra" the service runs as
#
# Every file belongs to one of two components, the two Debian packages
# (cmake/VandraPackage.cmake): "base" (the server, the command-line tool,
# their libraries and data; the default of every install rule) and "gui"
# (vandrac, vandrag, vandra-classify, libwpqg, libvdrg, desktop files), so
# that a server host needs no Qt.
#
# VANDRA_SYSTEMD_UNIT_DIR and VANDRA_PAM_DIR override the two system folders.
# Install into a staging root with DESTDIR (the package does).
include(GNUInstallDirs)

set(VANDRA_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/vandra)
set(VANDRA_SYSTEMD_UNIT_DIR "" CACHE PATH "Folder of the systemd unit (empty: chosen from the install prefix)")
set(VANDRA_PAM_DIR "/etc/pam.d" CACHE PATH "Folder of the PAM service file")

# Programs and libraries of the layout (docs/ARCHITECTURE.md, Layers).
set(VANDRA_PROGRAMS vandras vandra vandrac vandrag vandra-classify)
set(VANDRA_LIBRARIES zrk wpq wpqg vdr vdrg)
# What needs Qt: the "gui" component (package vandra-gui).
set(VANDRA_GUI_TARGETS vandrac vandrag vandra-classify wpqg vdrg)
# The GUI programs' desktop files (platform/libwpqg/desktop).
set(VANDRA_DESKTOP_PROGRAMS vandrac vandrag)

# The component of a program or library.
function(vandra_component target out)
  if(target IN_LIST VANDRA_GUI_TARGETS)
    set(${out} gui PARENT_SCOPE)
  else()
    set(${out} base PARENT_SCOPE)
  endif()
endfunction()

function(vandra_install)
  file(RELATIVE_PATH to_lib /${CMAKE_INSTALL_BINDIR} /${VANDRA_INSTALL_LIBDIR})
  foreach(library ${VANDRA_LIBRARIES})
    if(TARGET ${library})
      vandra_component(${library} component)
      set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${library} LIBRARY DESTINATION ${VANDRA_INSTALL_LIBDIR} NAMELINK_SKIP COMPONENT ${component})
    endif()
  endforeach()
  set(desktop_files)
  foreach(program ${VANDRA_PROGRAMS})
    if(NOT TARGET ${program})
      continue()
    endif()
    vandra_component(${program} component)
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
    set(desktop ${PROJECT_SOURCE_DIR}/platform/libwpqg/desktop/${program}.desktop)
    if(program IN_LIST VANDRA_DESKTOP_PROGRAMS AND EXISTS ${desktop})
      list(APPEND desktop_files ${desktop})
    endif()
  endforeach()
  if(desktop_files)
    install(FILES ${desktop_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
    install(FILES ${VANDRA_DESKTOP_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME vandrag.png
            COMPONENT gui)
  endif()

  vandra_install_man_pages()
  vandra_install_package_docs()

  if(TARGET vandras)
    # The unit and the account file are written at install time, so that
    # they name the prefix given to "cmake --install --prefix".
    install(CODE "set(VANDRA_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
                  set(VANDRA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
                  set(VANDRA_UNIT_DIR \"${VANDRA_SYSTEMD_UNIT_DIR}\")
                  set(VANDRA_WORK_DIR \"${CMAKE_BINARY_DIR}/install-files\")" COMPONENT base)
    install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/VandraInstallService.cmake COMPONENT base)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/vandra.pam DESTINATION ${VANDRA_PAM_DIR} RENAME vandra COMPONENT base)
    # The unit's drop-in that an administrator adds for file actions on
    # every account's files (docs/SERVER.md).
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/vandras-file-actions.conf
            DESTINATION ${CMAKE_INSTALL_DATADIR}/vandra COMPONENT base)
  endif()
endfunction()

# Manual pages from the programs' own help and packaging/man/<program>.h2m
# (help2man), when help2man is there: the help first, then the sections the
# help leaves out (ENVIRONMENT, EXIT STATUS, FILES, the options it does not
# list). build/man/man1 holds them as man reads them (MANPATH=build/man).
function(vandra_install_man_pages)
  find_program(HELP2MAN help2man)
  find_program(GZIP gzip)
  if(NOT HELP2MAN OR NOT GZIP)
    message(STATUS "help2man or gzip not found: no manual pages (scripts/install-deps.sh installs them)")
    return()
  endif()
  set(pages)
  foreach(program ${VANDRA_PROGRAMS})
    if(NOT TARGET ${program})
      continue()
    endif()
    set(include ${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
    set(page ${CMAKE_BINARY_DIR}/man/man1/${program}.1)
    add_custom_command(
      OUTPUT ${page} ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/man1
      COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
              ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
              --name=${VANDRA_MAN_NAME_${program}} --include=${include} --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nkf ${page}
      DEPENDS ${program} ${include}
      COMMENT "Making the manual page of ${program} from its help"
      VERBATIM)
    # A target of its own, for a test that reads one page in a build that
    # makes only the test programs.
    add_custom_target(vandra_man_${program} DEPENDS ${page})
    list(APPEND pages vandra_man_${program})
    vandra_component(${program} component)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
  add_custom_target(vandra_man_pages ALL)
  if(pages)
    add_dependencies(vandra_man_pages ${pages})
  endif()
  # The unit file test checks that the unit's manual page is there.
  if(TARGET vandras_tests AND TARGET vandra_man_vandras)
    add_dependencies(vandras_tests vandra_man_vandras)
  endif()
endfunction()

# Each package's copyright and changelog in share/doc/<package>: the
# changelog (Debian's form, gzip -9n) is made from packaging/deb/changelog.in
# with the version, the maintainer and the date of the last commit.
function(vandra_install_package_docs)
  find_program(GZIP gzip)
  if(NOT GZIP)
    return()
  endif()
  set(date "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%aD
                    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT date)
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  endif()
  set(VANDRA_CHANGELOG_DATE "${date}")
  set(docs ${CMAKE_BINARY_DIR}/package-docs)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in ${docs}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${docs}/changelog.gz
    COMMAND ${GZIP} -9nkf ${docs}/changelog
    DEPENDS ${docs}/changelog
    VERBATIM)
  add_custom_target(vandra_package_docs ALL DEPENDS ${docs}/changelog.gz)
  foreach(package_component vandra:base vandra-gui:gui)
    string(REPLACE ":" ";" pair ${package_component})
    list(GET pair 0 package)
    list(GET pair 1 component)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/copyright ${docs}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/gui/lintian-overrides DESTINATION
          ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vandra-gui COMPONENT gui)
endfunction()

set(VANDRA_MAN_NAME_vandra "classify files and analyse disk space, administer a Vandra server")
set(VANDRA_MAN_NAME_vandras "the Vandra server")
set(VANDRA_MAN_NAME_vandrac "the Vandra client: the window of one Vandra server")
set(VANDRA_MAN_NAME_vandrag "the Vandra desktop program: classify files on this machine")
set(VANDRA_MAN_NAME_vandra-classify "the file managers' Classify Files entry of vandrag")
set(VANDRA_PACKAGE_MAINTAINER "Vandra Maintainers <maintainers@vandra.example>"
    CACHE STRING "The packages' maintainer (DEBFULLNAME and DEBEMAIL, when set, take its place)")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(VANDRA_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(VANDRA_MAINTAINER "${VANDRA_PACKAGE_MAINTAINER}")
endif()
