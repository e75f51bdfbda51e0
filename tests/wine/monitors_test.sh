#!/usr/bin/env bash
# End to end under Wine on two monitors: a Xephyr with Xinerama heads of
# 1024 x 768 at 0,0 and 800 x 600 at 1024,0. Wine's X11 driver asks RandR
# first, which tells Xephyr's first screen only; with its option UseXRandR=N
# (set for this test and taken away again) it reports the Xinerama heads as
# monitors, the first as the primary one. /s covers the first with
# the saver window and the second with a cover, both in the background colour
# of CONTROL.INI; a key with the pointer on the second ends it with 0. Runs its
# own Wine server on that display and ends it again, so that the scripts
# after it start theirs on the usual one.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1"
command -v Xephyr >/dev/null || { echo "SKIP: Xephyr (xserver-xephyr) is not installed"; exit 0; }

ini=$WINEPREFIX/drive_c/windows/control.ini
for name in "$WINEPREFIX"/drive_c/windows/*; do
  [ "$(basename "${name,,}")" = control.ini ] && ini=$name
done
[ -f "$ini" ] && cp "$ini" "$work/control.ini.saved"
x11_driver='HKCU\Software\Wine\X11 Driver'
on_cleanup() {
  timeout 60 wine reg delete "$x11_driver" /v UseXRandR /f >/dev/null 2>&1 || true
  timeout 20 wineserver -k 2>/dev/null || true
  timeout 20 wineserver -w 2>/dev/null || true
  if [ -f "$work/control.ini.saved" ]; then cp "$work/control.ini.saved" "$ini"; else rm -f "$ini"; fi
}
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=$00008000\r\n' >"$ini"
green="0,128,0"

setsid Xephyr -displayfd 3 +xinerama -screen 1024x768+0+0 -screen 800x600+1024+0 -nolisten tcp -noreset \
  3>"$work/xephyr" >"$work/xephyr.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/xephyr" ] && break; sleep 0.1; done
[ -s "$work/xephyr" ] || fail "Xephyr did not start: $(cat "$work/xephyr.out")"
# The Wine server of scripts/test-windows serves the usual display: ours goes with this one.
timeout 20 wineserver -k 2>/dev/null || true
timeout 20 wineserver -w 2>/dev/null || true  # gone before a program of ours finds it
export DISPLAY=":$(head -1 "$work/xephyr")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
timeout 60 wine reg add "$x11_driver" /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 || fail "cannot set UseXRandR"
# The driver reads its options when it starts: let the server end by itself, which
# saves the registry (a killed server may not have written the option yet).
timeout 30 wineserver -w 2>/dev/null || true
# A server of our own on this display, warmed up, so that the saver's start is not the server's.
wineserver -p
timeout 60 wine cmd /c exit >/dev/null 2>&1 || true

# Both monitors covered: the second wholly green, the first at its corners.
covered() {
  shot
  [ "$(differing 1024 0 800 600 "rgb($green)")" = 0 ] || return 1
  for xy in "0 0" "1023 0" "0 767" "1023 767"; do
    # shellcheck disable=SC2086
    [ "$(pixel $xy)" = "$green" ] || return 1
  done
}

xdotool mousemove 1400 300
start saver 120 "$program" /s
for _ in $(seq 300); do covered && break; sleep 0.2; done
covered || fail "the two monitors are not both covered in green (second: $(differing 1024 0 800 600 "rgb($green)") other pixels, (0,0) $(pixel 0 0)): $(cat "$work/saver.out")"
kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended: $(cat "$work/saver.out")"
xdotool key space
ends "$saver_pid" 0 20 "a key on the second monitor"
echo "monitors: Wine sees both heads; the saver covers both in green and a key on the second ends it"
