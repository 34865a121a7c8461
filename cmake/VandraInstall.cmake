# What "cmake --install" puts where, for every deliverable that this tree
# builds: the rules name the programs and libraries of the layout and install
# those whose targets exist, so a program that lands later (vandrac, vandrag)
# is installed, with its desktop file, without a change here.
#
#   bin/                      the programs, RPATH $ORIGIN/../<libdir>/vandra
#   <libdir>/vandra/          our shared libraries (private: generic names such
#                             as libzrk.so stay out of the system's folder)
#   share/vandra/             modules, web resources, help (each layer's rules)
#   share/applications/       a .desktop file per GUI program that is built
#   share/man/man1/           vandra.1 and vandras.1, made from their help
#   the systemd unit          <prefix>/lib/systemd/system for the prefixes
#                             systemd reads (/usr, /usr/local), else
#                             /etc/systemd/system; ExecStart names the
#                             program under the prefix given at install time
#   /etc/pam.d/vandra         the PAM service (PAM reads only /etc/pam.d)
#   <prefix>/lib/sysusers.d/  the system account "vandra" the service runs as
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
# The GUI programs' desktop files (platform/libwpqg/desktop).
set(VANDRA_DESKTOP_PROGRAMS vandrac vandrag)

function(vandra_install)
  file(RELATIVE_PATH to_lib /${CMAKE_INSTALL_BINDIR} /${VANDRA_INSTALL_LIBDIR})
  foreach(library ${VANDRA_LIBRARIES})
    if(TARGET ${library})
      set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${library} LIBRARY DESTINATION ${VANDRA_INSTALL_LIBDIR} NAMELINK_SKIP)
    endif()
  endforeach()
  set(desktop_files)
  foreach(program ${VANDRA_PROGRAMS})
    if(NOT TARGET ${program})
      continue()
    endif()
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(desktop ${PROJECT_SOURCE_DIR}/platform/libwpqg/desktop/${program}.desktop)
    if(program IN_LIST VANDRA_DESKTOP_PROGRAMS AND EXISTS ${desktop})
      list(APPEND desktop_files ${desktop})
    endif()
  endforeach()
  if(desktop_files)
    install(FILES ${desktop_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${VANDRA_DESKTOP_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME vandrag.png)
  endif()

  # Manual pages from the programs' own help (help2man), when it is there.
  find_program(HELP2MAN help2man)
  if(HELP2MAN)
    set(pages)
    foreach(program vandra vandras)
      if(TARGET ${program})
        set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
        add_custom_command(
          OUTPUT ${page}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
          COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
                  --name=${VANDRA_MAN_NAME_${program}} --output=${page} $<TARGET_FILE:${program}>
          DEPENDS ${program}
          COMMENT "Making the manual page of ${program} from its help"
          VERBATIM)
        list(APPEND pages ${page})
      endif()
    endforeach()
    add_custom_target(vandra_man_pages ALL DEPENDS ${pages})
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(STATUS "help2man not found: no manual pages (scripts/install-deps.sh installs it)")
  endif()

  if(TARGET vandras)
    # The unit and the account file are written at install time, so that
    # they name the prefix given to "cmake --install --prefix".
    install(CODE "set(VANDRA_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
                  set(VANDRA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
                  set(VANDRA_UNIT_DIR \"${VANDRA_SYSTEMD_UNIT_DIR}\")
                  set(VANDRA_WORK_DIR \"${CMAKE_BINARY_DIR}/install-files\")")
    install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/VandraInstallService.cmake)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/vandra.pam DESTINATION ${VANDRA_PAM_DIR} RENAME vandra)
  endif()
endfunction()

set(VANDRA_MAN_NAME_vandra "classify files and analyse disk space, administer a Vandra server")
set(VANDRA_MAN_NAME_vandras "the Vandra server")
