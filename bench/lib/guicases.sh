# Cases 6, 7 and 19: the folvex program under Xvfb. Sourced by bench/run, not run.

gui_rounds=3
shown_launches=7
idle_seconds=60
if [ "$quick" = 1 ]; then
    gui_rounds=1 shown_launches=2 idle_seconds=10
fi

# wait_for: the end-to-end tests' way of waiting for a condition.
source "$repo/tests/e2e/e2elib.sh"

start_display() {
    [ -n "${display_pid:-}" ] && return 0
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
    display_pid=$!
    exec 3>&-
    wait_for 100 test -s "$work/display" || { echo "bench/run: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
}

stop_display() {
    if [ -n "${display_pid:-}" ]; then
        kill "$display_pid" 2>/dev/null || true
        wait "$display_pid" 2>/dev/null || true
        display_pid=
    fi
}

# gui_config FOLDER SOURCE DESTINATION [SUBFOLDERS CHANGED_ONLY]: one folder set, no
# schedule, the event log on (it tells when start-up and the run are over).
gui_config() {
    if [ $# -gt 3 ]; then
        write_tree_config "$1" "$2" "$3" "$4" "$5"
    else
        write_config "$1" "$2" "$3" False ""
    fi
    printf 'advevlo=1\nadvevfi=%s\nadvquis=0\n' "$1/events.log" >>"$1/Harbelin/Folvex.conf"
    : >"$1/events.log"
}

# launch_folvex CONFIG [PROBE FILE]: starts folvex in the background as gui_pid, noting
# the moment of the start (seconds since the epoch) in launched.
launch_folvex() {
    mkdir -p -m 700 "$work/gui-runtime"
    : >"$1/events.log"
    local probe=()
    [ -n "${2:-}" ] && probe=(FOLVEX_TICK_PROBE="$2")
    launched=$EPOCHREALTIME
    env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$1" XDG_RUNTIME_DIR="$work/gui-runtime" \
        QT_QPA_PLATFORM=xcb "${probe[@]}" "$gui_bin" >"$work/folvex.out" 2>&1 &
    gui_pid=$!
    wait_for 300 grep -q "Folvex startup successful" "$1/events.log" ||
        { cat "$work/folvex.out" >&2; echo "bench/run: folvex did not start" >&2; exit 1; }
}

stop_folvex() {
    kill -TERM "$gui_pid" 2>/dev/null || true
    wait_for 300 sh -c "! kill -0 $gui_pid 2>/dev/null" ||
        { echo "bench/run: folvex did not end" >&2; kill -KILL "$gui_pid"; }
    wait "$gui_pid" 2>/dev/null || true
}

# The main window: the largest visible window named Folvex.
main_window() {
    local id best= area best_area=0
    for id in $(xdotool search --onlyvisible --name '^Folvex' 2>/dev/null); do
        area=$(xwininfo -id "$id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w * h}')
        if [ "$area" -gt "$best_area" ]; then best=$id best_area=$area; fi
    done
    [ -n "$best" ] && echo "$best"
}

# The window's "&Force Synchronization Now" button, through its keyboard shortcut.
force_synchronization() {
    local window
    window=$(main_window) || { echo "bench/run: no main window" >&2; exit 1; }
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+f
}

probe_value() {
    awk -v k="$2" '$1 == k {print $2}' "$1"
}

# probe_runs FOLDER CONFIG PREPARE: gui_rounds runs started with the window's button, each
# in a fresh folvex with the probe and after PREPARE; the longest gap between ticks during
# each run goes to gaps, the time from the button to the run's end to runs.
probe_runs() {
    local dir=$1 cfg=$2 prepare=$3 r probe started
    gaps=() runs=()
    start_display
    for ((r = 0; r < gui_rounds; r++)); do
        "$prepare"
        settle
        probe=$dir/probe-$r.txt
        launch_folvex "$cfg" "$probe"
        sleep 1
        started=$EPOCHREALTIME
        force_synchronization
        wait_for 3000 grep -q "Synchronization operation" "$cfg/events.log" ||
            { echo "bench/run: the run did not end" >&2; exit 1; }
        runs+=("$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}')")
        grep -q "completed successfully" "$cfg/events.log" ||
            { cat "$cfg/events.log" >&2; echo "bench/run: the run failed" >&2; exit 1; }
        sleep 0.5
        stop_folvex
        [ "$(probe_value "$probe" ticks_during_run)" -gt 0 ] ||
            { echo "bench/run: the probe saw no run" >&2; exit 1; }
        gaps+=("$(probe_value "$probe" longest_gap_during_run_ms)")
    done
}

# record_gaps CASE-NAME WHAT: the worst of the runs' longest gaps against 50 ms.
record_gaps() {
    local worst run
    worst=$(printf '%s\n' "${gaps[@]}" | sort -g | tail -n1)
    run=$(printf '%s\n' "${runs[@]}" | median)
    record "$1" "longest gap between 10 ms ticks during a run (worst of $gui_rounds runs)" \
        "$worst" "ms" "<=50" "gaps ${gaps[*]} ms; run of $2 $(fmt "$run" 1) s"; echo
}

case6_prepare() { empty_folder "$c6/dst"; }
case6() {
    c6=$work/c6
    echo "case 6: making a 2 GiB file"
    mkdir -p "$c6/src"
    head -c "$(scaled $((2 << 30)))" /dev/urandom >"$c6/src/big.bin"
    gui_config "$c6/cfg" "$c6/src/" "$c6/dst/"
    probe_runs "$c6" "$c6/cfg" case6_prepare
    cmp -s "$c6/src/big.bin" "$c6/dst/big.bin" || { echo "bench/run: case 6 copy differs" >&2; exit 1; }
    record_gaps "case 6 responsiveness" "2 GiB"
    rm -f "$c6/src/big.bin" "$c6/dst/big.bin"
}

# Case 19: the same while a run walks case 13's tree of 200,000 files and finds nothing
# changed (a destination that holds it all, made by rsync -a).
case19_prepare() { :; }
case19() {
    echo "case 19: the window while a tree of 200,000 files is walked, nothing changed"
    tree_update_setup || return 0
    c19=$work/c19
    gui_config "$c19/cfg" "$t12/src/" "$t12/update/dst/" True 1
    probe_runs "$c19" "$c19/cfg" case19_prepare
    same_files "$t12/src" "$t12/update/dst"
    record_gaps "case 19 responsiveness, tree walk" "a tree of 200,000 files, nothing changed,"
}

# Resident memory in KiB, and the CPU time used so far in clock ticks.
resident_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

case7() {
    local c7=$work/c7 rss t1 t2 cpu hz r probe shown=()
    mkdir -p "$c7/src" "$c7/dst"
    printf 'one\n' >"$c7/src/one.txt"
    gui_config "$c7/cfg" "$c7/src/" "$c7/dst/"
    start_display
    hz=$(getconf CLK_TCK)

    # Without the probe, whose own timer would count: idle as a user leaves it.
    echo "case 7: $idle_seconds s of idle"
    launch_folvex "$c7/cfg"
    sleep 5
    rss=$(resident_kib "$gui_pid")
    local detail
    detail=$(awk '/^(RssAnon|RssFile|RssShmem):/ {printf "%s %d MiB ", $1, $2 / 1024}' "/proc/$gui_pid/status")
    t1=$(cpu_ticks "$gui_pid")
    sleep "$idle_seconds"
    t2=$(cpu_ticks "$gui_pid")
    stop_folvex
    cpu=$(awk -v a="$t1" -v b="$t2" -v hz="$hz" -v s="$idle_seconds" 'BEGIN {print (b - a) / hz * 60 / s}')

    # Time from the start of the process to the end of the main window's first paint.
    for ((r = 0; r <= shown_launches; r++)); do
        probe=$c7/probe-$r.txt
        launch_folvex "$c7/cfg" "$probe"
        sleep 0.3
        stop_folvex
        # The first launch warms the caches and is not counted.
        [ "$r" -eq 0 ] && continue
        shown+=("$(awk -v a="$launched" -v p="$(probe_value "$probe" first_painted_epoch_ns)" \
            'BEGIN {printf "%.1f", (p / 1e9 - a) * 1000}')")
    done
    record "case 7 footprint" "resident memory when idle after start-up" "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" \
        "MiB" "<=40" "$detail"; echo
    record "case 7 footprint" "CPU time per idle minute" "$cpu" "s" "<=0.5" "ticks of 1/$hz s"; echo
    record "case 7 footprint" "main window painted after the start (median of $shown_launches)" \
        "$(printf '%s\n' "${shown[@]}" | median)" "ms" "<=300" "launches ${shown[*]} ms"; echo
}
