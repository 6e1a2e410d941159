#!/usr/bin/env bash
# Installs everything the project needs to build, test and run, from Debian's packages only.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive

# wine32 lives in the i386 architecture; the 32-bit Windows suites run under it.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev \
  googletest libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev \
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix \
  wine wine32:i386 \
  xvfb xauth fonts-dejavu-core fonts-wine unzip \
  >/dev/null
