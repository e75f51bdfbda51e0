#!/usr/bin/env bash
# End to end on X: the preview draws its thumbnail into a host window of
# 200 x 150 made by the stand-in host (tests/x11_host_window) and ends with 0
# when the window is unmapped or destroyed; a handle that is not integer text
# ends with 1; a window that never shows ends the preview after its bounded wait.
set -euo pipefail
program=$1
tool=$(dirname "$program")/tests/x11_host_window
source "$(dirname "$0")/common.sh"
[ -x "$tool" ] || fail "no host tool at $tool"

start_xvfb 640x480

# host_start: starts a host window of 200 x 150 (unmapped) on fds HOST_IN/HOST_OUT.
host_start() {
  coproc HOST { exec setsid "$tool" 200 150 336699; }
  pids+=("$HOST_PID")
  read -r -t 10 -u "${HOST[0]}" window || fail "the host tool did not start"
}
# preview_start ARGS...: the preview in the background, its pid in $preview.
preview_start() {
  setsid timeout 30 "$program" "$@" </dev/null >/dev/null 2>"$work/preview.err" &
  preview=$!
  pids+=("$preview")
}
# preview_end WANT SECONDS: the preview ends within the time with the code.
preview_end() {
  local want=$1 limit=$2 got=0
  for _ in $(seq $((limit * 10))); do kill -0 "$preview" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$preview" 2>/dev/null && fail "the preview is still running after ${limit}s"
  wait "$preview" || got=$?
  [ "$got" = "$want" ] || fail "the preview ended with $got, wanted $want"
}
# expect_count RECT COLOUR OP N: pixels of RECT differing from COLOUR compared with N.
expect_count() {
  local rect=$1 colour=$2 op=$3 n=$4 got
  got=$(host count $rect $colour)
  [ "$got" "$op" "$n" ] || fail "pixels in ($rect) not $colour: $got, wanted $op $n"
}

# The thumbnail, then the end when the host unmaps the window.
host_start
[ "$(host map)" = ok ] || fail "map"
preview_start /p "$window"
for _ in $(seq 50); do [ "$(host pixel 199 149)" = FFFFFF ] && break; sleep 0.1; done
host "dump $work/thumbnail.ppm" >/dev/null
expect_count "0 0 200 10" FFFFFF -eq 0          # white above the icon
expect_count "0 0 10 150" FFFFFF -eq 0          # white left of the icon and the text
expect_count "10 10 42 42" FFFFFF -gt 300       # the icon at (10, 10), 32 x 32
expect_count "42 10 200 42" FFFFFF -eq 0        # nothing right of it
expect_count "0 42 200 91" FFFFFF -eq 0         # nothing between the icon and the first line
expect_count "10 91 200 111" FFFFFF -gt 100     # "Vantorel 02" in its cells from y = 91
expect_count "10 111 200 131" FFFFFF -gt 100    # "Screen Saver" from y = 111
expect_count "0 131 200 150" FFFFFF -eq 0       # white below
[ "$(host unmap)" = ok ] || fail "unmap"
preview_end 0 5

# The host window is destroyed while the preview draws.
[ "$(host map)" = ok ] || fail "map"
preview_start -P "0x$(printf %x "$window")"
for _ in $(seq 50); do [ "$(host pixel 5 5)" = FFFFFF ] && break; sleep 0.1; done
[ "$(host pixel 5 5)" = FFFFFF ] || fail "the preview did not draw (hex handle)"
[ "$(host destroy)" = ok ] || fail "destroy"
preview_end 0 5
host_quit

# A handle that is not integer text: the last-chance report (confirmed here
# with Return), exit 1.
preview_start /p 12x
box=$(timeout 10 xdotool search --sync --name "Application Error" | head -1) || fail "no error report for 12x"
grep -q "'12X' is not a valid integer value" "$work/preview.err" || fail "the report does not name 12X"
xdotool windowfocus "$box" && sleep 0.2 && xdotool key Return
preview_end 1 5

# A window that never becomes visible: the preview gives up after its wait (10 s).
host_start
start=$(date +%s)
preview_start /p "$window"
preview_end 0 15
[ $(( $(date +%s) - start )) -ge 9 ] || fail "the preview gave up before its bounded wait"
host_quit
# A handle that names no window ends at once.
preview_start /p 12345
preview_end 0 3
echo "preview: thumbnail drawn, ends on unmap, destroy, never shown; exit 1 for 12x"
