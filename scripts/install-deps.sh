#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run.
# Idempotent: when everything is there it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git clang-format
  libgtest-dev libgmock-dev
  # fuzz targets: clang with libFuzzer and the sanitizers
  clang libclang-rt-dev
  # Qt 6 (widgets, network, printing, sound)
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
  # the spoken scores of reading aloud (made at build time)
  espeak-ng
  # Qt's own dialogs in German
  qt6-translations-l10n
  # pictures of the commands (staged with the program)
  tango-icon-theme
  # Firebird 3: private server, client library, OO API headers, tools
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  # crypto, archives, transfer, spreadsheets, report templates
  libbotan-2-dev libzip-dev zip unzip libcurl4-openssl-dev libxlsxwriter-dev
  libkainjow-mustache-dev nlohmann-json3-dev
  # tests: PDF text, screens, independent readers and scripted peers
  poppler-utils sox xvfb xauth fonts-dejavu-core libxml2-utils openssl
  # the tests' own desktops: a window manager, and clicks through the X server
  openbox x11-utils libxcb1-dev libxcb-xtest0-dev
  # looking at the program by hand on such a desktop (scripts/desktop.sh): keys, clicks, pictures
  xdotool imagemagick
  python3 python3-pycryptodome python3-aiosmtpd python3-pyftpdlib python3-openpyxl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# The Debian Firebird package would start a system-wide server of its own; the
# program runs a private one, so keep the package from starting services here.
if [ ! -e /usr/sbin/policy-rc.d ] && [ -z "$SUDO" ]; then
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
  chmod +x /usr/sbin/policy-rc.d
  trap 'rm -f /usr/sbin/policy-rc.d' EXIT
fi
echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
