#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Usage: scripts/install-deps.sh [run|test|bench]
# bench: what the tests need, and the Qt 5 (with its Wayland backend) and GTK 3 the peer
# programs of the benchmarks are built with and run on (bench/peers/).
set -euo pipefail
mode=${1:-test}
packages=(build-essential cmake ninja-build pkg-config libcairo2-dev libpango1.0-dev
          libx11-dev libxrandr-dev libxext-dev libxcursor-dev libxfixes-dev libxtst-dev libwayland-dev wayland-protocols libxkbcommon-dev libatk1.0-dev
          libatk-bridge2.0-dev fonts-liberation fonts-dejavu-core)
if [[ $mode == test || $mode == bench ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils x11-xserver-utils imagemagick openbox
             git wmctrl clang libclang-rt-14-dev clang-format clang-tidy shellcheck dbus at-spi2-core python3-pyatspi libglib2.0-bin orca
             weston libweston-10-dev wl-clipboard
             kwin-wayland kwin-style-breeze plasma-wayland-protocols   # the kwin test: ~480 packages, about a minute
             xclip xsettingsd dmz-cursor-theme ibus ibus-m17n
             dbus-x11)   # dbus-launch, so that a bare session could autolaunch a bus as a desktop's does
fi
if [[ $mode == bench ]]; then
  packages+=(qtbase5-dev qtwayland5 libgtk-3-dev libxtst-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
