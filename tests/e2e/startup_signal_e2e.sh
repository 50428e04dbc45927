#!/usr/bin/env bash
# Ends folvex with SIGTERM while start-up waits on a message box (an unreadable set file):
# the box goes away, start-up finishes, the exit sequence runs and the process ends.
# Usage: startup_signal_e2e.sh <path of folvex>
set -u

folvex=${1:?usage: startup_signal_e2e.sh <path of folvex>}
work=$(mktemp -d)
# A run history of this test's own: tests running beside it write theirs elsewhere.
export XDG_STATE_HOME="$work/state"
trap 'kill "${folvex_pid:-}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

source "$(dirname "$0")/e2elib.sh"

config="$work/config"
mkdir -p "$config/Harbelin/Folvex" "$work/runtime"
chmod 700 "$work/runtime"
printf '[General]\nadvstar=0\nadvevlo=1\nadvevfi=%s\n' "$work/events.log" >"$config/Harbelin/Folvex.conf"
: >"$config/Harbelin/Folvex/syncset.data"

XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    "$folvex" >"$work/folvex.out" 2>&1 &
folvex_pid=$!

# The set file cannot be read: start-up waits on the box that says so.
wait_for 200 grep -q "Folvex is starting up" "$work/events.log" 2>/dev/null ||
    fail "start-up did not begin"
sleep 1
! grep -q "Folvex startup successful" "$work/events.log" || fail "start-up did not wait on the box"
kill -TERM "$folvex_pid"

expect_clean_end "after SIGTERM during start-up"
grep -q " - Folvex startup successful" "$work/events.log" || fail "start-up did not finish"
echo "PASS: SIGTERM during start-up ends folvex through its exit sequence"
exit 0
