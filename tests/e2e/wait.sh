# Waiting on a condition in the end-to-end scripts (sourced).
# until_true SECONDS CMD...: polls CMD every 0.1 s until it succeeds (true)
# or SECONDS of wall time have passed (false). The deadline is generous for a
# loaded machine; the wait ends as soon as CMD holds.
until_true() {
  local end=$(( $(date +%s) + $1 ))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.1
  done
}
