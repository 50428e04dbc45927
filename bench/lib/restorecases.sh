# Case 20: folvex-sync --restore of a whole set into a folder, against cp -a + sync -f of
# the same files. Sourced by bench/run, not run.

# The set's destination holds 100,000 files of 0 to 700 bytes in 10 × 10 folders (made as
# a copy would have left them); both commands put them into an empty folder.
case20_prepare() { empty_folder "$c20/to"; }
case20_run() {
    case $1 in
    restore) folvex_sync "$c20/cfg" "$sync_bin" --restore --set 1 --to "$c20/to" --quiet ;;
    cpasync) usage cp -a "$c20/dst/." "$c20/to/" && usage sync -f "$c20/to" ;;
    esac
}
case20() {
    c20=$work/c20
    echo "case 20: restore of 100,000 files to a folder"
    room_for "$work" "$(scaled 250000)" "$(scaled 1000)" || return 0
    echo "making 100,000 files of 0 to 700 bytes in 10 × 10 folders"
    make_tree "$c20/dst" 10 10 "$(scaled 1000)" 700
    mkdir -p "$c20/src"
    write_tree_config "$c20/cfg" "$c20/src/" "$c20/dst/" True 0
    measure case20 "$rounds" restore cpasync
    case20_prepare && case20_run restore && same_files "$c20/dst" "$c20/to"
    local m
    m="$(medians_text case20 restore cpasync)"
    record "case 20 restore" "folvex-sync --restore / (cp -a + sync)" "$(round_ratio case20 restore cpasync)" "×" \
        "<=1.2" "$m"; echo
    echo "  medians: $m"
    record_usage "case 20 restore" case20 restore cpasync none none
    rm -rf "$c20"
}
