#!/usr/bin/env bash
# End to end on a private Xvfb (800 x 600, no window manager), with
# ScreenSaveUsePassword=1: a crash while the password prompt is open and
# holds typed text leaves no core file; once the prompt has closed, a crash
# leaves one again, and the typed text is not in it. Skips where the system writes no core file into the
# crashing program's working folder.
set -euo pipefail
program=$(readlink -f "$1")
source "$(dirname "$0")/common.sh"
skip() { echo "SKIP: $*"; exit 0; }
pattern=$(cat /proc/sys/kernel/core_pattern)
case $pattern in
  \|* | */*) skip "core files go to '$pattern', not to the working folder" ;;
esac
ulimit -c unlimited 2>/dev/null || skip "the core file size limit cannot be raised"
# (Read whole, not through grep -q: with pipefail an early grep ends ldd by SIGPIPE.)
libraries=$(ldd "$program")
[[ $libraries == *libasan* ]] && skip "the sanitizer build writes no core files"
config=$XDG_CONFIG_HOME/vantorel02
mkdir -p "$config" "$work/cores"
printf 'REGEDIT4\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"ScreenSaveUsePassword"=dword:00000001\r\n' \
  >"$config/user.reg"
cd "$work/cores"
start_xvfb 800x600
panel="28,36,48"  # the password prompt's own colour in its left margin
secret="Kq9-typed-$RANDOM-core"

prompt_open() {
  xdotool key space
  for _ in $(seq 100); do
    import -window root "$work/shot.png"
    [ "$(pixel 190 300)" = "$panel" ] && return 0
    sleep 0.1
  done
  fail "no password prompt: $(cat "$work/saver.out")"
}
# crash: SIGSEGV to the saver; waits for its end by that signal.
crash() {
  local got=0
  kill -SEGV "$saver"
  for _ in $(seq 100); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
  wait "$saver" || got=$?
  [ "$got" = 139 ] || fail "the saver ended with $got, not by SIGSEGV"
}

# The prompt holds typed text: no core.
saver_start 800x600
prompt_open
xdotool type --delay 20 "$secret"
crash
cores=$(ls "$work/cores")
[ -z "$cores" ] || fail "a crash with the prompt open left $cores"

# The prompt has closed: a crash leaves a core as ever.
saver_start 800x600
prompt_open
xdotool type --delay 20 "$secret"
xdotool key Escape
for _ in $(seq 50); do import -window root "$work/shot.png"; [ "$(pixel 190 300)" != "$panel" ] && break; sleep 0.1; done
crash
for _ in $(seq 50); do [ -n "$(ls "$work/cores")" ] && break; sleep 0.1; done
core=$(ls "$work/cores" | head -1)
[ -n "$core" ] || fail "no core after the prompt had closed"
grep -qa -- "$secret" "$work/cores/$core" && fail "the typed text is in the core of a crash after the prompt"
echo "core: no core with the prompt open; a core again, without the typed text, once it has closed"
