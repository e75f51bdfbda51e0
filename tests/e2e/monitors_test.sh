#!/usr/bin/env bash
# End to end on two monitors of different sizes: a Xephyr with Xinerama heads
# of 1024 x 768 at 0,0 and 800 x 600 at 1024,0, on a private Xvfb. The saver
# window covers the first with the slideshow, a cover window the second in the
# background colour; a key with the pointer on the second ends the saver, so
# does a pointer move from the first onto the second; with a password in use
# the prompt shows on the first while the second stays covered, and after Esc
# both stay covered. Every wait has a deadline.
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"
skip() { echo "SKIP: $*"; exit 0; }
command -v Xephyr >/dev/null || skip "Xephyr (xserver-xephyr) is not installed"
mkdir -p "$XDG_CONFIG_HOME/vantorel02"
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=$00008000\r\n' \
  >"$XDG_CONFIG_HOME/vantorel02/CONTROL.INI"
green="0,128,0"

start_xvfb 1920x1080
setsid Xephyr -displayfd 3 +xinerama -screen 1024x768+0+0 -screen 800x600+1024+0 -nolisten tcp -noreset \
  3>"$work/xephyr" >"$work/xephyr.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/xephyr" ] && break; sleep 0.1; done
[ -s "$work/xephyr" ] || fail "Xephyr did not start: $(cat "$work/xephyr.out")"
export DISPLAY=":$(head -1 "$work/xephyr")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo -ext XINERAMA | grep -q "head #1: 800x600 @ 1024,0" || fail "no second head: $(xdpyinfo -ext XINERAMA)"

# until SECONDS COMMAND...: true once the command succeeds within the time.
shot() { import -window root "$work/shot.png"; }
# not_green X Y W H: how many pixels of the rectangle of the last shot are not green.
not_green() {
  convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "rgb($green)" -fill white \
    -opaque "rgb($green)" -negate -format "%[fx:round(mean*w*h)]" info:-
}
# Both monitors covered: the second wholly green, the first green at its edges.
covered() {
  shot
  [ "$(not_green 1024 0 800 600)" = 0 ] || return 1
  for at in "0 0" "1023 0" "0 767" "1023 767" "512 5"; do
    # shellcheck disable=SC2086
    [ "$(pixel $at)" = "$green" ] || return 1
  done
}
windows() { xwininfo -root -children 2>/dev/null | grep '"vantorel02"' || true; }

saver_start() {
  setsid "$program" /s </dev/null >"$work/saver.out" 2>&1 &
  saver=$!
  pids+=("$saver")
  until_true 20 covered || fail "the two monitors are not covered in green: $(windows) $(cat "$work/saver.out")"
  until_true 30 saver_grabs_held || fail "the saver does not hold keyboard and pointer"
}

# ---- both covered: the saver window on the first, a cover on the second --------------
xdotool mousemove 1400 300
saver_start
list=$(windows)
grep -q " 1024x768+0+0 " <<<"$list" || fail "no saver window on the first monitor: $list"
grep -q " 800x600+1024+0 " <<<"$list" || fail "no cover on the second monitor: $list"
[ -n "${VANTOREL_E2E_SHOTS:-}" ] && cp "$work/shot.png" "$VANTOREL_E2E_SHOTS/monitors.png"
# The splash shows in the middle of the first monitor, not of the desktop.
[ "$(pixel 512 384)" != "$green" ] || fail "no splash in the middle of the first monitor"

# A key with the pointer on the second monitor ends it.
xdotool key a
saver_end "a key on the second monitor"
until_true 20 eval '[ -z "$(windows)" ]' || fail "windows left after the end: $(windows)"

# A pointer move from the first monitor onto the second counts against one anchor.
xdotool mousemove 1000 300
saver_start
xdotool mousemove 1001 300  # the anchor
xdotool mousemove 1400 303
saver_end "a move from the first monitor onto the second"

# ---- a password in use: the prompt on the first, the second stays covered -----------
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"ScreenSaveUsePassword"=dword:00000001\r\n' \
  >"$XDG_CONFIG_HOME/vantorel02/user.reg"
# The prompt's panel (440 pixels wide, centred on the first monitor) shows its colour in its left margin.
panel="28,36,48"
prompt_shows() { shot && [ "$(pixel 302 384)" = "$panel" ]; }
xdotool mousemove 1400 300
saver_start
xdotool key space
until_true 20 prompt_shows || fail "no password prompt on the first monitor (pixel $(pixel 302 384))"
[ "$(not_green 1024 0 800 600)" = 0 ] || fail "the second monitor is not covered while the prompt shows"
running "a key with a password in use"
[ -n "${VANTOREL_E2E_SHOTS:-}" ] && cp "$work/shot.png" "$VANTOREL_E2E_SHOTS/monitors-prompt.png"
xdotool key Escape
until_true 20 eval '! prompt_shows' || fail "Esc did not take the prompt down"
until_true 20 covered || fail "after Esc the monitors are not both covered"
running "Esc in the prompt"
kill -TERM "$saver"
saver_end "SIGTERM"

echo "monitors: the saver on the first, the second covered; a key there ends it; the prompt keeps both covered"
