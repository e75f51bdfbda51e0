#!/usr/bin/env bash
# End to end on X (a private Xvfb, no window manager): the words after the
# switch are the program's own, never Qt's options ("-display", "-platform"
# open our display as usual), and a hack switch counts only as the first
# argument (/s x --root is the saver, under the single-instance lock).
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"

start_xvfb 800x600

# start ARGS...: the program in the background, its pid in $saver.
start() {
  setsid "$program" "$@" </dev/null >"$work/saver.out" 2>&1 &
  saver=$!
  pids+=("$saver")
}
# end_by_term WHAT: SIGTERM ends it within 5 s with exit code 0.
end_by_term() {
  kill -s TERM "$saver"
  saver_end "$1: SIGTERM"
}

for args in "/s -display :4711" "-s -platform vantorel-none" "/s x --root" "/s -fps"; do
  # shellcheck disable=SC2086
  start $args
  await_saver_window 800x600
  # The saver holds the lock: a second start ends at once.
  got=0
  timeout 10 "$program" /s </dev/null >/dev/null 2>&1 || got=$?
  [ "$got" = 0 ] || fail "a second start beside '$args' ended with $got"
  kill -0 "$saver" 2>/dev/null || fail "'$args' ended beside a second start"
  end_by_term "'$args'"
done

# The setup dialog opens on our display whatever follows the switch.
start /c -platform offscreen
until_true 30 setup_dialog_found "$saver" "$work/saver.out" || fail "no setup dialog on the display for '/c -platform offscreen'"
end_by_term "'/c -platform offscreen'"

echo "arguments: words after the switch reach no Qt option; hack switches count only first"
