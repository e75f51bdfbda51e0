#!/usr/bin/env bash
# End to end on X (a private Xvfb of 1024 x 768, no window manager): the saver
# window covers the screen in the background colour with the splash in the
# middle, sleeps while nothing moves, and ends with 0 on a key, a button, a
# pointer move of 3 and 3 pixels (not on a horizontal sweep), SIGTERM, SIGINT,
# SIGHUP and a WM_TRY_CLOSE client message; a second start while it runs ends
# at once; while it runs the X server's own saver does not start.
set -euo pipefail
program=$1
sender=$(dirname "$program")/vantorel02-send-message
server_saver=$(dirname "$program")/vantorel02-server-saver
source "$(dirname "$0")/common.sh"
mkdir -p "$XDG_CONFIG_HOME/vantorel02"
[ -x "$sender" ] && [ -x "$server_saver" ] || fail "no X test tools next to $program"

# A green background, so that the colour seen comes from the settings.
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=$00008000\r\n' \
  >"$XDG_CONFIG_HOME/vantorel02/CONTROL.INI"
background="0,128,0"

start_xvfb 1024x768
# The server's own saver starts after 1 s without input (it is kept by -noreset).
"$server_saver" 1 || fail "cannot set the X server's saver timeout"

# ticks: CPU time of the saver so far, in clock ticks; age_ms: how long it runs.
ticks() { awk '{print $14 + $15}' "/proc/$saver/stat"; }
age_ms() {
  awk -v hz="$(getconf CLK_TCK)" -v start="$(awk '{print $22}' "/proc/$saver/stat")" \
    '{printf "%d", ($1 - start / hz) * 1000}' /proc/uptime
}
# raw_pixel X Y: "R,G,B" of $work/shot.rgb, the last shot of the 1024 pixels wide screen.
raw_pixel() { od -An -tu1 -j $((($2 * 1024 + $1) * 3)) -N3 "$work/shot.rgb" | awk '{print $1 "," $2 "," $3}'; }

# ---- the window, its look, and the sleep of a hold -----------------------------
xdotool mousemove 100 300
saver_start 1024x768
info=$(xwininfo -id "$window")
for want in "Absolute upper-left X:  0" "Absolute upper-left Y:  0" "Width: 1024" "Height: 768" \
            "Map State: IsViewable" "Override Redirect State: yes"; do
  grep -q "$want" <<<"$info" || fail "window $window: wanted '$want' in: $info"
done

# The splash shows in the middle of the background.
splash_shown() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" "RGB:$work/shot.rgb"
  local at differs=0
  for at in "5 5" "1018 5" "5 760" "250 384" "512 100"; do
    # shellcheck disable=SC2086
    [ "$(raw_pixel $at)" = "$background" ] || return 1
  done
  for at in "512 384" "400 300" "620 450" "300 250"; do
    # shellcheck disable=SC2086
    [ "$(raw_pixel $at)" != "$background" ] && differs=$((differs + 1))
  done
  [ "$differs" -ge 3 ]
}
until_true 30 splash_shown || fail "no splash in the middle of the background (pixel 5 5: $(raw_pixel 5 5), 512 384: $(raw_pixel 512 384))"

# The splash period (6 s from the start) is a hold: the loop sleeps between
# the clock's ticks. The saver's own CPU time is measured over up to 3 s that
# end before the splash does, and may be at most a fifth of that time.
span=$((5500 - $(age_ms)))
[ "$span" -le 3000 ] || span=3000
[ "$span" -ge 500 ] || fail "the splash was painted only $(age_ms) ms after the start: no time left to measure its hold"
start=$(ticks)
sleep "$(awk -v ms="$span" 'BEGIN {print ms / 1000}')"
hold=$(( $(ticks) - start ))
allowed=$((span * $(getconf CLK_TCK) / 5000))
echo "saver: CPU in a hold: $hold ticks of $(getconf CLK_TCK)/s over $span ms (at most $allowed)"
[ "$hold" -le "$allowed" ] || fail "the saver used $hold ticks in $span ms of a hold: it does not sleep"
# 3 s without input, yet the server's saver has not started: ours suspends it.
[ "$("$server_saver")" = off ] || fail "the X server's saver is $("$server_saver") while ours runs"

# A second start while it runs ends at once with 0, and the first goes on.
got=0
timeout 10 "$program" /s </dev/null >/dev/null 2>&1 || got=$?
[ "$got" = 0 ] || fail "a second saver ended with $got"
running "a second start"

# Pointer: a purely horizontal sweep never counts; 3 and 3 pixels does.
for x in $(seq 100 40 1000); do xdotool mousemove "$x" 300; done
sleep 0.3
running "a horizontal sweep"
xdotool mousemove_relative 3 3
saver_end "a move of 3 and 3 pixels"
xwininfo -root -children | grep -q "^     $window " && fail "the saver window is still there after the end"
server_saver_on() { [ "$("$server_saver")" = on ]; }
until_true 30 server_saver_on || fail "the X server's saver is $("$server_saver") after ours ended"

# ---- the other ways to end it ------------------------------------------------------
saver_start 1024x768
xdotool key a
saver_end "a key"

saver_start 1024x768
xdotool click 1
saver_end "a button"

saver_start 1024x768
"$sender" "$window" VANTOREL_SOMETHING_ELSE || fail "could not send a client message"
sleep 0.3
running "a client message of another type"
"$sender" "$window" WM_TRY_CLOSE || fail "could not send WM_TRY_CLOSE"
saver_end "WM_TRY_CLOSE"

for signal in TERM INT HUP; do
  saver_start 1024x768
  kill -s "$signal" "$saver"
  saver_end "SIG$signal"
done

# Without a display: the last-chance report on standard error, exit code 1.
got=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$program" /s </dev/null >/dev/null \
  2>"$work/nodisplay.err" || got=$?
[ "$got" = 1 ] || fail "without a display the saver ended with $got"
grep -q "Cannot open the display" "$work/nodisplay.err" || fail "no report without a display: $(cat "$work/nodisplay.err")"
# A display that cannot be reached: the same report, from Qt's own attempt.
if [ ! -e /tmp/.X11-unix/X3999 ]; then
  got=0
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:3999 timeout 10 "$program" /s </dev/null >/dev/null \
    2>"$work/unreachable.err" || got=$?
  [ "$got" = 1 ] || fail "with a display out of reach the saver ended with $got"
  grep -q "Cannot open the display" "$work/unreachable.err" ||
    fail "no report with a display out of reach: $(cat "$work/unreachable.err")"
fi

echo "saver: window, look, hold and every end as expected"
