#!/usr/bin/env bash
# End to end on X: the preview draws its thumbnail into a host window of
# 200 x 150 made by the stand-in host (tests/x11_host_window) and ends with 0
# when the window is unmapped or destroyed; a handle that is not integer text
# ends with 1; the thumbnail comes back soon after the host paints over it; a
# window shown late still gets it, and one destroyed before it shows ends the
# preview.
set -euo pipefail
program=$1
tool=$(dirname "$program")/tests/x11_host_window
source "$(dirname "$0")/common.sh"
[ -x "$tool" ] || fail "no host tool at $tool"

start_xvfb 640x480

# host_start [nested]: starts a host window of 200 x 150 (unmapped) on fds
# HOST_IN/HOST_OUT; nested: a mapped window inside an unmapped parent.
host_start() {
  coproc HOST { exec setsid "$tool" 200 150 336699 "$@"; }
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

# The host paints over the thumbnail (no exposure reaches the preview): the
# thumbnail is back within the redraw period, each time, and the preview
# takes well under 1 % of a core while it draws.
host_start
[ "$(host map)" = ok ] || fail "map"
preview_start /p "$window"
for _ in $(seq 50); do [ "$(host pixel 199 149)" = FFFFFF ] && break; sleep 0.1; done
[ "$(host pixel 199 149)" = FFFFFF ] || fail "no thumbnail before the host paints"
for round in 1 2 3 4 5; do
  [ "$(host paint)" = 336699 ] || fail "the host's paint did not reach its window"
  back=
  end=$(( $(date +%s%N) + 500000000 ))  # 0.5 s
  while [ "$(date +%s%N)" -lt "$end" ]; do
    [ "$(host pixel 199 149)" = FFFFFF ] && { back=1; break; }
  done
  [ -n "$back" ] || fail "round $round: the thumbnail was not drawn again within 0.5 s of the host's paint"
done
ticks() { awk '{print $14 + $15}' "/proc/$(pgrep -P "$preview" | head -1)/stat"; }
# asleep_in_wait: the preview (under timeout) sleeps in poll(), waiting on the window's events.
asleep_in_wait() {
  local pid=
  for _ in $(seq 50); do
    pid=$(pgrep -P "$preview" | head -1 || true)
    [ -n "$pid" ] && grep -q poll "/proc/$pid/wchan" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the preview does not sleep on the window's events (wchan: $(cat "/proc/$pid/wchan" 2>/dev/null))"
}
start_ticks=$(ticks); start=$(date +%s%N)
end=$(( start + 3000000000 ))
while [ "$(date +%s%N)" -lt "$end" ]; do kill -0 "$preview" 2>/dev/null || fail "the preview ended while drawing"; sleep 0.2; done
used=$(( $(ticks) - start_ticks ))
echo "preview: CPU while drawing: $used ticks of $(getconf CLK_TCK)/s over 3 s"
# (An unoptimised sanitizer build says nothing of the program's cost.)
if [ -z "${ASAN_OPTIONS:-}" ]; then
  [ "$used" -le 3 ] || fail "the preview used $used ticks in 3 s (1 % of a core is 3)"
fi
[ "$(host destroy)" = ok ] || fail "destroy"
preview_end 0 5
host_quit

# A window shown late (after 11 s) still gets its thumbnail: the preview
# waits for as long as the window exists, asleep on its events.
host_start
preview_start /p "$window"
asleep_in_wait
start_ticks=$(ticks)
end=$(( $(date +%s%N) + 11000000000 ))
while [ "$(date +%s%N)" -lt "$end" ]; do kill -0 "$preview" 2>/dev/null || fail "the preview gave up on a hidden window"; sleep 0.5; done
used=$(( $(ticks) - start_ticks ))
[ "$used" -le 3 ] || fail "waiting 11 s for the window took $used ticks: no sleep"
[ "$(host map)" = ok ] || fail "map"
for _ in $(seq 50); do [ "$(host pixel 199 149)" = FFFFFF ] && break; sleep 0.1; done
[ "$(host pixel 199 149)" = FFFFFF ] || fail "no thumbnail in the window shown after 11 s"
# A window inside a host's window that is shown late: the preview hears the
# parent's mapping and draws.
host_quit
host_start nested
preview_start /p "$window"
asleep_in_wait
[ "$(host map)" = ok ] || fail "map the parent"
for _ in $(seq 50); do [ "$(host pixel 199 149)" = FFFFFF ] && break; sleep 0.1; done
[ "$(host pixel 199 149)" = FFFFFF ] || fail "no thumbnail in a window whose parent was shown late"
# Destroyed while still hidden, it ends the wait.
[ "$(host unmap)" = ok ] || fail "unmap"
preview_end 0 5
host_quit
host_start
preview_start /p "$window"
[ "$(host destroy)" = ok ] || fail "destroy"
preview_end 0 5
host_quit
# A handle that names no window ends at once.
preview_start /p 12345
preview_end 0 3
echo "preview: thumbnail drawn and drawn again, waits for a late window, ends on unmap and destroy; exit 1 for 12x"
