#!/usr/bin/env bash
# End to end under Wine: /p draws its thumbnail into a host window of 200 x 150
# at (100, 100) made by tests/host_window.exe and ends with 0 when the host
# hides or destroys the window; a handle that names no window ends it at once.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1"
[ -f "$tools/host_window.exe" ] && [ -f "$tools/post_message.exe" ] || fail "no host tools in $tools"

# host_up: the host window shown in dark blue, its handle in $window.
host_up() {
  start host 60 "$tools/host_window.exe" 200 150 100 100 336699
  window=
  for _ in $(seq 100); do
    window=$(head -1 "$work/host.out" | tr -dc 0-9)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the host did not start: $(cat "$work/host.out")"
  wait_pixel 299 249 "51,102,153" 10 || fail "the host window is not on the screen"
}
post() { timeout 30 wine "$tools/post_message.exe" "$window" "$1" >/dev/null 2>&1 || fail "could not post $1"; }
# expect X Y W H OP N: pixels of the window's rectangle that are not white compared with N.
expect() {
  local got
  got=$(differing $((100 + $1)) $((100 + $2)) "$3" "$4" white)
  [ "$got" "$5" "$6" ] || fail "not white in ($1 $2 $3 x $4) of the window: $got, wanted $5 $6"
}

# The thumbnail, then the end when the host hides the window.
host_up
start preview 60 "$program" /p "$window"
wait_pixel 299 249 "255,255,255" 20 || fail "the preview did not draw: $(cat "$work/preview.out")"
cp "$work/shot.png" "$work/thumbnail.png"
expect 0 0 200 10 -eq 0        # white above the icon
expect 0 0 10 150 -eq 0        # white left of the icon and the text
expect 10 10 32 32 -gt 300     # the icon at (10, 10), 32 x 32
expect 42 10 158 32 -eq 0      # nothing right of it
expect 0 42 200 49 -eq 0       # nothing between the icon and the first line
expect 10 91 190 20 -gt 100    # "Vantorel 02" in its cells from y = 91
expect 10 111 190 20 -gt 100   # "Screen Saver" from y = 111
expect 0 131 200 19 -eq 0      # white below
[ "$(pixel 99 99)" != "255,255,255" ] || fail "the preview drew outside the window"
post 1034                      # the host hides its window
ends "$preview_pid" 0 5 "/p after the host hid its window"
post 1035
ends "$host_pid" 0 10 "the host"

# The host window is destroyed while the preview draws.
host_up
start preview 60 "$program" /p "$window"
wait_pixel 299 249 "255,255,255" 20 || fail "the preview did not draw again"
post 1035
ends "$preview_pid" 0 5 "/p after the host destroyed its window"
ends "$host_pid" 0 10 "the host"

# A handle that names no window ends the preview at once.
start preview 30 "$program" /p 12345
ends "$preview_pid" 0 10 "/p 12345"
echo "preview: thumbnail drawn into the host window, ends on hide and destroy; /p of no window ends with 0"
