#!/usr/bin/env bash
# Installs every Debian package the build, the tests and a local run need.
# Non-interactive and idempotent: does nothing when everything is installed.
# Runs as root, or as a user allowed to use sudo without a prompt.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libqt6opengl6-dev qt6-serialport-dev qt6-charts-dev
  libqt6sql6-mysql libqt6sql6-odbc qt6-qpa-plugins qt6-translations-l10n
  libssl-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  mariadb-server mariadb-client xvfb xauth socat openssl openbox xdotool
  clang libclang-rt-14-dev poppler-utils ccache lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# As root apt-get runs directly; otherwise through sudo, which must not prompt.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo -n -E)
  else
    echo "setup-deps: missing packages (${missing[*]}) and no way to install them:" \
         "run this script as root or as a user with sudo rights" >&2
    exit 1
  fi
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
