#!/usr/bin/env bash
# Installs every Debian package the build, the tests and a local run need.
# Non-interactive and idempotent: does nothing when everything is installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libqt6opengl6-dev qt6-serialport-dev qt6-charts-dev
  libqt6sql6-mysql libqt6sql6-odbc qt6-qpa-plugins
  libssl-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  mariadb-server mariadb-client xvfb xauth socat openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO -E apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
