#!/usr/bin/env bash
# End to end under Wine: /c shows the setup dialog "Vantorel Saver 02 Setup";
# Escape ends it with 0 and writes nothing; Enter (OK) writes the seven keys
# of C:\windows\CONTROL.INI in order; Test runs the saver over the whole screen
# in the dialog's colour, a key brings the dialog back, and Escape then still
# leaves the file as it was. Arguments: the path of Vantorel02.scr and, when
# WINEPREFIX is not set, the prefix.
set -euo pipefail
[ -n "${2:-}" ] && export WINEPREFIX=$2
source "$(dirname "$0")/common.sh" "$1"

# The prefix's CONTROL.INI (any case) is put back at the end.
ini=$WINEPREFIX/drive_c/windows/CONTROL.INI
for name in "$WINEPREFIX"/drive_c/windows/*; do
  [ "$(basename "${name,,}")" = control.ini ] && ini=$name
done
[ -f "$ini" ] && cp "$ini" "$work/control.ini.saved"
on_cleanup() {
  if [ -f "$work/control.ini.saved" ]; then cp "$work/control.ini.saved" "$ini"; else rm -f "$ini"; fi
}

# The dialog's client area is 328 x 252, centred on the 1024 x 768 screen.
left=$(((1024 - 328) / 2)) top=$(((768 - 252) / 2))
black="0,0,0"

# dialog_up: the dialog started and shown, with its caption.
dialog_up() {
  start setup 60 "$program" /c
  for _ in $(seq 100); do
    shot
    [ "$(pixel $((left + 164)) $((top + 240)))" != "$black" ] && break
    sleep 0.2
  done
  [ "$(pixel $((left + 164)) $((top + 240)))" != "$black" ] || fail "no dialog: $(cat "$work/setup.out")"
  timeout 10 xdotool search --name "^Vantorel Saver 02 Setup$" >/dev/null || fail "no window captioned 'Vantorel Saver 02 Setup'"
  sleep 1  # first activation done
}

# Escape: nothing written.
rm -f "$ini"
dialog_up
xdotool key Escape
ends "$setup_pid" 0 10 "Escape"
[ ! -e "$ini" ] || fail "Escape wrote $ini: $(cat "$ini")"

# Enter: OK saves the defaults, key by key in order.
dialog_up
xdotool key Return
ends "$setup_pid" 0 10 "Enter"
[ -f "$ini" ] || fail "Enter wrote no CONTROL.INI"
want=$'[Screen Saver.Vantorel Screen Saver 02]\nTimeSetup=50\nSizeSetup=8\nStepSetup=55\nBackSetup=$00400000\nClckSetup=1\nTitlSetup=1\nTransitionSetup=1'
got=$(tr -d '\r' <"$ini")
[ "$got" = "$want" ] || fail "CONTROL.INI after OK:"$'\n'"$got"

# Test: the saver in the file's green over the whole screen, a key ends it,
# the dialog comes back and takes Escape; the file stays as it was.
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=$00008000\r\n' >"$ini"
cp "$ini" "$work/before.ini"
dialog_up
xdotool mousemove $((left + 248 + 36)) $((top + 216 + 16)) click 1
wait_pixel 1 1 "0,128,0" 20 || fail "Test showed no green saver: $(cat "$work/setup.out")"
for xy in "1023 0" "0 767" "1023 767" "512 20" "20 384"; do
  # shellcheck disable=SC2086
  [ "$(pixel $xy)" = "0,128,0" ] || fail "the test saver does not cover ($xy): $(pixel $xy)"
done
sleep 1
xdotool key space
wait_pixel 1 1 "$black" 10 || fail "the test saver did not end on a key"
[ "$(pixel $((left + 164)) $((top + 240)))" != "$black" ] || fail "no dialog after the test run"
kill -0 "$setup_pid" 2>/dev/null || fail "the dialog ended with the test run"
xdotool key Escape
ends "$setup_pid" 0 10 "Escape after Test"
cmp -s "$ini" "$work/before.ini" || fail "Test and Escape changed CONTROL.INI: $(cat "$ini")"
echo "setup: Escape writes nothing, Enter writes the seven keys, Test runs the saver and comes back"
