#!/usr/bin/env bash
# A set's destination drive connected while folvex runs hidden in the notification area:
# an ext4 image, copied to once by folvex-sync, is mounted again (in a mount namespace of the
# test's own) and folvex copies the set's new file by itself, logs "Drive connected: ...",
# keeps the run as "drive connected" and tells the desktop (a real notification server on a
# private session bus) at its start and its end; a drive no set was copied to starts nothing;
# each mounting starts one run. Needs root (loop mounts); skipped without it or a tool.
# Usage: drive_e2e.sh <path of folvex-sync> <path of folvex>
set -u

sync=${1:?usage: drive_e2e.sh <path of folvex-sync> <path of folvex>}
folvex=${2:?usage: drive_e2e.sh <path of folvex-sync> <path of folvex>}
source "$(dirname "$0")/e2elib.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to mount a drive image"
    exit 77
fi
skip_without_tools Xvfb xwininfo trayer dunst dbus-run-session dbus-send dbus-monitor unshare mkfs.ext4 mount
# Mounts of the test's own, gone with it, on a session bus of its own.
if [ -z "${FOLVEX_DRIVE_E2E_INSIDE:-}" ]; then
    FOLVEX_DRIVE_E2E_INSIDE=1 exec unshare --mount --propagation private dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"
state="$work/state/Harbelin/Folvex"
cleanup() {
    umount "$work/stick" "$work/unknown" 2>/dev/null
    end_display_session
}
trap cleanup EXIT

report_more() {
    report_display_output dunst trayer
    [ -f "$work/monitor.out" ] && grep -A3 'member=Notify' "$work/monitor.out" | sed 's/^/monitor: /'
    [ -f "$state/runstate.json" ] && sed 's/^/history: /' "$state/runstate.json"
    cat /proc/self/mountinfo | grep "$work" | sed 's/^/mount: /'
}

start_display_with_notifications
start_trayer || fail "trayer did not start"

# Two drives: the set's, and one no set was ever copied to.
for drive in stick unknown; do
    truncate -s 16M "$work/$drive.img"
    mkfs.ext4 -q -F "$work/$drive.img" || fail "mkfs.ext4 failed"
    mkdir -p "$work/$drive"
done
mount -o loop "$work/stick.img" "$work/stick" || fail "the stick image could not be mounted"
mkdir "$work/stick/backup"

# Runs every 10 hours, so that only the drive starts one; the option on.
make_minutely_config
sed -i 's/^timrecm=1$/timrecm=600/' "$config/Harbelin/Folvex.conf"
printf 'timdriv=1\nward404=0\n' >>"$config/Harbelin/Folvex.conf"
write_set "$work/stick/backup/"
run_env=(env XDG_CONFIG_HOME="$config" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime")

# The first copy, complete, makes the drive known.
"${run_env[@]}" "$sync" --quiet || fail "folvex-sync's first copy ended with status $?"
grep -q '"lastComplete": "20' "$state/runstate.json" || fail "the first copy was not kept as complete"
umount "$work/stick" || fail "the stick could not be unmounted"

"${run_env[@]}" QT_QPA_PLATFORM=xcb "$folvex" /loadsilent >"$work/folvex.out" 2>&1 &
folvex_pid=$!
pids+=($folvex_pid)
wait_for 100 grep -qs "Folvex startup successful" "$work/events.log" || fail "folvex did not start"

# A drive no set was copied to: nothing, also after the settle time.
mount -o loop "$work/unknown.img" "$work/unknown" || fail "the unknown image could not be mounted"
sleep 6
! grep -q "Drive connected" "$work/events.log" || fail "a drive no set was copied to started a run"

runs_by_drive() {
    grep -c '"trigger": "drive connected"' "$state/runstate.json"
}
# The conditions polled: evaluated afresh at each try.
has_runs_by_drive() {
    [ "$(runs_by_drive)" -eq "$1" ]
}
# The stick again, with a new file to copy.
printf 'two\n' >"$work/source/two.txt"
mount -o loop "$work/stick.img" "$work/stick" || fail "the stick could not be mounted again"
wait_for 200 grep -q "Drive connected: $work/stick\$\|Drive connected: $work/stick"$'\r' "$work/events.log" ||
    fail "the drive was not logged as connected"
wait_for 200 has_runs_by_drive 1 || fail "no run kept as started by the drive"
cmp -s "$work/source/two.txt" "$work/stick/backup/two.txt" || fail "two.txt was not copied to the drive"
# Notified once with the summary given.
notified_once() {
    [ "$(grep -c "\"$1\"" "$work/monitor.out")" -eq 1 ]
}
wait_for 100 notified_once 'Folvex: drive connected' || fail "not one notification of the run's start"
wait_for 100 notified_once 'Folvex: drive synchronized' || fail "not one notification of the run's end"

# Once per mounting: nothing more while it stays; mounted again, one more run.
sleep 6
[ "$(grep -c "Drive connected" "$work/events.log")" -eq 1 ] || fail "one mounting was taken twice"
[ "$(runs_by_drive)" -eq 1 ] || fail "one mounting started two runs"
umount "$work/stick" || fail "the stick could not be unmounted again"
printf 'three\n' >"$work/source/three.txt"
mount -o loop "$work/stick.img" "$work/stick" || fail "the stick could not be mounted a third time"
wait_for 200 has_runs_by_drive 2 || fail "the next mounting started no run"
cmp -s "$work/source/three.txt" "$work/stick/backup/three.txt" || fail "three.txt was not copied to the drive"
[ "$(grep -c "Drive connected" "$work/events.log")" -eq 2 ] || fail "not one log line per mounting"

kill -TERM "$folvex_pid"
expect_clean_end "after SIGTERM"
echo "ok"
