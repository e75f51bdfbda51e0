#!/usr/bin/env bash
# End to end on X: the menu entry "Vantorel Screen Saver 02 Settings" started
# as a desktop's launcher starts it (its Exec line, the program found on the
# PATH) opens the setup dialog, and Escape closes it with exit code 0.
set -euo pipefail
program=$(readlink -f "$1")
entry=$(dirname "$0")/../../desktop/vantorel02.desktop
source "$(dirname "$0")/common.sh"

start_xvfb 1024x768
mkdir "$work/bin"
ln -s "$program" "$work/bin/vantorel02"
command=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$command" ] || fail "the entry has no Exec line"
case "$command" in *%*) fail "the Exec line has field codes a launcher would fill in: $command" ;; esac

# A launcher splits the Exec line into words and looks the program up on the PATH.
read -r -a words <<<"$command"
PATH=$work/bin:$PATH setsid "${words[@]}" </dev/null >"$work/entry.out" 2>&1 &
dialog=$!
pids+=("$dialog")
until_true 30 setup_dialog_found "$dialog" "$work/entry.out" || fail "'$command' showed no setup dialog"
got=0
dialog_key_closes "$dialog" Escape || fail "Escape did not close the dialog"
wait "$dialog" || got=$?
[ "$got" = 0 ] || fail "the dialog ended with $got: $(cat "$work/entry.out")"
[ ! -e "$XDG_CONFIG_HOME/vantorel02/CONTROL.INI" ] || fail "Escape wrote the settings"
echo "desktop entry: '$command' opens the setup dialog; Escape closes it"
