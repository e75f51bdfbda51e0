#!/usr/bin/env bash
# End to end under Wine: /s covers the whole screen in the background colour
# of CONTROL.INI and a key ends it with 0; so does WM_TRY_CLOSE (WM_USER + 2)
# posted to the saver window from another process.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1"

# A green background, so that the colour seen comes from the settings; the
# prefix's CONTROL.INI is put back at the end.
ini=$WINEPREFIX/drive_c/windows/control.ini
for name in "$WINEPREFIX"/drive_c/windows/*; do
  [ "$(basename "${name,,}")" = control.ini ] && ini=$name
done
[ -f "$ini" ] && cp "$ini" "$work/control.ini.saved"
on_cleanup() {
  if [ -f "$work/control.ini.saved" ]; then cp "$work/control.ini.saved" "$ini"; else rm -f "$ini"; fi
}
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=$00008000\r\n' >"$ini"
green="0,128,0"

# saver_up: the saver started, its window covering the screen in green.
saver_up() {
  start saver 60 "$program" /s
  wait_pixel 1 1 "$green" 20 || fail "no green saver window: $(cat "$work/saver.out")"
  for xy in "0 0" "1023 0" "0 767" "1023 767" "512 20" "20 384"; do
    # shellcheck disable=SC2086
    [ "$(pixel $xy)" = "$green" ] || fail "the saver does not cover ($xy): $(pixel $xy)"
  done
  sleep 1  # activation done
}

saver_up
xdotool key space
ends "$saver_pid" 0 10 "a key"

[ -f "$tools/post_message.exe" ] || fail "no $tools/post_message.exe"
saver_up
timeout 30 wine "$tools/post_message.exe" TVantorel02Window 1026 >"$work/post.out" 2>&1 \
  || fail "could not post WM_TRY_CLOSE: $(cat "$work/post.out")"
ends "$saver_pid" 0 10 "WM_TRY_CLOSE"
echo "saver: covers the screen in green, ends with 0 on a key and on WM_TRY_CLOSE"
