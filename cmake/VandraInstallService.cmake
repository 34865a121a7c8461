# Install-time part of VandraInstall.cmake: the systemd unit of vandras and
# the system account file, made for the prefix of this install.
# In: VANDRA_SOURCE_DIR, VANDRA_BINDIR, VANDRA_UNIT_DIR (empty: chosen here),
# VANDRA_WORK_DIR; CMAKE_INSTALL_PREFIX as given to "cmake --install".
set(prefix "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" prefix "${prefix}")
set(unit_dir "${VANDRA_UNIT_DIR}")
if(NOT unit_dir)
  # systemd reads units below these prefixes; below any other only /etc.
  if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
    set(unit_dir "${prefix}/lib/systemd/system")
  else()
    set(unit_dir "/etc/systemd/system")
  endif()
endif()
if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
  set(sysusers_dir "${prefix}/lib/sysusers.d")
else()
  set(sysusers_dir "/etc/sysusers.d")
endif()
if(IS_ABSOLUTE "${VANDRA_BINDIR}")
  set(VANDRAS_INSTALLED "${VANDRA_BINDIR}/vandras")
else()
  set(VANDRAS_INSTALLED "${prefix}/${VANDRA_BINDIR}/vandras")
endif()
configure_file("${VANDRA_SOURCE_DIR}/packaging/vandras.service.in" "${VANDRA_WORK_DIR}/vandras.service" @ONLY)
file(INSTALL DESTINATION "${unit_dir}" TYPE FILE FILES "${VANDRA_WORK_DIR}/vandras.service")
file(INSTALL DESTINATION "${sysusers_dir}" TYPE FILE RENAME vandra.conf
     FILES "${VANDRA_SOURCE_DIR}/packaging/vandra.sysusers")
