# Shared by the end-to-end scripts: source it after setting $work (the scratch folder).

# Says why the test failed, with folvex's output and its event log, and ends it.
# Scripts may define report_more to add what they know.
fail() {
    echo "FAIL: $*"
    [ -f "$work/folvex.out" ] && sed 's/^/folvex: /' "$work/folvex.out"
    [ -f "$work/events.log" ] && sed 's/^/log: /' "$work/events.log"
    declare -F report_more >/dev/null && report_more
    exit 1
}

# Polls a condition (a command) for up to $1 tenths of a second.
wait_for() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# A child process has ended once it is gone or a zombie waiting for us.
process_ended() {
    [ ! -e "/proc/$1/stat" ] || [ "$(awk '{print $3}' "/proc/$1/stat")" = Z ]
}

# Waits up to 20 s for folvex ($folvex_pid) to end by itself, with status 0 and the
# shutdown as the last line of its event log.
expect_clean_end() {
    wait_for 200 process_ended "$folvex_pid" || fail "folvex did not end $1"
    wait "$folvex_pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "folvex ended with status $status"
    grep -q " - Folvex shutdown"$'\r'"\?$" <(tail -n1 "$work/events.log") || fail "the shutdown was not logged"
}

# The X display numbers to try, in order: FOLVEX_TEST_DISPLAYS="first-last" keeps the tests to
# a range of their own; by default they start somewhere in 90-399, so that tests run side by
# side seldom try the same one.
display_numbers() {
    local first=$((90 + RANDOM % 300)) last=399
    if [[ "${FOLVEX_TEST_DISPLAYS:-}" =~ ^([0-9]+)-([0-9]+)$ ]]; then
        first=${BASH_REMATCH[1]}
        last=${BASH_REMATCH[2]}
    fi
    seq "$first" "$last"
}

# The processes that a script started and that end with it.
pids=()

# The EXIT trap of a script that starts a display: ends what it started, removes $work.
end_display_session() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}

# What Xvfb and the program beside it said; for the scripts' report_more.
report_display_output() {
    local f
    for f in xvfb "$@"; do
        [ -s "$work/$f.out" ] && sed "s/^/$f: /" "$work/$f.out"
    done
}

# A display of our own, exported as DISPLAY, on a number nobody holds, with a program beside
# it (a notification area, a window manager) that is ready once the command $2 succeeds.
# Usage: start_display_with <name for its output> <readiness command> <program> [arguments].
# Another program may take the same number at the same moment; then both are started again
# on another one.
start_display_with() {
    local name=$1 ready=$2 n xvfb_pid beside_pid
    shift 2
    for n in $(display_numbers); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        export DISPLAY=":$n"
        Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
        xvfb_pid=$!
        beside_pid=
        if wait_for 100 sh -c "kill -0 $xvfb_pid 2>/dev/null && xwininfo -root >/dev/null 2>&1"; then
            "$@" >"$work/$name.out" 2>&1 &
            beside_pid=$!
            if wait_for 100 "$ready" && kill -0 "$xvfb_pid" 2>/dev/null; then
                pids+=("$xvfb_pid" "$beside_pid")
                return 0
            fi
            kill "$beside_pid" 2>/dev/null
        fi
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" $beside_pid 2>/dev/null
    done
    return 1
}

# Ends the test with CTest's skip status when one of the tools named is not installed.
skip_without_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

# trayer's notification area, on the display already started; its process in $trayer_pid.
panel_ready() {
    xwininfo -root -tree | grep -q '"panel"'
}
start_trayer() {
    trayer --edge top --align right --widthtype pixel --width 160 --height 24 --SetDockType true \
        >"$work/trayer.out" 2>&1 &
    trayer_pid=$!
    pids+=($trayer_pid)
    wait_for 100 panel_ready
}

# A configuration in $config (below $work) for runs every minute, with the event log in
# $work/events.log, a private runtime folder and a source folder holding one file; and the
# set file's path in $sets. Write a set with write_set <destination>.
make_minutely_config() {
    config="$work/config"
    sets="$config/Harbelin/Folvex/syncset.data"
    mkdir -p "$config/Harbelin/Folvex" "$work/runtime" "$work/source"
    chmod 700 "$work/runtime"
    printf 'one\n' >"$work/source/one.txt"
    cat >"$config/Harbelin/Folvex.conf" <<CONF
[General]
advstar=0
advevlo=1
advevfi=$work/events.log
folvexe=1
timrecb=1
timrecm=1
CONF
}
# One set from the source folder to the destination given; "nowhere/" names no disk, so a
# run over it fails at once, without a question.
write_set() {
    printf '1\x19%s\x19%s\x19False\x19\x19\r\n' "$work/source/" "$1" >"$sets"
}

# Saves the whole screen as $FOLVEX_E2E_SHOTS/<name>.png when that folder is asked for.
save_shot() {
    if [ -n "${FOLVEX_E2E_SHOTS:-}" ] && command -v import >/dev/null 2>&1; then
        mkdir -p "$FOLVEX_E2E_SHOTS"
        import -window root "$FOLVEX_E2E_SHOTS/$1.png"
    fi
}

# The window manager has taken the display.
window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# A display of our own with openbox, its settings below $work.
start_openbox_display() {
    start_display_with openbox window_manager_ready env HOME="$work" XDG_CONFIG_HOME="$work/wmconfig" openbox
}

# The centre of folvex's icon in the notification area, as "x y"; nothing when there is none.
tray_icon_centre() {
    xwininfo -root -tree | awk '/"Folvex": \("folvex" "Folvex"\)/ {
        split($(NF-1), size, /[x+]/); split($NF, at, /\+/);
        if (size[1] >= 8 && size[1] <= 64 && at[3] < 24) { print at[2] + int(size[1] / 2), at[3] + int(size[2] / 2); exit } }'
}

# A dark style sheet in $work/dark.qss; dark_style holds folvex's arguments that apply it.
write_dark_style() {
    cat >"$work/dark.qss" <<'QSS'
* { background-color: #232629; color: #eff0f1; selection-background-color: #3daee9; }
QTreeView { alternate-background-color: #2c3034; }
QHeaderView::section { background-color: #31363b; color: #eff0f1; border: 1px solid #4d4d4d; }
QPushButton { border: 1px solid #6e6e6e; padding: 3px 12px; }
QToolTip { background-color: #31363b; color: #eff0f1; border: 1px solid #6e6e6e; }
QSS
    dark_style=(-style Fusion -stylesheet "$work/dark.qss")
}

# A display with dunst as the desktop's notification server, and a monitor that writes every
# Notify call to $work/monitor.out. The server is asked whether the name has an owner: a
# call to the name itself would start the server through the bus, without our display.
notification_server_ready() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
        grep -q 'boolean true'
}
start_display_with_notifications() {
    start_display_with dunst notification_server_ready dunst || fail "Xvfb with dunst did not start"
    dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
        >"$work/monitor.out" 2>&1 &
    pids+=($!)
    # The monitor tells the bus it has become one before it prints anything else.
    wait_for 100 grep -q NameLost "$work/monitor.out" || fail "dbus-monitor did not start"
}
