#!/usr/bin/env bash
# Start to a covered screen: the saver (vantorel02 /s) against the trivial Qt
# program that maps a full-screen window in one colour, timed in turns in one
# run from exec to the first frame of the background colour on the screen.
# Needs a display (DISPLAY; an Xvfb of 1920x1080x24 for the published figure).
# bench/start_time.sh [build folder] [runs]; prints both medians and the ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-15}
[ -n "${DISPLAY:-}" ] || { echo "start_time: skipped, no X display"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME/vantorel02" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A green background; (8, 8) lies outside every picture and label at the start.
printf '[Screen Saver.Vantorel Screen Saver 02]\r\nBackSetup=$00008000\r\n' \
  >"$XDG_CONFIG_HOME/vantorel02/CONTROL.INI"
wait_tool=$build/bench/start_wait
saver=()
trivial=()
for _ in $(seq "$runs"); do
  saver+=("$("$wait_tool" 008000 8 8 "$build/vantorel02" /s)")
  trivial+=("$("$wait_tool" 008000 8 8 "$build/bench/start_trivial_qt" 008000)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
s=$(median "${saver[@]}")
t=$(median "${trivial[@]}")
echo "saver start to covered screen: median $s ms over $runs runs"
echo "trivial Qt full-screen program: median $t ms over $runs runs"
awk -v s="$s" -v t="$t" 'BEGIN {printf "ratio saver / trivial: %.2f\n", s / t}'
