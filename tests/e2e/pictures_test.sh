#!/usr/bin/env bash
# End to end on X (a private Xvfb of 1024 x 768): the saver with a picture
# folder. A large photo, decoded beside the running show, comes up after the
# splash fitted to the screen with its proportions, the bars above and below
# in the background colour; a damaged file beside it is reported once on
# standard error and the show goes on; a key still ends the saver with 0.
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"
mkdir -p "$XDG_CONFIG_HOME/vantorel02" "$work/pictures/trip"

# 3000 x 2000 fitted into 1024 x 768: 1024 x 683 at top 42 (rnd(42.5)), green bars.
convert -size 3000x2000 xc:'#ff0000' -quality 90 "$work/pictures/trip/photo.jpg"
printf 'not a picture' >"$work/pictures/broken.jpg"
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=$00008000\r\nSizeSetup=10\r\nTransitionSetup=0\r\nClckSetup=0\r\nTitlSetup=0\r\nPictureFolder=%s\r\n' \
  "$work/pictures" >"$XDG_CONFIG_HOME/vantorel02/CONTROL.INI"
background="0,128,0"
# reddish X Y: the shot's pixel is the photo's red (within the JPEG's loss).
reddish() {
  local r g b
  IFS=, read -r r g b <<<"$(pixel "$1" "$2")"
  [ "$r" -ge 240 ] && [ "$g" -le 15 ] && [ "$b" -le 15 ]
}

start_xvfb 1024x768
setsid "$program" /s </dev/null >"$work/saver.out" 2>&1 &
saver=$!
pids+=("$saver")
await_saver_window 1024x768

# The photo shows once the splash is over (6 s), within 30 s at the most.
shown=
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
  import -window root "$work/shot.png"
  if reddish 512 384; then shown=1; break; fi
  kill -0 "$saver" 2>/dev/null || fail "the saver ended: $(cat "$work/saver.out")"
  sleep 0.2
done
[ -n "$shown" ] || fail "the photo did not show; the middle is $(pixel 512 384)"
for at in "512 41" "5 20" "1018 762" "512 725"; do
  # shellcheck disable=SC2086
  [ "$(pixel $at)" = "$background" ] || fail "pixel ($at) is $(pixel $at), not the background bar"
done
for at in "512 42" "0 400" "1023 400" "512 724"; do
  # shellcheck disable=SC2086
  reddish $at || fail "pixel ($at) is $(pixel $at), not the photo"
done

reports=$(grep -c "skipped the picture $work/pictures/broken.jpg" "$work/saver.out" || true)
[ "$reports" = 1 ] || fail "the damaged file was reported $reports times: $(cat "$work/saver.out")"

xdotool key a
for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
kill -0 "$saver" 2>/dev/null && fail "a key did not end the saver"
got=0
wait "$saver" || got=$?
[ "$got" = 0 ] || fail "the saver ended with $got"
echo "pictures: the photo fitted between background bars after the splash; the damaged file reported once"
