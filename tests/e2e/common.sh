# Shared set-up of the end-to-end scripts (sourced): a work folder, private
# XDG folders, every started process group killed at the end, and a private
# Xvfb. A script may define on_cleanup to run first at the end.
work=$(mktemp -d)
pids=()
e2e_cleanup() {
  declare -F on_cleanup >/dev/null && on_cleanup
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap e2e_cleanup EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# start_xvfb WIDTHxHEIGHT: our own X server (kept when its last client goes);
# it picks a free display number itself and writes it to fd 3.
start_xvfb() {
  setsid Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  until_true 30 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  until_true 30 xdpyinfo_ok || fail "Xvfb on $DISPLAY does not answer"
}
xdpyinfo_ok() { xdpyinfo >/dev/null 2>&1; }

# start_openbox: openbox on our display, once it has announced itself.
start_openbox() {
  setsid openbox >"$work/openbox.out" 2>&1 &
  pids+=($!)
  until_true 30 wm_announced || fail "openbox did not start: $(cat "$work/openbox.out")"
}
wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# setup_dialog_found PID OUTPUT: sets $window to the setup dialog's viewable
# window; fails the test if the program PID (its output in OUTPUT) has ended.
setup_dialog_found() {
  window=$(xdotool search --name '^Vantorel Saver 02 Setup$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
  kill -0 "$1" 2>/dev/null || fail "the program ended without a setup dialog: $(cat "$2")"
  return 1
}
# dialog_key_closes PID KEY: with no window manager keys go to the window
# under the pointer; puts the pointer on the dialog $window and sends KEY
# until the program PID has ended (false after 30 s). Sent again because a
# key that comes before the dialog takes input is lost.
dialog_key_closes() {
  local end=$(( $(date +%s) + 30 ))
  eval "$(xdotool getwindowgeometry --shell "$window")"
  while kill -0 "$1" 2>/dev/null; do
    [ "$(date +%s)" -lt "$end" ] || return 1
    xdotool mousemove $((X + 20)) $((Y + 100)) key "$2"
    until_true 1 program_ended "$1" && return 0
  done
}
program_ended() { ! kill -0 "$1" 2>/dev/null; }

# saver_window_found WIDTHxHEIGHT: sets $window to the saver's viewable
# full-screen window; fails the test if the saver has ended.
saver_window_found() {
  window=$(xwininfo -root -children 2>/dev/null | awk -v size=" $1+0+0 " '/"vantorel02"/ && index($0, size) {print $1; exit}')
  [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
  kill -0 "$saver" 2>/dev/null || fail "the saver ended before showing its window: $(cat "$work/saver.out")"
  return 1
}
# saver_grabs_held: another client finds keyboard and pointer held (by the
# saver, the only other client that grabs).
saver_grabs_held() {
  kill -0 "$saver" 2>/dev/null || fail "the saver ended before taking its grabs: $(cat "$work/saver.out")"
  [ "$("$(dirname "$program")/vantorel02-rival-client" probe 2>/dev/null)" = "keyboard:held pointer:held" ]
}

# box_found: sets $box to a viewable dialog window of the program (a box
# over the saver; the saver window itself may pass through other sizes while
# it is being shown, so its size does not tell). Fails the test if the saver
# has ended.
box_found() {
  local id
  box=
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"vantorel02": \("vantorel02"/ {print $1}'); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG || continue
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && box=$id && return 0
  done
  kill -0 "$saver" 2>/dev/null || fail "the saver ended before its box: $(cat "$work/saver.out")"
  return 1
}

# await_saver_window WIDTHxHEIGHT [ungrabbed]: waits for the full-screen
# window of the saver started as $saver (output in $work/saver.out), sets
# $window, and waits until the saver holds keyboard and pointer, so that
# input sent from now on reaches it; with "ungrabbed" (a box of the saver's
# own takes the input) only for the window.
await_saver_window() {
  window=
  until_true 30 saver_window_found "$1" || fail "no full-screen saver window"
  [ "${2:-}" = ungrabbed ] && return
  until_true 30 saver_grabs_held || fail "the saver does not hold keyboard and pointer"
}

# saver_start WIDTHxHEIGHT [ungrabbed]: the saver ($program /s) in the
# background, its pid in $saver, its full-screen window in $window.
saver_start() {
  setsid "$program" /s </dev/null >"$work/saver.out" 2>&1 &
  saver=$!
  pids+=("$saver")
  await_saver_window "$@"
}
# saver_end WHAT: the saver ends (within 30 s) with exit code 0.
saver_gone() { ! kill -0 "$saver" 2>/dev/null; }
saver_end() {
  local got=0
  until_true 30 saver_gone || fail "$1 did not end the saver"
  wait "$saver" || got=$?
  [ "$got" = 0 ] || fail "after $1 the saver ended with $got: $(cat "$work/saver.out")"
}
# running WHAT: the saver is still up after WHAT.
running() { kill -0 "$saver" 2>/dev/null || fail "$1 ended the saver: $(cat "$work/saver.out")"; }

# pixel X Y: "R,G,B" of the screen shot in $work/shot.png.
pixel() { convert "$work/shot.png" -format "%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)]" -crop "1x1+$1+$2" info:-; }

# The stand-in host window (tests/x11_host_window) runs as coproc HOST:
# host CMD asks it and prints its answer; host_quit ends it.
host() {
  echo "$*" >&"${HOST[1]}"
  read -r -t 10 -u "${HOST[0]}" answer || fail "no answer to '$*'"
  echo "$answer"
}
host_quit() {
  echo quit >&"${HOST[1]}" 2>/dev/null || true
  wait "$HOST_PID" 2>/dev/null || true
}
