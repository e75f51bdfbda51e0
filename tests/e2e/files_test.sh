#!/usr/bin/env bash
# End to end on a private Xvfb (800 x 600, no window manager): settings and
# registry files that are no such files. A FIFO or a 100 MB file as
# CONTROL.INI gives the defaults (the default background shows) and SIGTERM
# ends the saver with 0; a user.reg whose key paths run close to its size
# bound still turns the password on (a key brings the prompt); a user.reg
# that is a FIFO is named on standard error, and a key ends the saver.
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"
config=$XDG_CONFIG_HOME/vantorel02
mkdir -p "$config"
start_xvfb 800x600
default_background="0,0,64"
panel="28,36,48"  # the password prompt's own colour in its left margin

shot_pixel() { import -window root "$work/shot.png"; pixel "$1" "$2"; }

# ---- CONTROL.INI that is no settings file --------------------------------------
for kind in fifo huge; do
  rm -f "$config/CONTROL.INI"
  case $kind in
    fifo) mkfifo "$config/CONTROL.INI" ;;
    huge) printf '[Screen Saver.Vantorel Screen Saver 02]\nBackSetup=$00008000\n' >"$config/CONTROL.INI"
          truncate -s 100M "$config/CONTROL.INI" ;;
  esac
  saver_start 800x600
  [ "$(shot_pixel 5 5)" = "$default_background" ] || fail "$kind: background $(pixel 5 5), not the default"
  kill -TERM "$saver"
  saver_end "SIGTERM with a $kind CONTROL.INI"
done
[ "$(stat -c %s "$config/CONTROL.INI")" = 104857600 ] || fail "the 100 MB file was changed"
rm -f "$config/CONTROL.INI"

# ---- user.reg with key paths close to its size bound ----------------------------
{
  # A key 900 kB deep below Desktop: about 225000 levels of "\Sub".
  printf 'REGEDIT4\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\%s' "$(yes Sub | head -c 900000 | tr '\n' '\\')"
  printf ']\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"ScreenSaveUsePassword"=dword:00000001\r\n'
} >"$config/user.reg"
[ "$(stat -c %s "$config/user.reg")" -gt 900000 ] || fail "the deep user.reg is too small"
saver_start 800x600
xdotool key space
for _ in $(seq 100); do [ "$(shot_pixel 190 300)" = "$panel" ] && break; sleep 0.1; done
[ "$(pixel 190 300)" = "$panel" ] || fail "no password prompt with the deep user.reg: $(cat "$work/saver.out")"
kill -0 "$saver" 2>/dev/null || fail "the key ended the saver with a password in use"
xdotool key Escape
kill -TERM "$saver"
saver_end "SIGTERM after the prompt"

# ---- user.reg that cannot be used -------------------------------------------------
rm -f "$config/user.reg"
mkfifo "$config/user.reg"
saver_start 800x600
xdotool key space
saver_end "a key with a FIFO as user.reg"
grep -qx "vantorel02: $config/user.reg cannot be used (it is not a regular file); the saver will close without a password" \
  "$work/saver.out" || fail "no line on the unusable user.reg: $(cat "$work/saver.out")"

echo "files: hostile settings and registry files give the defaults, and the saver ends as it should"
