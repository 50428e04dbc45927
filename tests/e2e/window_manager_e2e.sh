#!/usr/bin/env bash
# Runs a QtTest program on a virtual X display with openbox as its window manager, so that
# windows get real frames, places and owners. Without Xvfb, openbox or the X tools the
# tests drive it with, it reports itself skipped (status 77), never passed.
# Usage: window_manager_e2e.sh <test program> [its arguments]
set -u

test_program=${1:?usage: window_manager_e2e.sh <test program> [arguments]}
shift
source "$(dirname "$0")/e2elib.sh"
skip_without_tools Xvfb openbox xwininfo xprop xdotool

work=$(mktemp -d)
# A run history of this test's own: tests running beside it write theirs elsewhere.
export XDG_STATE_HOME="$work/state"
trap end_display_session EXIT

report_more() {
    report_display_output openbox
}

window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
# No user configuration: the window manager looks the same on every machine.
start_display_with openbox window_manager_ready env HOME="$work" XDG_CONFIG_HOME="$work/config" openbox ||
    fail "Xvfb with openbox did not start"

mkdir -m 700 "$work/runtime"
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$test_program" "$@"
