#!/usr/bin/env bash
# End to end on a private Xvfb (800 x 600), first with no window manager, then
# under openbox: the saver stays above every other window and holds keyboard
# and pointer for its whole life, against another client. A window mapped
# later (xmessage), one raised over the saver, the saver lowered or unmapped,
# an override-redirect popup: each time the saver is back on top at once,
# painted. Grabs that another client holds when the saver starts are taken
# once that client lets go, and grabs that an unmap ended come back. After it
# all a key still ends the saver with 0.
set -euo pipefail
program=$1
rival=$(dirname "$program")/vantorel02-rival-client
source "$(dirname "$0")/common.sh"
[ -x "$rival" ] || fail "no X test tools next to $program"
for tool in xdotool xwininfo xprop xmessage openbox import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
mkdir -p "$XDG_CONFIG_HOME/vantorel02"
# A green background, and the smallest picture area (400 x 300 in the middle),
# so that the corners where the other windows lie show only the background.
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nSizeSetup=0\r\nBackSetup=$00008000\r\n' \
  >"$XDG_CONFIG_HOME/vantorel02/CONTROL.INI"
background="0,128,0"

start_xvfb 800x600

# The topmost child of the root (xwininfo lists them from the top).
topmost() { xwininfo -root -children | awk '/children:$/ {getline; print $1}'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
# await_window NAME: the id of the root's child of that name once it is viewable.
window_named() {
  found=$(xwininfo -root -tree | awk -v name="\"$1\":" '$2 == name && !id {id = $1} END {print id}')
  [ -n "$found" ] && viewable "$found"
}
await_window() {
  local found=
  until_true 30 window_named "$1" || fail "no window $1"
  echo "$found"
}
# on_top WHAT X Y: the saver comes to be mapped, the topmost window, and
# shows its background at (X, Y), where the other window lies.
saver_on_top() {
  top=$(topmost)
  [ "$top" = "$window" ] && viewable "$window" || return 1
  import -window root "$work/shot.png"
  [ "$(pixel "$1" "$2")" = "$background" ]
}
on_top() {
  local top=
  until_true 30 saver_on_top "$2" "$3" && return 0
  import -window root "$work/shot.png"
  fail "after $1 the saver is not on top (topmost $top, saver $window, pixel ($2, $3) $(pixel "$2" "$3"))"
}
# grabbed WHAT: another client comes to find keyboard and pointer held.
grabs_held() {
  seen=$("$rival" probe) || fail "the grab probe failed"
  [ "$seen" = "keyboard:held pointer:held" ]
}
grabbed() {
  local seen=
  until_true 30 grabs_held || fail "after $1 the saver does not hold its grabs ($seen)"
}

# ---- no window manager -----------------------------------------------------------
# Another client holds keyboard and pointer when the saver starts, for longer
# than a few tries would wait.
"$rival" grab 4 >"$work/grab.out" &
grabber=$!
pids+=("$grabber")
until_true 30 grep -q grabbed "$work/grab.out" || fail "the rival client could not grab"
saver_start 800x600
wait "$grabber" || fail "the rival client failed"
grabbed "another client's grab at the start"

xmessage -geometry 200x100+20+20 "a window mapped later" >/dev/null 2>&1 &
message=$!
pids+=("$message")
other=$(await_window xmessage)
on_top "a window mapped later" 60 60

xdotool windowraise "$other"
on_top "another window raised" 60 60

"$rival" lower "$window"
on_top "the saver lowered" 60 60

xdotool windowunmap "$window"
on_top "the saver unmapped" 60 60
grabbed "the saver unmapped"
running "the attacks"

xdotool key space
saver_end "a key after the attacks"
kill "$message"
wait "$message" 2>/dev/null || true

# ---- under openbox -----------------------------------------------------------------
start_openbox

saver_start 800x600
on_top "the start under openbox" 60 60

xmessage -geometry 200x100+20+20 "a managed window" >/dev/null 2>&1 &
pids+=($!)
await_window xmessage >/dev/null
on_top "a managed window mapped" 60 60

coproc POPUP { "$rival" popup 40 300 200 100; }
pids+=("$POPUP_PID")
read -r -t 10 -u "${POPUP[0]}" popup || fail "no popup window"
until_true 30 viewable "$popup" || fail "the popup $popup is not mapped"
on_top "an override-redirect popup" 60 340

xdotool key space
saver_end "a key under openbox"
kill "$POPUP_PID" 2>/dev/null || true

# A box of ours over the saver stays above it under the window manager: the
# error box of a colour text that does not convert, over the screen covered in
# the built-in colour, with a window mapped later going below both.
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nSizeSetup=0\r\nBackSetup=not-a-colour\r\n' \
  >"$XDG_CONFIG_HOME/vantorel02/CONTROL.INI"
background="0,0,64"
saver_start 800x600 ungrabbed
until_true 30 box_found || fail "no error box over the saver"
# box_seen: a pixel inside the box (where the window manager has put it now) is not the saver's.
box_seen() {
  local geometry x y
  geometry=$(xwininfo -id "$box")
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
  import -window root "$work/shot.png"
  [ "$(pixel $((x + 8)) $((y + 8)))" != "$background" ]
}
until_true 30 box_seen || fail "the error box is hidden under the saver"
xmessage -geometry 200x100+20+20 "mapped over the box" >/dev/null 2>&1 &
pids+=($!)
await_window xmessage >/dev/null
# The box's frame lies above the saver, so the saver is not the topmost
# window: what shows at the other window's place tells.
saver_shows_at() { import -window root "$work/shot.png"; [ "$(pixel "$1" "$2")" = "$background" ]; }
until_true 30 saver_shows_at 60 60 || fail "a window mapped while the box shows covers the saver"
box_seen || fail "the error box went under the saver when another window was mapped"

echo "stacking: the saver stays on top and keeps its grabs, with and without a window manager"
