#!/usr/bin/env bash
# End to end on X (a private Xvfb, no window manager): the setup dialog opens
# centred with its caption; Enter saves the seven settings in order and ends
# with 0; Escape ends with 0 and writes nothing; a second start while the
# dialog is open ends at once. Then under openbox: the frame has no title bar
# to carry buttons or a window menu, cannot be resized or maximised, and Tab
# reaches the scroll bar, whose arrow key moves it.
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"
ini=$XDG_CONFIG_HOME/vantorel02/CONTROL.INI

start_xvfb 1024x768

# dialog_start ARGS: the dialog in the background ($dialog), its window in $window.
dialog_start() {
  setsid "$program" "$@" </dev/null >"$work/dialog.out" 2>&1 &
  dialog=$!
  pids+=("$dialog")
  until_true 30 setup_dialog_found "$dialog" "$work/dialog.out" || fail "no setup dialog window"
}
# dialog_end WHAT: the dialog has ended (within 5 s) with exit code 0.
dialog_end() {
  local got=0
  until_true 5 program_ended "$dialog" || fail "$1 did not close the dialog"
  wait "$dialog" || got=$?
  [ "$got" = 0 ] || fail "after $1 the dialog ended with $got: $(cat "$work/dialog.out")"
}

# Escape: nothing is written.
dialog_start /c
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -ge 328 ] && [ "$HEIGHT" -ge 252 ] || fail "dialog of ${WIDTH}x${HEIGHT}"
[ $((X + WIDTH / 2)) -ge 500 ] && [ $((X + WIDTH / 2)) -le 524 ] || fail "dialog not centred: x $X width $WIDTH"
got=0
timeout 10 "$program" /s </dev/null >/dev/null 2>&1 || got=$?
[ "$got" = 0 ] || fail "a saver start beside the open dialog ended with $got"
dialog_key_closes "$dialog" Escape || fail "Escape did not close the dialog"
dialog_end Escape
[ ! -e "$ini" ] || fail "Escape wrote $ini"

# Enter: OK saves the settings as loaded (the built-in values), in their order.
dialog_start /c:1234
dialog_key_closes "$dialog" Return || fail "Return did not close the dialog"
dialog_end Return
expected=$'[Screen Saver.Vantorel Screen Saver 02]\nTimeSetup=50\nSizeSetup=8\nStepSetup=55\nBackSetup=$00400000\nClckSetup=1\nTitlSetup=1\nTransitionSetup=1'
[ "$(cat "$ini")" = "$expected" ] || fail "OK wrote: $(cat "$ini")"

# ---- under openbox -----------------------------------------------------------------
start_openbox
rm -f "$ini"
dialog_start /c
# frame: the window manager's frame extents once it manages the window.
window_framed() { frame=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p'); [ -n "$frame" ]; }
until_true 30 window_framed || fail "openbox did not frame the dialog"
[ "$frame" = "1, 1, 1, 1" ] || fail "the frame has a title bar with buttons (extents $frame)"
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT SHADE; do
  [[ $actions != *_NET_WM_ACTION_$action* ]] || fail "openbox allows $action: $actions"
done
# The focus starts on OK; Tab goes to Cancel, the tabs, then the Size bar.
dialog_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
until_true 30 dialog_focused || fail "openbox did not give the dialog the focus"
xdotool key Tab Tab Tab Right Right
xdotool key Return
dialog_end "Return after the arrows"
grep -qx 'SizeSetup=10' "$ini" || fail "the arrows did not move the Size bar: $(cat "$ini")"
echo "setup: the dialog opened, saved and cancelled as expected; under openbox no title bar, Tab and arrows reach the bar"
