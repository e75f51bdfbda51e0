#!/usr/bin/env bash
# End to end on a private Xvfb (800 x 600, no window manager): with
# ScreenSaveUsePassword=1 in the user's user.reg, a key brings the password
# prompt over the saver and the saver stays up; keys that another client
# sends do not type, not even the right password; unmapped by another client
# the saver comes back with its prompt; a wrong password keeps it up
# with the prompt's message; the user's real password (checked by PAM,
# pam_unix) ends it with 0, and so does a termination signal while the prompt
# shows. The saver runs as an unprivileged test user with a
# known password, made here; so the test needs root and skips without it.
set -euo pipefail
program=$(readlink -f "$1")
source "$(dirname "$0")/common.sh"
rival=$(dirname "$program")/vantorel02-rival-client
pam_file=$(readlink -f "$(dirname "$0")/../../platform/posix/vantorel02.pam")
user=vantorel-pam-e2e
password='Vt-e2e-Pass9'
skip() { echo "SKIP: $*"; exit 0; }

[ "$(id -u)" = 0 ] || skip "needs root to make the test user $user and to install /etc/pam.d/vantorel02"
for tool in useradd userdel chpasswd runuser xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -d /etc/pam.d ] || skip "this system has no /etc/pam.d"

made_user=
installed_pam=
on_cleanup() {
  # The user's processes go before the user does.
  [ -n "${saver:-}" ] && kill -- "-$saver" 2>/dev/null && sleep 0.2
  [ -n "$made_user" ] && userdel -r "$user" >/dev/null 2>&1 || true
  [ -n "$installed_pam" ] && rm -f /etc/pam.d/vantorel02 || true
}
if ! id "$user" >/dev/null 2>&1; then
  useradd -m -s /bin/sh "$user" 2>/dev/null || skip "cannot create the user $user"
  made_user=1
fi
echo "$user:$password" | chpasswd || fail "cannot set the password of $user"
if [ ! -e /etc/pam.d/vantorel02 ]; then
  cp "$pam_file" /etc/pam.d/vantorel02
  installed_pam=1
fi

# The program where the user can run it; the user's own settings and run folders.
chmod 755 "$work"
mkdir -p "$work/bin" "$work/home/config/vantorel02" "$work/home/run"
cp "$program" "$work/bin/vantorel02"
chmod 755 "$work/bin" "$work/bin/vantorel02"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"ScreenSaveUsePassword"=dword:00000001\r\n' \
  >"$work/home/config/vantorel02/user.reg"
chown -R "$user" "$work/home"
chmod 700 "$work/home/run"

start_xvfb 800x600

saver_start() {
  setsid runuser -u "$user" -- env HOME="$work/home" DISPLAY="$DISPLAY" XDG_CONFIG_HOME="$work/home/config" \
    XDG_RUNTIME_DIR="$work/home/run" "$work/bin/vantorel02" /s </dev/null >"$work/saver.out" 2>&1 &
  saver=$!
  pids+=("$saver")
  await_saver_window 800x600
}
shot() {
  import -window root "$work/shot.png"
  [ -n "${VANTOREL_E2E_SHOTS:-}" ] && cp "$work/shot.png" "$VANTOREL_E2E_SHOTS/password-$1.png"
  return 0
}
# The prompt's panel (440 pixels wide, centred) shows its own colour in its left margin.
panel="28,36,48"
prompt_shows() { shot "$1"; [ "$(pixel 190 300)" = "$panel" ]; }
wait_prompt() { until_true 30 prompt_shows "$1" || fail "no password prompt after $1 (pixel $(pixel 190 300))"; }
# The field's bullets, one per character from its left: dark at 220 for the
# first, at 234 for the second (the empty field shows only the caret there).
dark() { local p; p=$(pixel "$1" 302); [ "${p%%,*}" -lt 80 ]; }
bullets_shown() {
  running "$2"
  shot "$2"
  case $1 in
    0) ! dark 220 ;;
    1) dark 220 && ! dark 234 ;;
    many) dark 220 && dark 234 ;;
  esac
}
wait_bullets() {
  until_true 30 bullets_shown "$1" "$2" ||
    fail "after $2 the field does not show $1 bullet(s) (pixels $(pixel 220 302) and $(pixel 234 302))"
}

saver_start
shot before
[ "$(pixel 190 300)" != "$panel" ] || fail "the prompt shows before any input"

# A key brings the prompt; the saver stays up behind it.
xdotool key space
wait_prompt "a key"
running "a key with a password in use"

# Keys that another client sends to the saver's window (SendEvent) do not
# type: the right password and Enter sent that way, then one key of the
# user's, leave one bullet and the saver up.
"$rival" send-keys "$window" "$password" return || fail "cannot send keys to the saver"
xdotool key x
wait_bullets 1 "the password sent by another client and a key"
running "the password sent by another client"
xdotool key BackSpace
wait_bullets 0 "a backspace"

# Unmapped by another client, the saver maps itself again at once, prompt and all.
xdotool windowunmap "$window"
wait_prompt "the saver unmapped"
running "the saver unmapped"

# A wrong password: pam_unix refuses (after its delay), the prompt stays with its message.
xdotool type --delay 20 'not-the-password'
wait_bullets many "typing"
# The check clears the field; the prompt stays.
xdotool key Return
wait_bullets 0 "a wrong password"
running "a wrong password"
wait_prompt "a wrong password"

# The right one ends the saver with 0.
xdotool type --delay 20 "$password"
xdotool key Return
got=0
until_true 30 saver_gone || fail "the right password did not end the saver"
wait "$saver" || got=$?
[ "$got" = 0 ] || fail "after the right password the saver ended with $got: $(cat "$work/saver.out")"
grep -q "$password" "$work/saver.out" && fail "the password shows in the saver's output"

# A termination signal while the prompt shows: the prompt goes and the saver
# ends in order with 0, without waiting for the prompt's idle timeout.
for signal in TERM HUP; do
  saver_start
  xdotool key space
  wait_prompt "a key before SIG$signal"
  # The saver itself, not runuser (which would end its session): runuser's child.
  program_pid=$(pgrep -P "$saver" | head -1)
  [ -n "$program_pid" ] || fail "no saver process under runuser"
  kill -s "$signal" "$program_pid"
  saver_end "SIG$signal behind the prompt"
done

echo "password: the prompt holds the saver until the user's password is entered or a signal ends it"
