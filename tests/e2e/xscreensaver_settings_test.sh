#!/usr/bin/env bash
# End to end with XScreenSaver's settings program (xscreensaver-settings) on a
# private Xvfb, as the installed package leaves it and the README tells a
# user: our description in XScreenSaver's config folder (laid over the
# system's folder in a mount namespace of this test only), the program on
# the user's PATH and the README's `~/.xscreensaver` lines. The settings
# program picks "Vantorel 02" and runs it in its thumbnail, which shows the
# whole screen's slideshow reduced: the splash in the middle, the saver's
# background around it, and black bars at the sides or above and below where
# the thumbnail's aspect is not the 4:3 screen's. Runs as the unprivileged user of the XScreenSaver
# test, since XScreenSaver runs no hack as root.
set -euo pipefail
program=$(readlink -f "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
config=/usr/share/xscreensaver/config
user=vantorel-e2e
skip() { echo "SKIP: $*"; exit 0; }
fail() { echo "FAIL: $*"; [ -s "${log:-}" ] && tail -20 "$log"; exit 1; }
source "$(dirname "$0")/wait.sh"

command -v xscreensaver-settings >/dev/null && [ -d "$config" ] || skip "xscreensaver-settings is not installed"
[ "$(id -u)" = 0 ] || skip "needs root for a mount namespace and the unprivileged user $user"
unshare -m --propagation private true 2>/dev/null || skip "no mount namespace here"
id "$user" >/dev/null 2>&1 || useradd -m -s /bin/sh "$user" 2>/dev/null || skip "cannot create the user $user"

work=$(mktemp -d)
chmod 755 "$work"
home=$work/home
mkdir -m 755 "$work/bin" "$work/config" "$home"
cp "$program" "$work/bin/vantorel02"
chmod 755 "$work/bin/vantorel02"
# The system's descriptions and ours, as after installing the package.
cp "$config"/*.xml "$work/config/" 2>/dev/null || true
cp "$source_dir/desktop/vantorel02.xml" "$work/config/"
chmod 644 "$work/config"/*.xml
awk '/^## Running inside XScreenSaver/ {section = 1; next} /^## / {section = 0}
  section && /^```/ {if (inside) exit; inside = 1; next} inside {print}' "$source_dir/README.md" >"$home/.xscreensaver"
grep -q '^programs:' "$home/.xscreensaver" || fail "no ~/.xscreensaver lines in the README's XScreenSaver section"
mkdir -m 700 "$home/run" "$home/cfg"
chown -R "$user" "$home"
log=$work/settings.log

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  # The thumbnail's program, should it outlive the settings program: gone
  # before the next test of this user starts.
  for pid in $(pgrep -u "$user" -x vantorel02 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  for _ in $(seq 50); do pgrep -u "$user" -x vantorel02 >/dev/null || break; sleep 0.1; done
  rm -rf "$work"
}
trap cleanup EXIT

setsid Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

setsid unshare -m --propagation private sh -c '
  mount --bind "$1" "$2" || exit 3
  exec runuser -u "$3" -- env HOME="$4" DISPLAY="$DISPLAY" PATH="$5:/usr/local/bin:/usr/bin:/bin" \
    XDG_CONFIG_HOME="$4/cfg" XDG_RUNTIME_DIR="$4/run" xscreensaver-settings' \
  settings "$work/config" "$config" "$user" "$home" "$work/bin" </dev/null >"$log" 2>&1 &
pids+=($!)

# The settings window, titled after the hack the file selects.
title=
settings_window() { title=$(xwininfo -root -children 2>/dev/null | grep -o '"XScreenSaver: [^"]*"' | head -1 || true); [ -n "$title" ]; }
until_true 60 settings_window
[ "$title" = '"XScreenSaver: Vantorel 02 Settings"' ] || fail "the settings window shows ${title:-nothing}"

# Our program in the thumbnail ($hack): its window ($thumb) from the command
# line or the environment. The settings program may start it again (when the
# thumbnail is laid out anew), so each look finds it afresh.
hack= thumb=
thumbnail_hack() {
  local pid
  hack= thumb=
  for pid in $(pgrep -u "$user" -x vantorel02 || true); do
    [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$work/bin/vantorel02" ] && hack=$pid && break
  done
  [ -n "$hack" ] || return 1
  thumb=$(tr '\0' '\n' <"/proc/$hack/cmdline" 2>/dev/null | sed -n '/^-*window-id$/{n;p;q}')
  [ -n "$thumb" ] || thumb=$(tr '\0' '\n' <"/proc/$hack/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  [ -n "$thumb" ]
}
until_true 60 thumbnail_hack || fail "the settings program did not run vantorel02 in its thumbnail${hack:+ (no window for $hack: $(tr '\0' ' ' <"/proc/$hack/cmdline"))}"
# thumb_geometry: the thumbnail's $width and $height, and where the bars
# are: at the sides of a thumbnail wider than 4:3, above and below a taller
# one; at its edge a pixel into the picture shows the saver's background
# ($00400000: RGB 0, 0, 64).
thumb_geometry() {
  read -r width height < <(xwininfo -id "$thumb" 2>/dev/null | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w + 0, h + 0}')
  side_want=000040 top_want=000040
  if [ $((width * 3)) -gt $((height * 4 + 4)) ]; then side_want=000000; fi
  if [ $((width * 3 + 3)) -lt $((height * 4)) ]; then top_want=000000; fi
  [ "$width" -gt 0 ] && [ "$height" -gt 0 ]
}
thumb_geometry || fail "no size for the thumbnail window $thumb"
[ "$width" -lt 640 ] || [ "$height" -lt 480 ] || fail "the thumbnail is not small: ${width}x$height"

# pixel X Y: RRGGBB of the thumbnail's shot.
pixel() { convert "$work/thumb.png" -format '%[hex:p{'"$1,$2"'}]' info: 2>/dev/null | cut -c1-6; }
thumbnail_shows_screen() {
  thumbnail_hack && thumb_geometry || return 1
  rm -f "$work/thumb.png"
  import -window "$thumb" "$work/thumb.png" 2>/dev/null || return 1
  [ -s "$work/thumb.png" ] || return 1
  middle=$(pixel $((width / 2)) $((height / 2)))
  side=$(pixel 1 $((height / 2)))
  top=$(pixel $((width / 2)) 2)
  [ "$side" = "$side_want" ] && [ "$top" = "$top_want" ] && [ "$middle" != 000040 ] && [ "$middle" != 000000 ]
}
seen=
until_true 60 thumbnail_shows_screen && seen=1
[ -n "$seen" ] || fail "the ${width}x$height thumbnail does not show the reduced screen (side $side, top $top, middle $middle)"
echo "xscreensaver-settings: lists Vantorel 02 and its ${width}x$height thumbnail shows the whole screen reduced"
