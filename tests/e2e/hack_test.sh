#!/usr/bin/env bash
# End to end on X: `vantorel02 --window-id N` runs the slideshow inside a
# given window (its pixels change from the host's background to the splash),
# ends with 0 on SIGTERM and ends with 0 when the window is destroyed;
# `--root` with $XSCREENSAVER_WINDOW draws into that window.
set -euo pipefail
program=$1
tool=$(dirname "$program")/tests/x11_host_window
source "$(dirname "$0")/common.sh"
fail() { echo "FAIL: $*"; [ -s "$work/hack.err" ] && cat "$work/hack.err"; exit 1; }
[ -x "$tool" ] || fail "no host tool at $tool"

start_xvfb 640x480

background=123456
host_start() {
  coproc HOST { exec setsid "$tool" 320 240 "$background"; }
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

# Drawn into, then SIGTERM.
host_start
hack_start --window-id "$window"
expect_drawn
host "dump $work/hack.ppm" >/dev/null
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
