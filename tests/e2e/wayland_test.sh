#!/usr/bin/env bash
# End to end on Wayland: weston's headless backend (1024 x 768, its desktop
# shell with the panel at the top), no X display. The saver runs on Qt's
# Wayland platform as a full-screen surface: weston's screenshooter shows the
# whole output in the background colour with the splash in the middle, the
# panel's strip included; SIGTERM ends it with 0. Every wait has a deadline.
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"
skip() { echo "SKIP: $*"; exit 0; }
command -v weston >/dev/null && command -v weston-screenshooter >/dev/null || skip "weston is not installed"
[ -n "$(find /usr/lib -path '*platforms/libqwayland-generic.so' 2>/dev/null | head -1)" ] ||
  skip "Qt's Wayland platform (qt6-wayland) is not installed"
mkdir -p "$XDG_CONFIG_HOME/vantorel02" "$work/shots"
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=$00008000\r\n' \
  >"$XDG_CONFIG_HOME/vantorel02/CONTROL.INI"
green="0,128,0"
unset DISPLAY
export WAYLAND_DISPLAY=vantorel-e2e

# --debug lets any client take screenshots.
setsid weston --backend=headless-backend.so --width=1024 --height=768 --use-pixman --socket="$WAYLAND_DISPLAY" \
  --debug --idle-time=0 >"$work/weston.out" 2>&1 &
pids+=($!)
until_true 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(cat "$work/weston.out")"

# shot: the output in $work/shot.png.
shot() {
  rm -f "$work/shots"/*.png
  (cd "$work/shots" && timeout 20 weston-screenshooter >/dev/null 2>&1) || return 1
  local file
  file=$(ls "$work/shots"/*.png 2>/dev/null | head -1)
  [ -n "$file" ] && mv "$file" "$work/shot.png"
}
not_green() {
  convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "rgb($green)" -fill white \
    -opaque "rgb($green)" -negate -format "%[fx:round(mean*w*h)]" info:-
}
# The output filled: the top 40 rows (the panel's place) and the edges green,
# the splash in the middle.
filled() {
  shot || return 1
  [ "$(not_green 0 0 1024 40)" = 0 ] && [ "$(not_green 0 728 1024 40)" = 0 ] &&
    [ "$(not_green 0 0 40 768)" = 0 ] && [ "$(not_green 984 0 40 768)" = 0 ] &&
    [ "$(pixel 512 384)" != "$green" ]
}
# The shell's panel is up before the saver starts.
until_true 20 eval 'shot && [ "$(not_green 0 0 1024 20)" != 0 ]' || fail "no panel of weston's shell to cover"

setsid "$program" /s </dev/null >"$work/saver.out" 2>&1 &
saver=$!
pids+=("$saver")
until_true 30 filled || fail "the saver does not fill the output: $(cat "$work/saver.out")"
[ -n "${VANTOREL_E2E_SHOTS:-}" ] && cp "$work/shot.png" "$VANTOREL_E2E_SHOTS/wayland.png"
running "the start"
grep -qi "grab" "$work/saver.out" && fail "Qt warned about grabs: $(cat "$work/saver.out")"
kill -TERM "$saver"
saver_end "SIGTERM"
echo "wayland: the saver fills weston's output as a full-screen surface and ends with 0 on SIGTERM"
