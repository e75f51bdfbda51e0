# Shared set-up of the Wine end-to-end scripts (sourced; first argument of the
# script: the path of Vantorel02.scr). scripts/test-windows provides
# WINEPREFIX (a prepared prefix), DISPLAY (its Xvfb of 1024 x 768) and a
# running wineserver. Every process a script starts runs under `timeout` in a
# process group of its own and is killed at the end; a script may define
# on_cleanup to run first at the end.
program=$1
tools=$(dirname "$program")/tests
work=$(mktemp -d)
pids=()
wine_cleanup() {
  declare -F on_cleanup >/dev/null && on_cleanup
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap wine_cleanup EXIT
trap "exit 143" TERM INT
fail() { echo "FAIL: $*"; exit 1; }
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || fail "no Wine prefix (run through scripts/test-windows)"
[ -n "${DISPLAY:-}" ] || fail "no display (run through scripts/test-windows)"
[ -f "$program" ] || fail "no program at $program"
export WINEDEBUG=${WINEDEBUG:--all}

# start NAME SECONDS COMMAND...: a Wine program in the background, its pid in
# ${NAME}_pid, its output in $work/NAME.out.
start() {
  local name=$1 limit=$2
  shift 2
  setsid timeout -k 5 "$limit" wine "$@" </dev/null >"$work/$name.out" 2>&1 &
  pids+=($!)
  printf -v "${name}_pid" %s "$!"
}
# ends PID WANT SECONDS WHAT: the process ends within the time with the code.
ends() {
  local pid=$1 want=$2 limit=$3 what=$4 got=0
  for _ in $(seq $((limit * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$what: still running after ${limit}s"
  wait "$pid" || got=$?
  [ "$got" = "$want" ] || fail "$what: ended with $got, wanted $want"
}
# shot: a screenshot of the display in $work/shot.png.
shot() { import -window root "$work/shot.png" 2>/dev/null; }
# pixel X Y: "R,G,B" of the last screenshot.
pixel() { convert "$work/shot.png" -format "%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)]" -crop "1x1+$1+$2" info:-; }
# differing X Y W H COLOUR: how many pixels of the rectangle of the last
# screenshot differ from COLOUR (as convert names it, e.g. white).
differing() {
  convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "$5" -fill white -opaque "$5" \
    -negate -format "%[fx:round(mean*w*h)]" info:-
}
# wait_pixel X Y RGB SECONDS: screenshots until the pixel has the colour.
wait_pixel() {
  for _ in $(seq $(($4 * 5))); do
    shot
    [ "$(pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.2
  done
  return 1
}
