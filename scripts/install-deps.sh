#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Idempotent and non-interactive: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev zlib1g-dev libzstd-dev libminizip-dev
  libpcre2-dev libpugixml-dev libexif-dev
  unixodbc-dev libsqliteodbc odbc-postgresql postgresql sqlite3
  libhpdf-dev libxlsxwriter-dev fonts-dejavu-core
  libcurl4-openssl-dev libmicrohttpd-dev libpam0g-dev libpam-wrapper libacl1-dev
  libsmbclient-dev libavahi-client-dev libsystemd-dev samba smbclient cifs-utils avahi-daemon avahi-utils dbus
  qt6-base-dev qt6-svg-dev tango-icon-theme shared-mime-info xdg-utils xvfb xdotool imagemagick
  python3 poppler-utils unzip util-linux procps openssl
  help2man dpkg-dev fakeroot file systemd man-db lintian init-system-helpers
  ncdu gdu time
  chromium chromium-driver python3-selenium wrk
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
