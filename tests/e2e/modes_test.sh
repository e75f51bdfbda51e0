#!/usr/bin/env bash
# End to end: the program's exit codes for the switches, and a second start
# while another instance holds the single-instance lock.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"

expect_exit() {
  local want=$1; shift
  local got=0
  timeout 10 "$program" "$@" </dev/null >/dev/null 2>&1 || got=$?
  if [ "$got" != "$want" ]; then echo "FAIL: '$*' ended with $got, wanted $want"; exit 1; fi
}

# The password change needs no lock and ends at once on Linux.
expect_exit 0 /a
expect_exit 0 apple
expect_exit 0 -A 1234

# Another instance holds the lock (this script, on descriptor 9): every
# guarded mode ends at once with 0.
exec 9>"$XDG_RUNTIME_DIR/RozuzaVevedSemaphore"
flock -n 9
for args in "/s" "/c" "" "/p 1234" "-P 0x10" "/c:1234"; do
  # shellcheck disable=SC2086
  expect_exit 0 $args
done
expect_exit 0 /a
[ ! -e "$XDG_CONFIG_HOME/vantorel02" ] || { echo "FAIL: a start wrote settings"; exit 1; }
echo "modes: all switches ended as expected"
