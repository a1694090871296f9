#!/usr/bin/env bash
# Installs the Debian packages that building and testing Vantrel needs,
# skipping the ones already present. Extra package names may be passed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev zlib1g-dev libxxhash-dev
  libxlsxwriter-dev python3-openpyxl
  openjdk-17-jdk-headless
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev
  fonts-dejavu-core fonts-wqy-microhei
  libsdbus-c++-dev dbus-daemon python3-dbusmock
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
