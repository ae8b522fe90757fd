# Sourced by the benchmarks: each corpus size's Wine prefix, made once by
# tools/make-corpus.py and shared by every benchmark. Needs root, build, work.
# make_corpus_prefix SIZE: makes $work/size-SIZE unless it is there already.
make_corpus_prefix() {
    local dir=$work/size-$1
    [ -f "$dir/imported" ] && return 0
    rm -rf "$dir"
    python3 "$root/tools/make-corpus.py" --build "$build" --prefix "$dir/prefix" --out "$dir" --size "$1" --baseline
    touch "$dir/imported"
}
