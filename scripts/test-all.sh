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
# The native suites run two at a time (one per core); wine's suites one at a time, as each one
# restarts wine's server for a display of its own.
for preset in dev asan win32 win32-opt; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  case "$preset" in
    win32*) ctest --preset "$preset" ;;
    *) ctest --preset "$preset" -j2 ;;
  esac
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

# The application author's kit: the component's public headers and nothing else of the tree's,
# its library, and an application (examples/host) built against them as C++17, warning-free,
# natively, through pkg-config and with mingw-w64, then run against the virtual display.
echo "=== application kit ==="
public_headers="call_text.h displaydll.h driver_call.h entry_points.h fp_control.h platform.h quorvel.h"
for platform in dev win32; do
  installed=$(cd "build/kit/$platform/include/quorvel" && ls | sort | xargs)
  [ "$installed" = "$public_headers" ] ||
    { echo "installed headers ($platform): $installed; expected: $public_headers" >&2; exit 1; }
  test -f "build/kit/$platform/lib/libquorvel.a"
done
host_flags="-Wall -Wextra -Wpedantic -Werror"
cmake -S examples/host -B build/kit/dev-host -G Ninja -DCMAKE_PREFIX_PATH="$PWD/build/kit/dev" \
  -DCMAKE_CXX_FLAGS="$host_flags" >/dev/null
cmake --build build/kit/dev-host >/dev/null
# Shown until Ctrl-C, which ends it cleanly: Done sent, "Done" said, status 0.
host_out=build/kit/dev-host/run.txt
build/kit/dev-host/example_host --driver build/kit/dev/libexec/quorvel/virtual_display.dll \
  --size 20x2 >"$host_out" &
host_pid=$!
# Ctrl-C once it has said it is showing (its handler is in place by then), and an update later.
for _ in $(seq 300); do grep -q "^Showing" "$host_out" && break; sleep 0.1; done
sleep 1.5
kill -INT "$host_pid"
wait "$host_pid"
grep -qx "Done" "$host_out" || { cat "$host_out"; echo "example_host did not end with Done" >&2; exit 1; }
eval "kit_libs=($(PKG_CONFIG_PATH="$PWD/build/kit/dev/lib/pkgconfig" pkg-config --cflags --libs quorvel))"
g++ -std=c++17 $host_flags -o build/kit/pkg-config-host examples/host/example_host.cpp \
  examples/host/machine_load_posix.cpp "${kit_libs[@]}"
build/kit/pkg-config-host --driver build/dev/bin/testdrivers/rec_full.dll --count 1 | grep -qx "Done"
cmake -S examples/host -B build/kit/win32-host -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-i686.cmake" \
  -DQuorvel_DIR="$PWD/build/kit/win32/lib/cmake/Quorvel" -DCMAKE_CXX_FLAGS="$host_flags" >/dev/null
cmake --build build/kit/win32-host >/dev/null
# Under wine a console's Ctrl-C cannot be sent from here: two updates, then the same clean end.
scripts/wine-display.sh build/kit/win32-host/example_host.exe \
  --driver "$(winepath -w build/kit/win32/virtual_display.dll)" --size 20x2 --count 2 |
  tr -d '\r' | grep -qx "Done"

# A journal recorded on one platform replays, matching, against the other platform's build of the
# same driver: Linux's under wine and the other way round; and across compilers, the recorder
# built by Free Pascal (natively, and by the i386-win32 cross compiler) standing in for the C++
# one. On each platform both recorders write the same journal but for the durations and the
# driver's path (across platforms the texts may differ: wine hands the Windows program a byte its
# code page lacks as "?").
echo "=== journals across platforms ==="
journals=build/kit/journals
rm -rf "$journals" && mkdir -p "$journals"
for driver in rec_full rec_pascal; do
  build/dev/bin/quorvel-write --driver "build/dev/bin/testdrivers/$driver.dll" --size 20x4 \
    --char 1:4,10,10,21,21,10,10,4 --log "$journals/linux-$driver.log" "Hello" $'\x01 W\xF6rld'
  wine build/win32/bin/quorvel-write.exe \
    --driver "$(winepath -w "build/win32/bin/testdrivers/$driver.dll")" \
    --size 20x4 --char 1:4,10,10,21,21,10,10,4 \
    --log "$(winepath -w "$journals/windows-$driver.log")" "Hello" $'\x01 W\xF6rld'
done
for journal in "$journals"/*.log; do
  tr -d '\r' <"$journal" | grep -v '^# driver ' |
    LC_ALL=C sed -E 's/  [0-9]+\.[0-9] (\xC2\xB5s|ms|s)$//' >"${journal%.log}.calls"
done
for platform in linux windows; do
  diff "$journals/$platform-rec_full.calls" "$journals/$platform-rec_pascal.calls" >&2
done
for driver in rec_full rec_pascal; do
  build/dev/bin/quorvel-check --watch 0 --replay "$journals/windows-rec_full.log" \
    --replay "$journals/windows-rec_pascal.log" "build/dev/bin/testdrivers/$driver.dll"
  wine build/win32/bin/quorvel-check.exe --watch 0 \
    --replay "$(winepath -w "$journals/linux-rec_full.log")" \
    --replay "$(winepath -w "$journals/linux-rec_pascal.log")" \
    "$(winepath -w "build/win32/bin/testdrivers/$driver.dll")"
done

# A short run of each fuzz target: a smoke test that they build, run and find nothing at once.
scripts/fuzz.sh 5

# The zip as released (the win32-zip workflow) holds what win32-opt built and tested: the same
# release build, so it is packed from there rather than built a third time.
echo "=== win32 zip ==="
(cd build/win32-opt && cpack -G ZIP >/dev/null)
zip="build/win32-opt/package/QuorvelDemo-$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win32.zip"
listing=$(unzip -l "$zip")
echo "$listing"
for entry in QuorvelDemo.exe quorvel-host.exe virtual_display.dll serial_lcd.dll quorvel-check.exe \
  quorvel-write.exe \
  README.md LICENSE include/quorvel/displaydll.h include/quorvel/quorvel.h lib/libquorvel.a \
  lib/cmake/Quorvel/QuorvelConfig.cmake; do
  grep -q "win32/$entry\$" <<<"$listing" || { echo "missing from the zip: $entry" >&2; exit 1; }
done
