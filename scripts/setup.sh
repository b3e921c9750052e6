#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Velinka
# need, but only those that are missing. Safe to run again and again.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-serialport-dev
  qt6-charts-dev libqt6opengl6-dev
  libgl-dev libzint-dev libsqlite3-dev libssl-dev
  libcairo2-dev libpango1.0-dev
  libxlsxwriter-dev zlib1g-dev
  fonts-thai-tlwg
  xvfb xauth poppler-utils zbar-tools
  dpkg-dev lintian
  postgresql postgresql-client libpq-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
