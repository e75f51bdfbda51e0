#!/usr/bin/env bash
# End to end: the program's exit codes for the switches and the GNU-style
# words, and a second start while another instance holds the single-instance
# lock.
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

# GNU-style words: usage and version on standard output with 0, an unknown
# "--" word on standard error with 2; none of them opens a window or takes
# the lock (no display is set here, so a mode that tried would end with 1).
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no project version in CMakeLists.txt"; exit 1; }
while IFS='|' read -r args want out err; do
  out=${out//@VERSION@/$version}
  got=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$program" $args </dev/null >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || { echo "FAIL: '$args' ended with $got, wanted $want"; exit 1; }
  [ -z "$out" ] || grep -qF -- "$out" "$work/out" || { echo "FAIL: '$args' printed: $(cat "$work/out")"; exit 1; }
  [ -n "$out" ] || [ ! -s "$work/out" ] || { echo "FAIL: '$args' printed on standard output"; exit 1; }
  if [ -n "$err" ]; then
    [ "$(cat "$work/err")" = "$err" ] || { echo "FAIL: '$args' reported: $(cat "$work/err")"; exit 1; }
  else
    [ ! -s "$work/err" ] || { echo "FAIL: '$args' reported: $(cat "$work/err")"; exit 1; }
  fi
done <<'EOF'
--help|0|Usage: vantorel02|
-h|0|--window-id N|
--version|0|vantorel02 @VERSION@|
--frobnicate|2||vantorel02: unknown option --frobnicate, see --help
--help-me /s|2||vantorel02: unknown option --help-me, see --help
EOF
[ ! -e "$XDG_RUNTIME_DIR/RozuzaVevedSemaphore" ] || { echo "FAIL: a GNU-style word took the lock"; exit 1; }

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
