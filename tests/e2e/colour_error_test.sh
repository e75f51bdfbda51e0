#!/usr/bin/env bash
# End to end on X (a private Xvfb of 800 x 600, no window manager): a
# background colour text that does not convert brings the error box over a
# screen already covered in the built-in colour; a termination signal while
# the box shows ends the box and the saver in order with 0, and confirming
# the box lets the slideshow go on.
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"
mkdir -p "$XDG_CONFIG_HOME/vantorel02"
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=navy\r\n' >"$XDG_CONFIG_HOME/vantorel02/CONTROL.INI"
builtin="0,0,64"  # $00400000

start_xvfb 800x600

# saver_with_box: the saver in the background ($saver) and its error box ($box), mapped.
saver_with_box() {
  setsid "$program" /s </dev/null >"$work/saver.out" 2>&1 &
  saver=$!
  pids+=("$saver")
  box=
  until_true 30 box_found || fail "no error box for the colour text"
  grep -q "'navy' is not a valid integer value." "$work/saver.out" || fail "the box does not name the text: $(cat "$work/saver.out")"
}
# box_over_covered_screen: around the box the screen shows the built-in
# colour, and the box itself shows on top, inside the screen (where it is now).
box_over_covered_screen() {
  eval "$(xdotool getwindowgeometry --shell "$box")"
  import -window root "$work/shot.png"
  for at in "3 3" "796 3" "3 596" "796 596"; do
    # shellcheck disable=SC2086
    [ "$(pixel $at)" = "$builtin" ] || return 1
  done
  [ "$(pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 2)))" != "$builtin" ]
}

saver_with_box
until_true 30 box_over_covered_screen ||
  fail "no box over the screen covered in $builtin (pixel 3 3: $(pixel 3 3), box middle: $(pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 2))))"

kill -s TERM "$saver"
saver_end "SIGTERM behind the error box"

# Confirmed, the box goes and the saver runs on in the built-in colour.
saver_with_box
until_true 30 box_over_covered_screen || fail "the second box does not show over the saver"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))  # keys go to the window under the pointer
xdotool key Return
box_gone() { ! xwininfo -id "$box" 2>/dev/null | grep -q "IsViewable"; }
until_true 10 box_gone || fail "Return did not confirm the box"
kill -0 "$saver" 2>/dev/null || fail "the saver ended with the box"
kill -s HUP "$saver"
saver_end "SIGHUP after the box"
echo "colour error: the box over the covered screen; a signal ends box and saver with 0"
