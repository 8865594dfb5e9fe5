#!/usr/bin/env bash
# Installs the built game into a throwaway prefix (cmake --install), or the
# Debian package into a throwaway root (dpkg-deb -x) when one is given,
# checks the installed menu entry and metadata with desktop-file-validate
# and appstreamcli, then starts the game the way its menu entry does, from
# another folder, on a private X server: it must find its data, show its
# menu, write its log under the user's XDG state folder (and nothing next
# to its data) and end cleanly when asked to.
#   installed_game.sh BUILD_DIR [PACKAGE.deb]
set -euo pipefail
build="$(cd "$1" && pwd)"
package="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -n "$package" ]; then
  dpkg-deb -x "$package" "$work/root"
  prefix="$work/root/usr"
else
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  prefix="$work/prefix"
fi

desktop="$prefix/share/applications/org.fusewick.fusewick.desktop"
metainfo="$prefix/share/metainfo/org.fusewick.fusewick.metainfo.xml"
[ -x "$prefix/bin/fusewick" ] || fail "no bin/fusewick"
[ -f "$prefix/share/fusewick/models/scene.geo" ] || fail "no data in share/fusewick"
[ -f "$prefix/share/man/man6/fusewick.6" ] || fail "no man page"
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/fusewick.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon has another size"
done
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo"; fail "appstreamcli validate"; }

# The menu entry's command, found on PATH from a folder that is not the game's.
command="$(sed -n 's/^Exec=//p' "$desktop")"
[ "$command" = fusewick ] || fail "the menu entry runs '$command'"
mkdir -p "$work/elsewhere" "$work/home"
touch "$work/started"  # anything in the data folder newer than this, the game wrote
cd "$work/elsewhere"
export HOME="$work/home" XDG_STATE_HOME="$work/state" PATH="$prefix/bin:$PATH" SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
log="$XDG_STATE_HOME/fusewick/log.txt"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  "$0" & game=$!
  for _ in $(seq 1 300); do
    grep -q "Scena nacitana\|Vytvaram OCTree" "$1" 2>/dev/null && break
    kill -0 $game 2>/dev/null || break
    sleep 0.1
  done
  sleep 4  # past the opening logo, onto the menu
  import -window root "$2"
  kill -TERM $game
  wait $game' "$command" "$log" "$work/screen.png" || fail "the game did not end cleanly (status $?)"

[ -f "$log" ] || fail "no log under \$XDG_STATE_HOME/fusewick"
grep -q "inicializacia g_pD3D uspesna" "$log" || fail "no device: $(cat "$log")"
if grep -q "Nenasiel\|nepodarilo\|Nemozno\|chyba\|CHYBA" "$log"; then
  fail "a failure in the log: $(grep "Nenasiel\|nepodarilo\|Nemozno\|chyba\|CHYBA" "$log")"
fi
written="$(find "$prefix/share/fusewick" -newer "$work/started")"
[ -z "$written" ] || fail "the game wrote into its data folder: $written"
[ ! -e "$work/elsewhere/log.txt" ] || fail "the game wrote log.txt into the folder it was started from"
colours="$(convert "$work/screen.png" -format %k info:)"
[ "$colours" -gt 200 ] || fail "the screen shows $colours colours, not the menu"
echo "installed game: data found, menu on screen ($colours colours), log in $log"
