#!/usr/bin/env bash
# End to end on X: `vantorel02 --window-id N` runs the slideshow inside a
# given window (its pixels change from the host's background to the splash),
# ends with 0 on SIGTERM and ends with 0 when the window is destroyed;
# `--root` with $XSCREENSAVER_WINDOW draws into that window. A window smaller
# than 640 x 480 shows what a screen-sized window shows, averaged down, at the
# screen's aspect with black bars.
set -euo pipefail
program=$1
tool=$(dirname "$program")/tests/x11_host_window
source "$(dirname "$0")/common.sh"
fail() { echo "FAIL: $*"; [ -s "$work/hack.err" ] && cat "$work/hack.err"; exit 1; }
[ -x "$tool" ] || fail "no host tool at $tool"

start_xvfb 640x480

background=123456
host_start() {
  coproc HOST { exec setsid "$tool" "${1:-320}" "${2:-240}" "$background"; }
  pids+=("$HOST_PID")
  read -r -t 10 -u "${HOST[0]}" window || fail "the host tool did not start"
  [ "$(host map)" = ok ] || fail "map"
}
hack_start() {
  setsid timeout 40 "$program" "$@" </dev/null >/dev/null 2>"$work/hack.err" &
  hack=$!
  pids+=("$hack")
}
hack_end() {
  local got=0
  for _ in $(seq 50); do kill -0 "$hack" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$hack" 2>/dev/null && fail "the hack is still running"
  wait "$hack" || got=$?
  [ "$got" = 0 ] || fail "the hack ended with $got, wanted 0"
}
# Waits until most of the window shows something other than the host's background.
expect_drawn() {
  local differing=0
  for _ in $(seq 100); do
    differing=$(host count 0 0 320 240 "$background")
    [ "$differing" -gt 70000 ] && return 0
    sleep 0.1
  done
  fail "the window was not drawn into ($differing of 76800 pixels changed)"
}

# Waits until the splash shows at X Y: neither the host's nor the saver's
# background ($00400000: RGB 0, 0, 64).
expect_splash() {
  local got=
  for _ in $(seq 100); do
    got=$(host pixel "$1" "$2")
    [ "$got" != "$background" ] && [ "$got" != 000040 ] && [ "$got" != unreadable ] && return 0
    sleep 0.1
  done
  fail "no splash at $1,$2 (pixel $got)"
}
# dump_while_splash X Y FILE: the window's pixels once the splash shows, then SIGTERM.
dump_while_splash() {
  hack_start --window-id "$window"
  expect_drawn
  expect_splash "$1" "$2"
  [ "$(host "dump $3")" = ok ] || fail "dump $3"
  kill -TERM "$hack"
  hack_end
  host_quit
}

# Drawn into, then SIGTERM. The 320 x 240 window shows the 640 x 480 screen's
# slideshow halved: the same picture as a window of the screen's size, each
# pixel the mean of a 2 x 2 block (the clock's text may have changed between
# the two runs: a few pixels may differ).
host_start
dump_while_splash 160 120 "$work/hack.ppm"
host_start 640 480
dump_while_splash 320 240 "$work/full.ppm"
convert "$work/full.ppm" -scale 320x240 "$work/halved.ppm"
differing=$(compare -metric AE -fuzz 2% "$work/hack.ppm" "$work/halved.ppm" null: 2>&1 || true)
[ "${differing%%.*}" -lt 400 ] 2>/dev/null ||
  fail "the small window is not the screen's picture halved ($differing of 76800 pixels differ)"

# Another aspect: 320 x 200 shows the 4:3 screen as 267 x 200, centred, with
# black bars left and right.
host_start 320 200
hack_start --window-id "$window"
expect_splash 160 100
for at in "5 100" "20 10" "314 190" "300 100"; do
  [ "$(host pixel $at)" = 000000 ] || fail "no black bar at $at: $(host pixel $at)"
done
for at in "30 5" "290 195"; do
  [ "$(host pixel $at)" = 000040 ] || fail "not the saver's background at $at: $(host pixel $at)"
done
kill -TERM "$hack"
hack_end
host_quit

# XScreenSaver's way: --root and the window in $XSCREENSAVER_WINDOW; the
# window is destroyed under the running hack.
host_start
XSCREENSAVER_WINDOW=$(printf 0x%x "$window") hack_start --root
expect_drawn
[ "$(host destroy)" = ok ] || fail "destroy"
hack_end
host_quit

# A window id that names no window: nothing to draw into, ends with 0.
hack_start -window-id 12345
hack_end
echo "hack: draws into the given window, ends on SIGTERM and with the window"
