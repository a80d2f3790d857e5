#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the demo, the tests, the package check and the
# screenshots need. Idempotent: installs only what is missing, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-translations-l10n libqt6svg6 libgl-dev
  libxerces-c-dev libcurl4-openssl-dev libssl-dev libnl-route-3-dev libnl-3-dev
  libnm-dev libglib2.0-dev network-manager network-manager-l2tp dbus
  libgtest-dev libgmock-dev googletest libcpp-httplib-dev
  xvfb xauth fonts-noto-cjk
  iproute2 iputils-ping python3 python3-dbus python3-gi
  openssl clang libclang-rt-14-dev libbenchmark-dev
  dpkg-dev file lintian desktop-file-utils appstream librsvg2-bin libcap2-bin
  trayer xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
