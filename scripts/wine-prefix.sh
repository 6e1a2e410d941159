# shellcheck shell=bash
# Sourced by every script that runs the Windows programs under wine: sets a wine prefix of the
# project's own up, once, the same way for all of them.
#
#   quorvel_wine_prefix PREFIX managed|unmanaged
#
# makes PREFIX if it is not there, puts wine's own fonts in its Fonts folder (again when Debian's
# copy changed), and exports WINEPREFIX with the settings the project runs wine with. Debian 12's
# wine looks for its fonts beside its data folder (/usr/share/fonts) while fonts-wine puts them
# in /usr/share/wine/fonts, so without the copy there is no Tahoma and no Marlett: the window is
# drawn in a wider stand-in face and the caption buttons show as letters. "unmanaged" is for a
# virtual X server with no window manager (wine would wait for one each time a window is hidden
# or destroyed); "managed" leaves the windows to a person's desktop.
quorvel_wine_fonts_dir=/usr/share/wine/fonts

quorvel_wine_prefix() {
  local prefix=$1 mode=$2
  case "$mode" in
    managed | unmanaged) ;;
    *)
      echo "quorvel_wine_prefix: mode is managed or unmanaged, not '$mode'" >&2
      return 2
      ;;
  esac
  if ! compgen -G "$quorvel_wine_fonts_dir/*.ttf" >/dev/null; then
    echo "no wine fonts in $quorvel_wine_fonts_dir: run scripts/install-deps.sh (fonts-wine)" >&2
    return 1
  fi
  mkdir -p "$prefix"
  prefix=$(cd "$prefix" && pwd)
  # No prompts to install wine's .NET and HTML engines: the programs need neither.
  export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

  # One set-up at a time: suites started side by side share the prefix.
  (
    flock 9
    # Made here, not by the first program wine starts, so that its set-up is part of no run.
    local started=false
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      started=true
    fi
    # Copied again when one is missing or differs (a newer fonts-wine); fonts a program added to
    # the folder stay. One diff for all: this runs before every suite.
    local fonts="$prefix/drive_c/windows/Fonts" differences
    mkdir -p "$fonts"
    differences=$(diff -q "$quorvel_wine_fonts_dir" "$fonts" 2>&1 |
      grep -vF "Only in $fonts:" || true)
    if [ -n "$differences" ]; then cp "$quorvel_wine_fonts_dir"/* "$fonts"/; fi
    local key='HKCU\Software\Wine\X11 Driver'
    if [ "$mode" = unmanaged ] && ! grep -qs '"Managed"="N"' "$prefix/user.reg"; then
      wine reg add "$key" /v Managed /d N /f >/dev/null 2>&1
      started=true
    elif [ "$mode" = managed ] && grep -qs '"Managed"="N"' "$prefix/user.reg"; then
      wine reg delete "$key" /v Managed /f >/dev/null 2>&1
      started=true
    fi
    # The registry reaches user.reg when the wine server ends, and a server left running would
    # tie the next program to this one's display (none, perhaps).
    if $started; then wineserver -w; fi
  ) 9>>"$prefix/.quorvel-setup.lock"
}

# The project's wine prefixes, under the build folder, never the user's own ~/.wine.
quorvel_source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quorvel_test_wine_prefix="$quorvel_source_dir/build/wineprefix"
