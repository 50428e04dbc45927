# Cases 21 and 22: what the starts beside the schedule cost. Sourced by bench/run, not run.

# Case 21: folvex idle with a set whose 10,000 folders are watched for changes ("Copy soon
# after its files change"), against the same set unwatched: CPU over a minute and resident
# memory, read from /proc as case 7 reads them.
case21_idle() { # CONFIG -> "cpu-seconds-per-minute rss-kib watches"
    local t1 t2 rss watches hz
    hz=$(getconf CLK_TCK)
    launch_folvex "$1"
    sleep 5
    rss=$(resident_kib "$gui_pid")
    watches=$(cat /proc/"$gui_pid"/fdinfo/* 2>/dev/null | grep -c '^inotify' || true)
    t1=$(cpu_ticks "$gui_pid")
    sleep "$idle_seconds"
    t2=$(cpu_ticks "$gui_pid")
    stop_folvex
    awk -v a="$t1" -v b="$t2" -v hz="$hz" -v s="$idle_seconds" -v r="$rss" -v w="$watches" \
        'BEGIN {printf "%.3f %d %d", (b - a) / hz * 60 / s, r, w}'
}

case21() {
    echo "case 21: folvex idle $idle_seconds s with 10,000 watched folders, and unwatched"
    local c21=$work/c21 on off
    make_tree "$c21/src" 100 100 1 0
    mkdir -p "$c21/dst"
    for kind in on off; do
        gui_config "$c21/$kind" "$c21/src/" "$c21/dst/" True 0
        # Watches are kept while automatic synchronization is on; the schedule's first run
        # is 15 minutes away, after the measurement.
        sed -i 's/^folvexe=0$/folvexe=1/' "$c21/$kind/Harbelin/Folvex.conf"
        [ "$kind" = on ] && printf '1\x19%s\x19%s\x19False\x19\x19\x19True\x19\x19\x19True\r\n' \
            "$c21/src/" "$c21/dst/" >"$c21/$kind/Harbelin/Folvex/syncset.data"
    done
    start_display
    on=$(case21_idle "$c21/on")
    off=$(case21_idle "$c21/off")
    set -- $on $off
    printf 'case 21 idle watch: watched %s s CPU/min, %d KiB, %s inotify watches; unwatched %s s CPU/min, %d KiB\n' \
        "$1" "$2" "$3" "$4" "$5" | tee -a "$results"
    stop_display
}

# Case 22: a reader's throughput (dd with O_DIRECT, so every block comes from the disk)
# alone, beside folvex-sync copying 4 × 256 MiB, and beside folvex-sync --low-priority.
# The I/O class matters only where the disk's scheduler honours it; the scheduler is printed.
case22_reader() { # -> MB/s
    dd if="$c22/read.bin" of=/dev/null bs=1M iflag=direct 2>&1 |
        awk '/copied/ {for (i = 2; i <= NF; i++) if ($i == "s,") printf "%.0f", $1 / $(i - 1) / 1e6}'
}

case22_beside() { # EXTRA-OPTION -> MB/s of the reader while folvex-sync copies
    rm -rf "$c22/dst" && mkdir -p "$c22/dst" && sync
    XDG_CONFIG_HOME=$c22/cfg XDG_RUNTIME_DIR=$work/runtime "$sync_bin" --yes --quiet $1 &
    local copier=$! rate
    sleep 0.3
    rate=$(case22_reader)
    wait "$copier"
    echo "$rate"
}

case22() {
    echo "case 22: a reader beside a copy, with and without --low-priority"
    c22=$work/c22
    mkdir -p "$c22/src" "$work/runtime"
    chmod 700 "$work/runtime"
    for i in 1 2 3 4; do head -c 256M /dev/urandom >"$c22/src/big$i.bin"; done
    head -c 1G /dev/urandom >"$c22/read.bin"
    write_config "$c22/cfg" "$c22/src/" "$c22/dst/" False ""
    sync
    local device scheduler alone normal low
    device=$(lsblk -no pkname "$(df --output=source "$c22" | tail -1)" 2>/dev/null | head -1)
    [ -z "$device" ] && device=$(basename "$(df --output=source "$c22" | tail -1)")
    scheduler=$(cat "/sys/block/$device/queue/scheduler" 2>/dev/null || echo unknown)
    for round in $(seq 1 "$rounds"); do
        alone=$(case22_reader)
        normal=$(case22_beside "")
        low=$(case22_beside --low-priority)
        printf 'case 22 round %d: reader alone %s MB/s, beside folvex-sync %s MB/s, beside folvex-sync --low-priority %s MB/s (scheduler of %s: %s)\n' \
            "$round" "$alone" "$normal" "$low" "$device" "$scheduler" | tee -a "$results"
    done
    rm -rf "$c22"
}
