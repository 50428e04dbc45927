#!/usr/bin/env bash
# The real folvex under openbox beside trayer, driven with xdotool:
# - a run that fails leaves its outcome box open, and later runs (by the button and by the
#   schedule) still happen and are logged when they end; there is only ever one such box;
# - a second start brings the hidden main window to the front, a silent second start
#   does not; both end at once;
# - when the notification area goes away while the window is hidden, the window comes back.
# Usage: outcome_instance_e2e.sh <path of folvex>. FOLVEX_E2E_SHOTS=<folder> keeps screenshots.
set -u

folvex=${1:?usage: outcome_instance_e2e.sh <path of folvex>}
source "$(dirname "$0")/e2elib.sh"
skip_without_tools Xvfb openbox trayer xdotool xwininfo xprop

work=$(mktemp -d)
# A run history of this test's own: tests running beside it write theirs elsewhere.
export XDG_STATE_HOME="$work/state"
trap end_display_session EXIT

report_more() {
    report_display_output openbox trayer
    [ -n "${DISPLAY:-}" ] && xwininfo -root -tree 2>&1 | grep -i 'folvex' | sed 's/^/window: /'
}

shot() {
    if [ -n "${FOLVEX_E2E_SHOTS:-}" ] && command -v import >/dev/null 2>&1; then
        mkdir -p "$FOLVEX_E2E_SHOTS"
        import -window root "$FOLVEX_E2E_SHOTS/$1.png"
    fi
}

window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
start_display_with openbox window_manager_ready env HOME="$work" XDG_CONFIG_HOME="$work/wmconfig" openbox ||
    fail "Xvfb with openbox did not start"
start_trayer || fail "trayer did not start"

# Automatic runs every minute over one set whose destination names no disk: every run fails
# at once, without a question.
make_minutely_config
write_set nowhere/

# The X11 notification area is the one under test: no D-Bus session.
folvex_command=(env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime"
    QT_QPA_PLATFORM=xcb "$folvex")
"${folvex_command[@]}" >"$work/folvex.out" 2>&1 &
folvex_pid=$!
pids+=($folvex_pid)
wait_for 300 grep -qs "Folvex startup successful" "$work/events.log" || fail "start-up not logged"

# The visible top-level windows titled "Folvex": the main window and any message boxes.
folvex_windows() {
    xdotool search --onlyvisible --name '^Folvex$' 2>/dev/null
}
has_window() {
    [ -n "$(folvex_windows)" ]
}
wait_for 300 has_window || fail "no main window"
main_window=$(folvex_windows | head -n1)
boxes() {
    folvex_windows | grep -vx "$main_window"
}
box_count() {
    boxes | grep -c .
}
failed_runs() {
    grep -c "Unexpected error(s) encountered" "$work/events.log"
}
runs_failed() {
    [ "$(failed_runs)" -ge "$1" ]
}
one_box() {
    [ "$(box_count)" -eq 1 ]
}
# "&Force Synchronization Now" on the main window, through its access key.
# The key goes to the main window only once the window manager has made it active: an outcome
# box that has just appeared may still hold the focus on a loaded machine.
main_window_active() {
    xdotool windowactivate --sync "$main_window" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$main_window" ]
}
press_force() {
    wait_for 100 main_window_active || fail "the main window could not be made active"
    xdotool key --window "$main_window" alt+f
}

press_force
wait_for 300 runs_failed 1 || fail "the first run did not end"
wait_for 300 one_box || fail "the first run's box did not appear"
shot outcome-first
# The box stands open; the main window still answers and its run is logged at its end.
press_force
wait_for 300 runs_failed 2 || fail "a run by the button was held by the open box"
sleep 0.5
one_box || fail "a second outcome box stands beside the first"
# The schedule goes on too: the next scheduled minute starts a run.
before=$(failed_runs)
wait_for 900 runs_failed $((before + 1)) || fail "no scheduled run while the box stood open"
sleep 0.5
one_box || fail "the scheduled run's outcome opened a second box"
shot outcome-replaced
[ "$(grep -c "Start synchronization operation" "$work/events.log")" -eq "$(failed_runs)" ] ||
    fail "a run started but its end was not logged"

# The socket the second start talks to is the user's alone.
socket="$work/runtime/folvex.socket"
[ -S "$socket" ] || fail "no socket beside the instance lock"
[ "$(stat -c %a "$socket")" = 700 ] || [ "$(stat -c %a "$socket")" = 600 ] ||
    fail "the socket is open to others: $(stat -c %a "$socket")"

# Hidden into the notification area by minimizing.
viewable() {
    xwininfo -id "$main_window" | grep -q 'IsViewable'
}
hidden() {
    ! viewable
}
xdotool windowminimize --sync "$main_window" 2>/dev/null
wait_for 300 hidden || fail "the window did not hide"

# A silent second start ends and leaves the window hidden.
one_box || fail "the outcome box went with the window"
"${folvex_command[@]}" /loadsilent >"$work/second.out" 2>&1 || fail "the silent second start ended with status $?"
sleep 2
hidden || fail "a silent second start showed the window"
# A second start by the user ends and brings the window to the front.
"${folvex_command[@]}" >"$work/second.out" 2>&1 || fail "the second start ended with status $?"
wait_for 300 viewable || fail "a second start did not show the window"
one_box || fail "the outcome box went away"
shot second-start
[ "$(grep -c "Folvex is starting up" "$work/events.log")" -eq 1 ] || fail "a second start logged its start-up"

# The notification area goes while the window is hidden: the window comes back.
xdotool windowminimize --sync "$main_window" 2>/dev/null
wait_for 300 hidden || fail "the window did not hide again"
kill "$trayer_pid"
wait_for 150 viewable || fail "the window stayed hidden without a notification area"
shot tray-gone
# The user reads the box at last and closes it with its OK button (Enter).
box=$(boxes | head -n1)
xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key --window "$box" Return 2>/dev/null
wait_for 300 sh -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "the box did not close"
[ "$(box_count)" -eq 0 ] || fail "another box stood behind the outcome box"

kill -TERM "$folvex_pid"
expect_clean_end "after SIGTERM"
echo "PASS: outcome boxes hold no run; a second start shows the first; a lost tray shows the window"
exit 0
