# Helpers of bench/run: packages, machine facts, numbers. Sourced, not run.

# Installs the Debian packages that are missing (as root; apt-get update at most once).
need_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "bench/run: missing packages (run as root to install): ${missing[*]}" >&2
        exit 2
    fi
    echo "bench/run: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The type of the file system that holds a folder (ext4, tmpfs, ...).
file_system_type() {
    df --output=fstype "$1" | tail -n1
}

load_average() {
    cut -d' ' -f1-3 /proc/loadavg
}

print_machine_facts() {
    local cpu
    cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
    work_fs=$(file_system_type "$work")
    machine_facts="$(nproc) cores ($cpu), $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo) memory,"
    machine_facts+=" Linux $(uname -r), work folder on $work_fs ($(findmnt -n -o SOURCE,OPTIONS --target "$work" | tail -n1 | cut -c1-70)),"
    machine_facts+=" $(cp --version | head -n1), rsync $(rsync --version | awk 'NR == 1 {print $3}'),"
    machine_facts+=" load average at start $(load_average)"
    [ "$quick" = 1 ] && machine_facts+=", --quick (no warm-up round)"
    [ "$scale" != 1 ] && machine_facts+=", file counts and sizes × $scale"
    echo "machine: $machine_facts"
    echo "work folder: $work (file system: $work_fs)"
    if [ "$work_fs" = tmpfs ]; then
        echo "  a tmpfs: its rows are extras, never the figure a target is judged by (a tmpfs writes nothing to a disk)"
    fi
    echo "build: $build ($(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2))"
    echo "rounds: $rounds paired rounds per copy case, order of the commands rotated every round"
}

print_end_facts() {
    machine_facts+=", load average at the end $(load_average)"
    echo "load average at the end: $(load_average)"
}

# scaled COUNT: COUNT times the --quick scale, at least 1.
scaled() {
    awk -v n="$1" -v s="$scale" 'BEGIN { v = int(n * s + 0.5); print v < 1 ? 1 : v }'
}

# The median of the numbers on standard input, one a line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The median of the per-line ratios of two files of numbers (the same rounds, line by line).
median_ratio() {
    paste -d' ' "$1" "$2" | awk '{ printf "%.6f\n", $1 / $2 }' | median
}

# Whether value meets target, a comparison and a bound: "<=1.05" or "<1".
meets() {
    awk -v v="$1" -v t="$2" 'BEGIN {
        if (substr(t, 1, 2) == "<=") exit !(v <= substr(t, 3) + 0)
        if (substr(t, 1, 1) == "<") exit !(v < substr(t, 2) + 0)
        exit 1 }'
}

fmt() { awk -v v="$1" -v d="${2:-3}" 'BEGIN { printf "%.*f", d, v }'; }

# Records one result row: case, measure, value, unit, target ("none" for a figure only
# recorded), reference text.
record() {
    local verdict=MISSED
    meets "$3" "$5" && verdict=holds
    [ "$5" = none ] && verdict=recorded
    # A tmpfs writes nothing to a disk: what it shows is no verdict on a target.
    [ "$work_fs" = tmpfs ] && [ "$verdict" != recorded ] && verdict="extra (tmpfs, $verdict)"
    [ "$scale" != 1 ] && verdict="scaled ($verdict)"
    [ "$quick" = 1 ] && verdict="quick ($verdict)"
    printf '%s|%s|%s|%s|%s|%s|%s\n' "$1" "$2" "$(fmt "$3" 2)" "$4" "$5" "$verdict" "$6" >>"$results"
    printf '%s %s: %s %s (target %s: %s)' "$1" "$2" "$(fmt "$3" 2)" "$4" "$5" "$verdict"
}

write_table() {
    {
        echo "Machine: $machine_facts."
        echo
        echo "| case | measure | result | target | holds | medians |"
        echo "|---|---|---|---|---|---|"
        awk -F'|' '{ t = $5; sub(/^<=/, "≤ ", t); sub(/^</, "< ", t)
            printf "| %s | %s | %s %s | %s | %s | %s |\n", $1, $2, $3, $4, t, $6, $7 }' "$results"
    } >"$1"
}
