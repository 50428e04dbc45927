#!/usr/bin/env bash
# Desktop notifications as a real notification server (dunst) receives them, on a private
# session bus, read back with dbus-monitor: folvex-sync --notify after a failed run and after
# a run refused because another one runs, nothing after a success; without a server or a
# bus only a line in the event log; folvex after a scheduled run failed while hidden, the
# next failure replacing that notification.
# Skipped when a tool is missing.
# Usage: notify_e2e.sh <path of folvex-sync> <path of folvex>
set -u

sync=${1:?usage: notify_e2e.sh <path of folvex-sync> <path of folvex>}
folvex=${2:?usage: notify_e2e.sh <path of folvex-sync> <path of folvex>}
source "$(dirname "$0")/e2elib.sh"
skip_without_tools Xvfb xwininfo trayer dunst dbus-run-session dbus-daemon dbus-monitor dbus-send flock
# Everything below runs on a session bus of its own.
if [ -z "${FOLVEX_NOTIFY_E2E_BUS:-}" ]; then
    FOLVEX_NOTIFY_E2E_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
# A run history of this test's own: tests running beside it write theirs elsewhere.
export XDG_STATE_HOME="$work/state"
trap end_display_session EXIT

report_more() {
    report_display_output dunst trayer
    [ -f "$work/monitor.out" ] && sed 's/^/monitor: /' "$work/monitor.out"
    [ -f "$work/sync.err" ] && sed 's/^/folvex-sync: /' "$work/sync.err"
    # The run history the notifications count from.
    find "$work" -name 'runstate.json*' -exec sh -c 'echo "== $1"; cat "$1"; echo' _ {} \; | sed 's/^/state: /'
}

start_display_with_notifications

notifications() {
    grep -c 'member=Notify' "$work/monitor.out"
}
has_notifications() {
    [ "$(notifications)" -ge "$1" ]
}

make_minutely_config
mkdir -p "$work/destination"
run_sync() {
    XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" "$sync" --notify --quiet 2>"$work/sync.err"
}
not_shown_lines() {
    grep -c "Desktop notification not shown" "$work/events.log"
}

# Success: nothing.
write_set "$work/destination/"
run_sync || fail "a working run ended with status $?"
# A failed run: one notification, delivered to the server.
write_set nowhere/
run_sync
status=$?
[ "$status" -eq 4 ] || fail "a failed run ended with status $status"
wait_for 100 has_notifications 1 || fail "no notification of the failed run"
grep -q '"Folvex: synchronization failed"' "$work/monitor.out" || fail "the failure's summary is wrong"
grep -q 'Folvex encountered errors while performing the synchronization operation.' "$work/monitor.out" ||
    fail "the failure's text is wrong"
[ "$(notifications)" -eq 1 ] || fail "the working run was notified too"
[ "$(not_shown_lines)" -eq 0 ] || fail "a delivered notification was logged as not shown"

# Another run holds the run lock: the run does not start, and says so on the desktop.
(
    exec 9>"$work/runtime/folvex-run.lock"
    flock 9 && exec sleep 120
) &
holder=$!
pids+=($holder)
wait_for 100 sh -c "! flock -n '$work/runtime/folvex-run.lock' true" || fail "the run lock was not taken"
run_sync
status=$?
[ "$status" -eq 5 ] || fail "a run beside another ended with status $status"
wait_for 100 has_notifications 2 || fail "no notification of the refused run"
grep -q '"Folvex: synchronization skipped"' "$work/monitor.out" || fail "the refusal's summary is wrong"
kill "$holder"
wait "$holder" 2>/dev/null

# A bus without a notification server, then no bus at all: no error, one log line each.
cat >"$work/bare-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bare-bus</listen>
  <policy context="default">
    <allow send_destination="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bare-bus.conf" --nofork >"$work/bare-bus.out" 2>&1 &
pids+=($!)
wait_for 100 test -S "$work/bare-bus" || fail "the bus without a server did not start"
for address in "unix:path=$work/bare-bus" "unix:path=$work/no-bus"; do
    before=$(not_shown_lines)
    DBUS_SESSION_BUS_ADDRESS=$address run_sync
    status=$?
    [ "$status" -eq 4 ] || fail "a failed run on $address ended with status $status"
    ! grep -qi "notif\|dbus" "$work/sync.err" || fail "folvex-sync complained about the notification"
    [ "$(not_shown_lines)" -eq $((before + 1)) ] || fail "not one log line for the notification on $address"
done
[ "$(notifications)" -eq 2 ] || fail "notifications arrived from another bus"

# folvex, hidden in the notification area: a scheduled run fails, the desktop is told.
start_trayer || fail "trayer did not start"
XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    "$folvex" /loadsilent >"$work/folvex.out" 2>&1 &
folvex_pid=$!
pids+=($folvex_pid)
wait_for 100 grep -qs "Folvex startup successful" "$work/events.log" || fail "folvex did not start"
ends_before=$(grep -c "Unexpected error(s) encountered" "$work/events.log")
# The schedule runs every minute.
scheduled_run_ended() {
    [ "$(grep -c "Unexpected error(s) encountered" "$work/events.log")" -gt "$ends_before" ]
}
wait_for 900 scheduled_run_ended || fail "no scheduled run"
wait_for 100 has_notifications 3 || fail "no notification of the failed scheduled run"
[ "$(grep -c '"Folvex: synchronization failed"' "$work/monitor.out")" -eq 2 ] ||
    fail "folvex's notification has the wrong summary"
# The next failure replaces that notification instead of standing beside it, and counts.
ends_before=$(grep -c "Unexpected error(s) encountered" "$work/events.log")
wait_for 900 scheduled_run_ended || fail "no second scheduled run"
wait_for 100 has_notifications 4 || fail "no notification of the second failed scheduled run"
# The second argument of each Notify call: the notification it replaces.
replaced_ids() {
    awk '/member=Notify/ { arg = 0; inside = 1; next } inside { arg++; if (arg == 2) { print $2; inside = 0 } }' \
        "$work/monitor.out"
}
[ "$(replaced_ids | sed -n 3p)" = 0 ] || fail "folvex's first notification replaced another"
[ "$(replaced_ids | sed -n 4p)" != 0 ] || fail "folvex's second notification stood beside the first"
# The failed runs of the kept history are counted, folvex-sync's above among them: one more
# than the notification before says.
counts=$(grep -Eo '[0-9]+ runs have failed since the last successful one' "$work/monitor.out" | cut -d' ' -f1)
[ -n "$(echo "$counts" | sed -n 2p)" ] && [ "$(echo "$counts" | sed -n 2p)" -eq $(($(echo "$counts" | sed -n 1p) + 1)) ] ||
    fail "the notifications do not count the failed runs: $(echo $counts)"
kill -TERM "$folvex_pid"
expect_clean_end "after SIGTERM"
echo "PASS: desktop notifications of failed and refused runs reach the notification server"
exit 0
