#!/usr/bin/env bash
# Builds, once, a Free Pascal cross compiler for 32-bit Windows (i386-win32) and the few RTL units
# a driver DLL needs, from Debian's fpc-source with Debian's native Free Pascal, and installs them
# under PREFIX (default /opt/quorvel-fpc-win32). Free Pascal links Windows DLLs with its own
# linker, so nothing else is needed. When PREFIX already holds a compiler of the native one's
# version that links a DLL, it does nothing. Run by scripts/install-deps.sh; it builds as the user
# who runs it and installs with $SUDO (sudo, or nothing as root).
set -euo pipefail

prefix=${1:-/opt/quorvel-fpc-win32}
version=$(fpc -iV)
source_dir=/usr/share/fpcsrc/$version
messages=/usr/lib/x86_64-linux-gnu/fpc/$version/msg/errore.msg
compiler=$prefix/bin/ppcross386
units=$prefix/units/i386-win32/rtl

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whether the installed compiler is this version's and makes a DLL.
works() {
  [ -x "$compiler" ] && [ "$("$compiler" -iV 2>/dev/null)" = "$version" ] || return 1
  printf 'library probe;\nprocedure P; stdcall; begin end;\nexports P;\nend.\n' >"$work/probe.pas"
  "$compiler" -n -Twin32 -Pi386 -Fu"$units" -FU"$work" -o"$work/probe.dll" "$work/probe.pas" \
    >/dev/null 2>&1
}
works && exit 0

[ -d "$source_dir/compiler" ] && [ -f "$messages" ] || {
  echo "install-fpc-win32.sh: needs Debian's fp-compiler and fpc-source $version" >&2
  exit 1
}
echo "Building the Free Pascal $version cross compiler for i386-win32 into $prefix"

# The compiler's message texts are generated from the message file, which Debian ships apart.
mkdir -p "$work/msg" "$work/compiler" "$work/rtl"
ppcx64 -FU"$work/msg" -FE"$work/msg" "$source_dir/compiler/utils/msg2inc.pp" >/dev/null
(cd "$work/msg" && ./msg2inc "$messages" msg msg >/dev/null)

# One pass, as the compiler's own makefile builds a cross compiler: the host's units, i386's code
# generator.
(cd "$source_dir/compiler" &&
  ppcx64 -O2 -Xs -di386 -dGDB -dBROWSERLOG -Fi"$work/msg" -Fui386 -Fusystems -Fux86 -Fii386 \
    -Fix86 -FU"$work/compiler" -o"$work/ppcross386" pp.pas >"$work/compiler.log" 2>&1) ||
  { tail -20 "$work/compiler.log" >&2; exit 1; }

# The RTL units a DLL in plain or objfpc mode links: the system unit, objpas, the DLL start-up
# code and the resource unit the linker adds, with the options the RTL's makefile gives each.
rtl() {
  (cd "$source_dir/rtl/win32" &&
    "$work/ppcross386" -n -Twin32 -Pi386 -O2 -FU"$work/rtl" -Fu"$work/rtl" -Fi../inc -Fi../i386 \
      -Fi../win -Fi../x86 -Fu../inc -Fu../win "$@" >>"$work/rtl.log" 2>&1) ||
    { tail -20 "$work/rtl.log" >&2; exit 1; }
}
rtl -Us -Sg system.pp
rtl -I../objpas ../objpas/objpas.pp
rtl sysinitpas.pp
rtl ../inc/fpintres.pp

SUDO=${SUDO-$([ "$(id -u)" -eq 0 ] || echo sudo)}
$SUDO rm -rf "$prefix"
$SUDO install -d "$prefix/bin" "$units"
$SUDO install -m 755 "$work/ppcross386" "$prefix/bin/"
$SUDO install -m 644 "$work/rtl"/* "$units/"
works || { echo "install-fpc-win32.sh: the compiler built does not link a DLL" >&2; exit 1; }
