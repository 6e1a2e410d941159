#!/usr/bin/env bash
# Installs everything the project needs to build, test and run, from Debian's packages, and
# builds from Debian's Free Pascal sources the cross compiler for the Windows build of the Pascal
# test drivers (scripts/install-fpc-win32.sh). When everything is there already it does nothing,
# so it needs neither root nor the network on a machine set up before. Packages named as
# arguments are installed as well (what a benchmark or the screenshot scripts need beyond the
# build).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev libxcb1-dev libfontconfig-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  wine wine32:i386
  xvfb xauth fonts-dejavu-core fonts-wine unzip openbox
  appstream desktop-file-utils
  python3-junitparser libxml2-utils
  fp-compiler fpc-source
  "$@"
)

installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'
}

# wine32 lives in the i386 architecture; the 32-bit Windows suites run under it.
have_i386=false
dpkg --print-foreign-architectures | grep -qx i386 && have_i386=true
missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
if ! $have_i386 || [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $have_i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi

# The Free Pascal i386-win32 cross compiler: about 15 seconds the first time, then only a check.
SUDO="$SUDO" bash "$(dirname "$0")/install-fpc-win32.sh"
