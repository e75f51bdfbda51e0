#!/usr/bin/env bash
# End to end under Wine: /a calls PwdChangePasswordA of MPR.DLL (a stub in
# Wine that returns at once) and ends with 0.
set -euo pipefail
source "$(dirname "$0")/common.sh" "$1"

start password 30 "$program" /a 0
ends "$password_pid" 0 25 "/a 0"
echo "password: /a 0 ends with 0"
