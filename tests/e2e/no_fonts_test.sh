#!/usr/bin/env bash
# End to end on X (a private Xvfb, no window manager): on a desktop where
# fontconfig finds no font at all the saver ends once it first needs text (the
# clock): its window and grabs go, the last-chance report names the missing
# face and takes the confirming key, and the run ends with 1.
set -euo pipefail
program=$1
source "$(dirname "$0")/common.sh"
mkdir "$work/fontcache"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$work/nofonts</dir><cachedir>$work/fontcache</cachedir></fontconfig>
CONF

start_xvfb 800x600
FONTCONFIG_FILE=$work/fonts.conf setsid "$program" /s </dev/null >"$work/saver.out" 2>&1 &
saver=$!
pids+=("$saver")
# report_found: sets $box to the viewable last-chance report.
report_found() {
  box=$(xdotool search --onlyvisible --name '^Application Error$' 2>/dev/null | head -1 || true)
  [ -n "$box" ] && return 0
  kill -0 "$saver" 2>/dev/null || fail "the run ended without a report: $(cat "$work/saver.out")"
  return 1
}
until_true 30 report_found || fail "no report without fonts"
grep -q 'No font can stand for "System"' "$work/saver.out" || fail "the report does not name the face: $(cat "$work/saver.out")"
xwininfo -root -children | grep '"vantorel02"' | grep -q ' 800x600+0+0 ' && fail "the saver window stays with the report"
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + 20)) $((Y + 20)) key Return
got=0
until_true 30 saver_gone || fail "confirming the report did not end the run"
wait "$saver" || got=$?
[ "$got" = 1 ] || fail "without fonts the run ended with $got: $(cat "$work/saver.out")"
echo "no fonts: the saver window goes, the last-chance report names the face; confirmed, exit 1"
