# Cases 8 and 9: folvex-sync copying only new and changed files, against rsync -a on the
# same folders. Sourced by bench/run, not run.

# The destination starts as a whole copy of case 2's source, made by rsync -a; both
# commands then bring the same folder up to date from the same source.
changed_only_setup() {
    case2_data
    c8=$work/c8
    empty_folder "$c8/dst"
    rsync -a "$c2/src/" "$c8/dst/"
    write_config "$c8/cfg" "$c2/src/" "$c8/dst/" False ""
    printf 'chgonly=1\n' >>"$c8/cfg/Harbelin/Folvex.conf"
    changed_round=0
}

changed_only_run() {
    case $1 in
    folvex) folvex_sync "$c8/cfg" ;;
    rsync) usage rsync -a "$c2/src/" "$c8/dst/" ;;
    esac
}

case8_prepare() { :; }
case8_run() { changed_only_run "$1"; }
case8() {
    changed_only_setup
    echo "case 8: 20,000 files of 4 KiB, nothing changed"
    measure case8 "$rounds" folvex rsync
    same_files "$c2/src" "$c8/dst"
    local m
    m="$(medians_text case8 folvex rsync)"
    record "case 8 nothing changed" "folvex (only new and changed) / rsync -a" "$(round_ratio case8 folvex rsync)" "×" "<=1.0" "$m"; echo
    echo "  medians: $m"
    record_usage "case 8 nothing changed" case8 folvex rsync none none
}

# Before each command 200 other files of the source (1 %) get new bytes and a new time.
case9_prepare() {
    local i changed files
    files=$(scaled 20000) changed=$(scaled 200)
    for ((i = 0; i < changed; i++)); do
        head -c 4096 /dev/urandom >"$c2/src/$(printf 'f%05d.dat' $(((changed_round * changed + i) % files)))"
    done
    changed_round=$((changed_round + 1))
}
case9_run() { changed_only_run "$1"; }
case9() {
    changed_only_setup
    echo "case 9: 20,000 files of 4 KiB, 1 % changed"
    measure case9 "$rounds" folvex rsync
    case9_prepare && case9_run folvex && same_files "$c2/src" "$c8/dst"
    local m
    m="$(medians_text case9 folvex rsync)"
    record "case 9 1 % changed" "folvex (only new and changed) / rsync -a" "$(round_ratio case9 folvex rsync)" "×" "<=1.0" "$m"; echo
    echo "  medians: $m"
    record_usage "case 9 1 % changed" case9 folvex rsync none none
}
