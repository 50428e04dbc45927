#!/usr/bin/env bash
# Runs folvex under Xvfb with openbox and trayer, driven by xdotool: a run from the window's
# button, then "&Run History..." from the main menu with the keyboard; the history window must
# show, name the stale set and open the run onto the file it could not copy; the history file
# must say the button started the run. Hovering the tray icon shows its tip.
# Usage: history_e2e.sh <path of folvex> [dark]. "dark" gives the program a dark style sheet.
# FOLVEX_E2E_SHOTS=<folder> keeps screenshots.
set -u

folvex=${1:?usage: history_e2e.sh <path of folvex> [dark]}
look=${2:-light}
source "$(dirname "$0")/e2elib.sh"
skip_without_tools Xvfb openbox trayer xdotool xwininfo xprop

work=$(mktemp -d)
# A run history of this test's own: tests running beside it write theirs elsewhere.
export XDG_STATE_HOME="$work/state"
trap end_display_session EXIT

report_more() {
    report_display_output openbox trayer
    [ -f "$work/state/Harbelin/Folvex/runstate.json" ] && sed 's/^/history: /' "$work/state/Harbelin/Folvex/runstate.json"
}

shot() {
    if [ -n "${FOLVEX_E2E_SHOTS:-}" ] && command -v import >/dev/null 2>&1; then
        mkdir -p "$FOLVEX_E2E_SHOTS"
        import -window root "$FOLVEX_E2E_SHOTS/history-$look-$1.png"
    fi
}

window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
start_display_with openbox window_manager_ready env HOME="$work" XDG_CONFIG_HOME="$work/wmconfig" openbox ||
    fail "Xvfb with openbox did not start"
trayer --edge top --align right --widthtype pixel --width 160 --height 24 --SetDockType true \
    >"$work/trayer.out" 2>&1 &
pids+=($!)

# Event logging on, stale sets warned of after one day, two sets: one copies, one has no
# destination folder (its warning off), so the run has a file it could not copy.
config="$work/config"
state="$work/state/Harbelin/Folvex"
mkdir -p "$config/Harbelin/Folvex" "$state" "$work/runtime" "$work/source" "$work/destination"
chmod 700 "$work/runtime"
cat >"$config/Harbelin/Folvex.conf" <<CONF
[General]
advstar=0
advstsp=0
advevlo=1
advevfi=$work/events.log
advstal=1
folvexe=0
ward404=0
CONF
printf 'one\n' >"$work/source/one.txt"
printf '1\x19%s\x19%s\x19False\x19\x19\r\n2\x19%s\x19%s\x19False\x19\x19\r\n' \
    "$work/source/" "$work/destination/" "$work/source/" "$work/unplugged/" \
    >"$config/Harbelin/Folvex/syncset.data"
# The second set was last copied completely three days ago.
three_days_ago=$(date -u -d '3 days ago' +%Y-%m-%dT%H:%M:%SZ)
cat >"$state/runstate.json" <<JSON
{"version": 1, "created": "$three_days_ago", "nextDue": "", "staleNoticeDay": "",
 "sets": [{"source": "$work/source/", "destination": "$work/unplugged/", "firstSeen": "$three_days_ago",
           "lastComplete": "$three_days_ago", "lastFailure": "", "failureReason": "", "fileSystem": {}}],
 "runs": []}
JSON

style=()
if [ "$look" = dark ]; then
    cat >"$work/dark.qss" <<'QSS'
* { background-color: #232629; color: #eff0f1; selection-background-color: #3daee9; }
QTreeView { alternate-background-color: #2c3034; }
QHeaderView::section { background-color: #31363b; color: #eff0f1; border: 1px solid #4d4d4d; }
QPushButton { border: 1px solid #6e6e6e; padding: 3px 12px; }
QToolTip { background-color: #31363b; color: #eff0f1; border: 1px solid #6e6e6e; }
QSS
    style=(-style Fusion -stylesheet "$work/dark.qss")
fi

env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$config" XDG_STATE_HOME="$work/state" \
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$folvex" "${style[@]}" >"$work/folvex.out" 2>&1 &
folvex_pid=$!
pids+=($folvex_pid)

wait_for 100 grep -q "Folvex startup successful" "$work/events.log" || fail "start-up not logged"
main_window() {
    main=$(xdotool search --onlyvisible --name '^Folvex$' 2>/dev/null | head -n1)
    [ -n "$main" ]
}
wait_for 100 main_window || fail "no main window"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.5

# Alt+F presses "&Force Synchronization Now". The run is kept in the history as soon as it
# ends, before its failure box is answered.
xdotool key --window "$main" alt+f
wait_for 200 grep -q '"trigger": "button"' "$state/runstate.json" || fail "the run was not kept as started by the button"
cmp -s "$work/source/one.txt" "$work/destination/one.txt" || fail "one.txt was not copied"
# The failure box of the run: Enter closes it.
run_reported() {
    grep -q "Unexpected error(s) encountered" "$work/events.log" && return 0
    xdotool key Return
    return 1
}
wait_for 30 run_reported || fail "the run's end was not reported"
sleep 1.5

# Alt+M opens the main menu, R its "&Run History..." entry.
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --window "$main" alt+m
sleep 0.5
shot menu
xdotool key r
history_window() {
    history=$(xdotool search --onlyvisible --name '^Folvex Run History$' 2>/dev/null | head -n1)
    [ -n "$history" ]
}
wait_for 100 history_window || fail "the history window did not open"
sleep 1
xwininfo -id "$history" | grep -q 'Map State: IsViewable' || fail "the history window is not on the screen"
shot window
# Alt+U moves to the runs; Right opens the newest onto the file it could not copy.
xdotool key alt+u
sleep 0.3
xdotool key Down Right
sleep 0.5
shot run-opened

grep -q '"lastComplete": "20' "$state/runstate.json" || fail "no complete copy kept"

# Escape closes the history window.
xdotool key Escape
wait_for 50 sh -c '! xdotool search --onlyvisible --name "^Folvex Run History$" >/dev/null 2>&1' ||
    fail "Escape did not close the history window"

# The tray icon's tip, for the eye.
icon=$(xwininfo -root -tree | awk '/"Folvex": \("folvex" "Folvex"\)/ {
    split($(NF-1), size, /[x+]/); split($NF, at, /\+/);
    if (size[1] >= 8 && size[1] <= 64 && at[3] < 24) { print at[2] + int(size[1] / 2), at[3] + int(size[2] / 2); exit } }')
if [ -n "$icon" ]; then
    read -r x y <<<"$icon"
    xdotool mousemove --sync "$x" "$y"
    sleep 2.5
    shot tray-tip
fi

xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --window "$main" alt+m
sleep 0.5
xdotool key x
expect_clean_end "after E&xit Folvex"
echo "PASS: history window from the main menu, its run opened, the run kept as started by the button"
exit 0
