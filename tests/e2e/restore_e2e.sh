#!/usr/bin/env bash
# Runs folvex under Xvfb with openbox and trayer, driven by xdotool with the keyboard only:
# "R&estore..." from the main menu opens the Restore window on a set that keeps revisions;
# "As it was on" a day between two revisions and "Restore to the original place" ask the
# question, Yes writes that revision back and keeps the changed source first as a new
# revision; "&Restore..." from the tray menu opens the window again, and Escape closes it.
# The event log must tell the restore. Usage: restore_e2e.sh <path of folvex> [dark]; "dark"
# gives the program a dark style sheet. FOLVEX_E2E_SHOTS=<folder> keeps screenshots.
set -u

folvex=${1:?usage: restore_e2e.sh <path of folvex> [dark]}
look=${2:-light}
source "$(dirname "$0")/e2elib.sh"
skip_without_tools Xvfb openbox trayer xdotool xwininfo xprop

work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"
trap end_display_session EXIT

report_more() {
    report_display_output openbox trayer
    ls -la "$work/source" "$work/destination" 2>&1 | sed 's/^/files: /'
}

shot() {
    save_shot "restore-$look-$1"
}

start_openbox_display ||
    fail "Xvfb with openbox did not start"
start_trayer || fail "no notification area"

# One set that keeps revisions: report.doc with two revisions in the destination, and a
# changed report.doc in the source.
config="$work/config"
mkdir -p "$config/Harbelin/Folvex" "$work/state" "$work/runtime" "$work/source" "$work/destination"
chmod 700 "$work/runtime"
cat >"$config/Harbelin/Folvex.conf" <<CONF
[General]
advstar=0
advstsp=0
advevlo=1
advevfi=$work/events.log
folvexe=0
CONF
printf '1\x19%s\x19%s\x19True\x19\x19\r\n' "$work/source/" "$work/destination/" \
    >"$config/Harbelin/Folvex/syncset.data"
printf 'first\n' >"$work/destination/report.doc"
touch -d '2024-03-01 10:00' "$work/destination/report.doc"
printf 'second\n' >"$work/destination/report_2.doc"
touch -d '2024-04-01 10:00' "$work/destination/report_2.doc"
printf 'third\n' >"$work/destination/report_3.doc"
touch -d '2024-05-01 10:00' "$work/destination/report_3.doc"
printf 'changed since\n' >"$work/source/report.doc"

dark_style=()
[ "$look" = dark ] && write_dark_style

env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    "$folvex" "${dark_style[@]}" >"$work/folvex.out" 2>&1 &
folvex_pid=$!
pids+=($folvex_pid)

wait_for 100 grep -q "Folvex startup successful" "$work/events.log" || fail "start-up not logged"
main_window() {
    main=$(xdotool search --onlyvisible --name '^Folvex$' 2>/dev/null | head -n1)
    [ -n "$main" ]
}
wait_for 100 main_window || fail "no main window"
restore_window() {
    restore=$(xdotool search --onlyvisible --name '^Folvex Restore$' 2>/dev/null | head -n1)
    [ -n "$restore" ]
}
restore_window_gone() {
    ! xdotool search --onlyvisible --name '^Folvex Restore$' >/dev/null 2>&1
}

# Alt+M opens the main menu, E its "R&estore..." entry.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.5
xdotool key --window "$main" alt+m
sleep 0.5
xdotool key e
wait_for 100 restore_window || fail "R&estore... did not open the Restore window"
xdotool windowactivate --sync "$restore" 2>/dev/null
sleep 1
shot window

# Alt+A ticks "As it was on", Tab reaches its moment: the year, then the month and the day,
# each section passing to the next once it is full.
xdotool key alt+a
sleep 0.2
xdotool key Tab
xdotool type --delay 80 20240415
xdotool key Tab
sleep 0.5
shot as-of

# Alt+O: "Restore to the original place"; the question comes, Alt+Y answers Yes.
question() {
    box=$(xdotool search --onlyvisible --name '^Folvex$' 2>/dev/null | grep -v "^$main\$" | head -n1)
    [ -n "$box" ]
}
xdotool key alt+o
wait_for 100 question || fail "no question before the restore to the original place"
shot question
xdotool key alt+y
wait_for 100 grep -q "Restore of set 1: 1 file restored, 1 kept first, 0 not restored" "$work/events.log" ||
    fail "the restore was not logged"
grep -qx 'second' "$work/source/report.doc" || fail "report.doc is not the revision of the day chosen"
grep -qx 'changed since' "$work/destination/report_4.doc" || fail "the changed source was not kept first"
sleep 0.5
shot report
# The report box: Enter closes it.
xdotool key Return
sleep 0.5

# Escape closes the window; the tray menu's "&Restore..." opens it again.
xdotool key Escape
wait_for 50 restore_window_gone || fail "Escape did not close the Restore window"
icon=$(tray_icon_centre)
[ -n "$icon" ] || fail "no tray icon"
read -r x y <<<"$icon"
xdotool mousemove --sync "$x" "$y" click 3
sleep 0.8
shot tray-menu
xdotool key r
wait_for 100 restore_window || fail "&Restore... in the tray menu did not open the Restore window"
xdotool windowactivate --sync "$restore" 2>/dev/null
xdotool key Escape
wait_for 50 restore_window_gone || fail "Escape did not close the Restore window opened from the tray"

xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --window "$main" alt+m
sleep 0.5
xdotool key x
expect_clean_end "after E&xit Folvex"
echo "PASS: the Restore window from both menus, a day's revision restored to the original place by keyboard"
exit 0
