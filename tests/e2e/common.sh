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

# start_xvfb WIDTHxHEIGHT: our own X server (kept when its last client goes);
# it picks a free display number itself and writes it to fd 3.
start_xvfb() {
  setsid Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
