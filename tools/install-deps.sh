#!/bin/sh
# Installs what a fresh Debian machine lacks to build and test feldo.
# Asks apt only when a package is missing, so it costs nothing the second time.
set -eu

packages="g++ cmake ninja-build pkg-config libgtest-dev libvterm-dev util-linux"

missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
