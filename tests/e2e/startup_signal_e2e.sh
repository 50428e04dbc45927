#!/usr/bin/env bash
# Ends folvex with SIGTERM while start-up waits on a message box (an unreadable set file):
# the box goes away, start-up finishes, the exit sequence runs and the process ends.
# Usage: startup_signal_e2e.sh <path of folvex>
set -u

folvex=${1:?usage: startup_signal_e2e.sh <path of folvex>}
work=$(mktemp -d)
trap 'kill "$folvex_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$work/events.log" ] && sed 's/^/log: /' "$work/events.log"
    exit 1
}

wait_for() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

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

folvex_ended() {
    [ ! -e "/proc/$folvex_pid/stat" ] || [ "$(awk '{print $3}' "/proc/$folvex_pid/stat")" = Z ]
}
wait_for 200 folvex_ended || fail "folvex did not end after SIGTERM during start-up"
wait "$folvex_pid"
status=$?
[ "$status" -eq 0 ] || fail "folvex ended with status $status"
grep -q " - Folvex startup successful" "$work/events.log" || fail "start-up did not finish"
grep -q " - Folvex shutdown"$'\r'"\?$" <(tail -n1 "$work/events.log") || fail "the shutdown was not logged"
echo "PASS: SIGTERM during start-up ends folvex through its exit sequence"
exit 0
