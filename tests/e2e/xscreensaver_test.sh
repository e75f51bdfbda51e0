#!/usr/bin/env bash
# End to end with a real XScreenSaver daemon (Debian's xscreensaver) on a
# private Xvfb, set up as the README tells a user: the program on the user's
# PATH as `vantorel02` and the README's `~/.xscreensaver` lines, word for
# word and nothing else. At the first `xscreensaver-command -activate` our
# process runs and draws the saver's background and splash into the daemon's
# window; `-exit` ends it all. XScreenSaver refuses to run hacks as root, so
# the daemon runs as an unprivileged user, made here when the test runs as
# root.
set -euo pipefail
program=$(readlink -f "$1")
readme=$(dirname "$0")/../../README.md
user=vantorel-e2e
skip() { echo "SKIP: $*"; exit 0; }
fail() { echo "FAIL: $*"; [ -n "${log:-}" ] && [ -s "$log" ] && tail -20 "$log"; exit 1; }
source "$(dirname "$0")/wait.sh"

command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null ||
  skip "xscreensaver is not installed"
[ "$(id -u)" = 0 ] || skip "needs root to run the daemon as the unprivileged user $user"
id "$user" >/dev/null 2>&1 || useradd -m -s /bin/sh "$user" 2>/dev/null || skip "cannot create the user $user"
home=$(getent passwd "$user" | cut -d: -f6)
[ -d "$home" ] || skip "the user $user has no home"

# The README's lines for ~/.xscreensaver: the first block of its XScreenSaver section.
recipe=$(awk '/^## Running inside XScreenSaver/ {section = 1; next} /^## / {section = 0}
  section && /^```/ {if (inside) exit; inside = 1; next} inside {print}' "$readme")
grep -q '^programs:' <<<"$recipe" || fail "no ~/.xscreensaver lines in the README's XScreenSaver section"

# The program where the user's PATH finds it (as after an install into a
# prefix of the user's), and the user's own settings folders.
work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 755 "$work/bin"
cp "$program" "$work/bin/vantorel02"
chmod 755 "$work/bin/vantorel02"
user_path=$work/bin:/usr/local/bin:/usr/bin:/bin
run_as() { timeout 5 runuser -u "$user" -- env HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$home/run" \
  XDG_CONFIG_HOME="$home/config" PATH="$user_path" "$@"; }

pids=()
cleanup() {
  [ -n "${DISPLAY:-}" ] && timeout 5 runuser -u "$user" -- env DISPLAY="$DISPLAY" \
    xscreensaver-command -exit >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  # Our program run by the daemon, should it outlive it.
  for pid in $(pgrep -u "$user" -f "^vantorel02 --root" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work" "$home/.xscreensaver" "$home/run" "$home/config" "$home/xscreensaver.log"
}
trap cleanup EXIT

# Our own Xvfb; it picks a free display number itself and writes it to fd 3.
setsid Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

mkdir -p -m 700 "$home/run" "$home/config"
chown "$user" "$home/run" "$home/config"
printf '%s\n' "$recipe" >"$home/.xscreensaver"
chown "$user" "$home/.xscreensaver"
log=$home/xscreensaver.log
: >"$log"
chown "$user" "$log"

setsid runuser -u "$user" -- env HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$home/run" \
  XDG_CONFIG_HOME="$home/config" PATH="$user_path" xscreensaver --no-splash --verbose --log "$log" </dev/null >/dev/null 2>&1 &
pids+=($!)
daemon_up() { run_as xscreensaver-command -version >/dev/null 2>&1; }
until_true 30 daemon_up || fail "the daemon did not start"

run_as xscreensaver-command -activate >/dev/null 2>&1 || fail "-activate was refused"
# The README's lines keep XScreenSaver's fade (3 s): 30 s for a loaded machine.
hack=
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
  # Ours is the one run from the folder on the user's PATH.
  for pid in $(pgrep -u "$user" -x vantorel02 || true); do
    [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$work/bin/vantorel02" ] && hack=$pid && break
  done
  [ -n "$hack" ] && break
  sleep 0.1
done
[ -n "$hack" ] || fail "the daemon did not start our program at the first activation"
grep -q "XSCREENSAVER_WINDOW=0x" "/proc/$hack/environ" 2>/dev/null || tr '\0' '\n' <"/proc/$hack/environ" |
  grep -q "^XSCREENSAVER_WINDOW=" || fail "our program got no XSCREENSAVER_WINDOW"

# The screen shows the saver's background colour ($00400000: RGB 0, 0, 64)
# at the corner and the splash in the middle.
slideshow_drawn() {
  import -window root "$work/screen.png" 2>/dev/null || true
  corner=$(convert "$work/screen.png" -format '%[hex:p{3,3}]' info: 2>/dev/null || true)
  middle=$(convert "$work/screen.png" -format '%[hex:p{400,300}]' info: 2>/dev/null || true)
  case "$corner" in 000040*) [ "${middle:0:6}" != 000040 ] && [ "${middle:0:6}" != 000000 ] ;; *) false ;; esac
}
drawn=
until_true 30 slideshow_drawn && drawn=1
[ -n "$drawn" ] || fail "the daemon's window does not show the slideshow (corner $corner, middle $middle)"

run_as xscreensaver-command -exit >/dev/null 2>&1 || fail "-exit was refused"
hack_gone() { ! kill -0 "$hack" 2>/dev/null; }
until_true 30 hack_gone || fail "our program outlived the daemon's exit"
echo "xscreensaver: the daemon ran vantorel02 --root in its window and ended it"
