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

# saver_with_box: the saver in the background ($saver) and its error box ($box).
saver_with_box() {
  setsid "$program" /s </dev/null >"$work/saver.out" 2>&1 &
  saver=$!
  pids+=("$saver")
  box=
  for _ in $(seq 100); do
    # The box: the program's window that is not the full-screen one.
    box=$(xwininfo -root -children 2>/dev/null | awk '/"vantorel02": \("vantorel02"/ && !/ 800x600\+0\+0 / {print $1; exit}')
    [ -n "$box" ] && xwininfo -id "$box" 2>/dev/null | grep -q IsViewable && break
    box=
    kill -0 "$saver" 2>/dev/null || fail "the saver ended before its box: $(cat "$work/saver.out")"
    sleep 0.1
  done
  [ -n "$box" ] || fail "no error box for the colour text"
  grep -q "'navy' is not a valid integer value." "$work/saver.out" || fail "the box does not name the text"
}

saver_with_box
# Around the box the screen is covered in the built-in colour (the covering
# window is painted before the box shows), and the box shows over it.
seen=0
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$box")"
  import -window root "$work/shot.png"
  seen=1
  for at in "3 3" "796 3" "3 596" "796 596"; do
    # shellcheck disable=SC2086
    [ "$(pixel $at)" = "$builtin" ] || seen=0
  done
  [ "$(pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 2)))" != "$builtin" ] || seen=0
  [ "$seen" = 1 ] && break
  sleep 0.1
done
[ "$seen" = 1 ] || fail "no box over a screen covered in $builtin (pixel 3 3: $(pixel 3 3), box middle: $(pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 2))))"

kill -s TERM "$saver"
saver_end "SIGTERM behind the error box"

# Confirmed, the box goes and the saver runs on in the built-in colour.
saver_with_box
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))  # keys go to the window under the pointer
xdotool key Return
box_mapped() { xwininfo -id "$box" 2>/dev/null | grep -q "IsViewable"; }
for _ in $(seq 50); do box_mapped || break; sleep 0.1; done
box_mapped && fail "Return did not confirm the box"
kill -0 "$saver" 2>/dev/null || fail "the saver ended with the box"
kill -s HUP "$saver"
saver_end "SIGHUP after the box"
echo "colour error: the box over the covered screen; a signal ends box and saver with 0"
