# Cases 1 to 5: folvex-sync against cp and rsync. Sourced by bench/run, not run.

# Writes a configuration folder for folvex-sync: one folder set, every warning off.
# write_config FOLDER SOURCE DESTINATION REVISIONS(True/False) EXCLUSIONS
write_config() {
    mkdir -p "$1/Harbelin/Folvex"
    printf '1\x19%s\x19%s\x19%s\x19\x19%s\r\n' "$2" "$3" "$4" "$5" >"$1/Harbelin/Folvex/syncset.data"
    printf '[General]\nward404=0\nwardful=0\nwars404=0\nadvstar=0\nfolvexe=0\n' >"$1/Harbelin/Folvex.conf"
}

# Like folvex: the files keep their permission bits and modification times.
cp_files() {
    usage cp -r --preserve=mode,timestamps "$1/." "$2/"
}

empty_folder() {
    rm -rf "$1"
    mkdir -p "$1"
}

# make_files FOLDER COUNT BYTES: COUNT files of random bytes, f00000.dat and up.
make_files() {
    mkdir -p "$1"
    head -c $(($2 * $3)) /dev/urandom | split -b "$3" -a 5 -d --additional-suffix=.dat - "$1/f"
}

display_name() {
    case $1 in
    cpsync) echo "cp+sync" ;;
    cpasync) echo "cp -a + sync" ;;
    lscp) echo "ls -f + cp" ;;
    norev) echo "folvex without revisions" ;;
    rev) echo "folvex with revisions" ;;
    before) echo "earlier folvex-sync" ;;
    restore) echo "folvex-sync --restore" ;;
    *) echo "$1" ;;
    esac
}

# Fails the benchmark when folvex's copy differs from its source.
same_files() {
    diff -rq "$1" "$2" >/dev/null || { echo "bench/run: $2 does not match $1" >&2; exit 1; }
}

# The commands of a plain copy case, from $1/src to $1/dst (folvex-sync with $1/cfg).
plain_copy() {
    case $2 in
    folvex) folvex_sync "$1/cfg" ;;
    cp) cp_files "$1/src" "$1/dst" ;;
    cpsync) cp_files "$1/src" "$1/dst" && usage sync -f "$1/dst" ;;
    cpasync) usage cp -a "$1/src/." "$1/dst/" && usage sync -f "$1/dst" ;;
    rsync) usage rsync -a "$1/src/" "$1/dst/" ;;
    esac
}

# Measures a plain copy case ID in folder DIR: its configuration, the rounds of the
# commands named after it, a check of folvex's copy. Leaves the medians in m.
measure_plain() {
    local id=$1 dir=$2
    shift 2
    write_config "$dir/cfg" "$dir/src/" "$dir/dst/" False ""
    measure "$id" "$rounds" "$@"
    "${id}_prepare" folvex && "${id}_run" folvex && same_files "$dir/src" "$dir/dst"
    m="$(medians_text "$id" "$@")"
}

case1_prepare() { empty_folder "$c1/dst"; }
case1_run() { plain_copy "$c1" "$1"; }
case1() {
    c1=$work/c1
    echo "case 1: making 4 files of 256 MiB"
    make_files "$c1/src" 4 "$(scaled $((256 << 20)))"
    local m
    measure_plain case1 "$c1" folvex cp cpsync
    record "case 1 big" "folvex / cp" "$(round_ratio case1 folvex cp)" "×" "<=1.05" "$m"; echo
    record "case 1 big" "folvex / (cp + sync)" "$(round_ratio case1 folvex cpsync)" "×" "<=1.05" "$m"; echo
    echo "  medians: $m"
    record_usage "case 1 big" case1 folvex cpsync none none
    # folvex must have its copies on the disk before it ends; cp leaves them in memory.
    local flush
    flush=$(paste -d' ' "$work/times/case1.cpsync" "$work/times/case1.cp" | awk '{ print $1 - $2 }' | median)
    echo "  writing the 1 GiB to the disk after cp (cp+sync − cp, median of rounds): $(fmt "$flush") s;" \
        "folvex / cp can go no lower than $(fmt "$(awk -v f="$flush" -v c="$(median_time case1 cp)" 'BEGIN { print f / c }')" 2)"
}

case2_prepare() { empty_folder "$c2/dst"; }
case2_run() { plain_copy "$c2" "$1"; }
case2_data() {
    c2=$work/c2
    [ -d "$c2/src" ] && return
    echo "case 2: making 20,000 files of 4 KiB"
    make_files "$c2/src" "$(scaled 20000)" 4096
}
case2() {
    case2_data
    local m
    measure_plain case2 "$c2" folvex cpasync rsync
    record "case 2 small" "folvex / (cp -a + sync)" "$(round_ratio case2 folvex cpasync)" "×" "<=0.8" "$m"; echo
    record "case 2 small" "folvex / rsync -a" "$(round_ratio case2 folvex rsync)" "×" "<1.0" "$m"; echo
    echo "  medians: $m"
    record_usage "case 2 small" case2 folvex cpasync none none
    record_usage "case 2 small" case2 folvex rsync none none
}

# Both commands leave the destination as they found it: the same names and bytes.
case3_prepare() { :; }
case3_run() {
    case $1 in
    folvex) folvex_sync "$c3/cfg" ;;
    cp) cp_files "$c2/src" "$c3/dst" ;;
    esac
}
case3() {
    case2_data
    c3=$work/c3
    empty_folder "$c3/dst"
    cp_files "$c2/src" "$c3/dst"
    write_config "$c3/cfg" "$c2/src/" "$c3/dst/" False ""
    measure case3 "$rounds" folvex cp
    case3_run folvex && same_files "$c2/src" "$c3/dst"
    local m
    m="$(medians_text case3 folvex cp)"
    record "case 3 overwrite" "folvex / cp onto the same copies" "$(round_ratio case3 folvex cp)" "×" "<=1.0" "$m"; echo
    echo "  medians: $m"
    record_usage "case 3 overwrite" case3 folvex cp none none
}

case4_prepare() { empty_folder "$c4/dst"; }
case4_run() {
    case $1 in
    folvex) folvex_sync "$c4/cfg" ;;
    lscp) usage ls -f "$c4/src" >/dev/null && (cd "$c4/src" && usage xargs -d '\n' -a "$c4/kept" cp --preserve=mode,timestamps -t "$c4/dst" --) ;;
    esac
}
case4() {
    c4=$work/c4
    echo "case 4: making 100,000 empty files"
    mkdir -p "$c4/src"
    # 99,000 names that the five patterns take out, and 1,000 that stay.
    local kept
    kept=$(scaled 1000)
    awk -v n="$(scaled 20000)" -v m="$(scaled 19000)" 'BEGIN {
        for (i = 0; i < n; i++) printf "draft-%05d.tmp\nbackup-%05d.bak\nrun-%05d.log\nobj-%05d.o\n", i, i, i, i
        for (i = 0; i < m; i++) printf "~lock-%05d\n", i
    }' | (cd "$c4/src" && xargs -d '\n' touch --)
    awk -v n="$kept" 'BEGIN { for (i = 0; i < n; i++) printf "keep-%04d.dat\n", i }' >"$c4/kept"
    (cd "$c4/src" && xargs -d '\n' -a "$c4/kept" touch --)
    write_config "$c4/cfg" "$c4/src/" "$c4/dst/" False "*.tmp;*.bak;*.log;*.o;~*"
    measure case4 "$rounds" folvex lscp
    case4_prepare folvex && case4_run folvex
    [ "$(ls -f "$c4/dst" | grep -c '^keep-')" -eq "$kept" ] && [ "$(ls -A "$c4/dst" | wc -l)" -eq "$kept" ] ||
        { echo "bench/run: case 4 did not copy exactly the 1,000 kept files" >&2; exit 1; }
    local m
    m="$(medians_text case4 folvex lscp)"
    record "case 4 filters" "folvex / (ls -f + cp of the 1,000)" "$(round_ratio case4 folvex lscp)" "×" "<=2" "$m"; echo
    echo "  medians: $m"
    record_usage "case 4 filters" case4 folvex lscp none none
}

# Takes away what a run added: the 1,000 copies and the newest revision.
case5_prepare() {
    find "$c5/dst" -maxdepth 1 -name 'f*.dat' -delete
    rm -f "$c5/dst/report_$(($(scaled 5000) + 2)).txt"
}
case5_run() { folvex_sync "$c5/cfg-$1"; }
case5() {
    c5=$work/c5
    echo "case 5: making report.txt with 5,000 revisions, and 1,000 files"
    make_files "$c5/src" "$(scaled 1000)" 4096
    mkdir -p "$c5/dst"
    local text k last
    text=$(head -c 3000 /dev/urandom | base64 -w 0)
    printf '%s' "$text" >"$c5/src/report.txt"
    cp --preserve=mode,timestamps "$c5/src/report.txt" "$c5/dst/report.txt"
    last=$(($(scaled 5000) + 1))
    for ((k = 2; k <= last; k++)); do
        printf '%s' "$text" >"$c5/dst/report_$k.txt"
    done
    write_config "$c5/cfg-rev" "$c5/src/" "$c5/dst/" True ""
    write_config "$c5/cfg-norev" "$c5/src/" "$c5/dst/" False ""
    measure case5 "$rounds" rev norev
    case5_prepare && case5_run rev
    cmp -s "$c5/src/report.txt" "$c5/dst/report_$((last + 1)).txt" ||
        { echo "bench/run: case 5 did not write report_$((last + 1)).txt" >&2; exit 1; }
    local m
    m="$(medians_text case5 rev norev)"
    record "case 5 revisions" "with / without revisions" "$(round_ratio case5 rev norev)" "×" "<=2" "$m"; echo
    echo "  medians: $m"
    record_usage "case 5 revisions" case5 rev norev none none
}
