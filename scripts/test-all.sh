#!/usr/bin/env bash
# Installs what the project needs, then builds and runs every suite: native, with address and
# undefined-behaviour sanitizers, and the 32-bit Windows build under wine, in debug and optimised;
# then runs each fuzz target for a few seconds, and makes the Windows zip.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Headless: the Qt window suites draw offscreen, and wine must not look for a display (the
# Windows window suites start a virtual one of their own, scripts/wine-display.sh).
export QT_QPA_PLATFORM=offscreen
unset DISPLAY

# A prefix of the project's own with wine's fonts, made once, so a first run's set-up is not part
# of a test.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
source scripts/wine-prefix.sh
quorvel_wine_prefix "$quorvel_test_wine_prefix" unmanaged

scripts/format.sh --check

# win32-opt: the Windows suites optimised as released, where a driver's wrong calling convention
# shows (a debug build survives it by luck).
for preset in dev asan win32 win32-opt; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The driver author's kit: an out-of-tree driver built against the installed package, natively
# and with mingw-w64, warning-free, then checked by the tool the program's component drives.
echo "=== driver kit ==="
rm -rf build/kit
for platform in dev win32; do
  cmake --install "build/$platform" --prefix "$PWD/build/kit/$platform" >/dev/null
done
# The installed desktop entry and AppStream metadata are valid.
desktop-file-validate build/kit/dev/share/applications/quorvel-demo.desktop
appstreamcli validate --no-net build/kit/dev/share/metainfo/org.quorvel.QuorvelDemo.metainfo.xml
cmake -S examples/driver -B build/kit/dev-driver -G Ninja -DCMAKE_PREFIX_PATH="$PWD/build/kit/dev" \
  -DCMAKE_C_FLAGS="-Wall -Wextra -Wmissing-prototypes -Werror" >/dev/null
cmake --build build/kit/dev-driver >/dev/null
build/dev/bin/quorvel-check build/kit/dev-driver/example_driver.dll
# pkg-config escapes its output for the shell (a space in the prefix comes as "\ ").
eval "kit_cflags=($(PKG_CONFIG_PATH="$PWD/build/kit/dev/lib/pkgconfig" pkg-config --cflags quorvel))"
gcc -shared -fPIC -Wall -Wextra -Wmissing-prototypes -Werror "${kit_cflags[@]}" \
  -o build/kit/pkg-config-driver.dll examples/driver/example_driver.c
build/dev/bin/quorvel-check --inspect build/kit/pkg-config-driver.dll >/dev/null
cmake -S examples/driver -B build/kit/win32-driver -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-i686.cmake" \
  -DQuorvel_DIR="$PWD/build/kit/win32/lib/cmake/Quorvel" \
  -DCMAKE_C_FLAGS="-Wall -Wextra -Wmissing-prototypes -Werror" \
  >/dev/null
cmake --build build/kit/win32-driver >/dev/null
wine build/win32/bin/quorvel-check.exe "$(winepath -w build/kit/win32-driver/example_driver.dll)"

# A short run of each fuzz target: a smoke test that they build, run and find nothing at once.
scripts/fuzz.sh 5

echo "=== win32 zip ==="
cmake --workflow --preset win32-zip >/dev/null
zip="build/win32-release/package/QuorvelDemo-$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win32.zip"
listing=$(unzip -l "$zip")
echo "$listing"
for entry in QuorvelDemo.exe virtual_display.dll serial_lcd.dll quorvel-check.exe README.md LICENSE \
  include/quorvel/displaydll.h; do
  grep -q "win32/$entry\$" <<<"$listing" || { echo "missing from the zip: $entry" >&2; exit 1; }
done
