#!/usr/bin/env bash
# Fuzzes the import parser natively: libFuzzer with clang when it has it,
# otherwise the built-in random mutator with g++.  tools/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_DIR:-$root/build/fuzz}
seconds=${1:-60}
mkdir -p "$out/corpus" "$out/seeds"

python3 "$root/tests/scripts/regcorpus.py" tree "$out/seeds/tree.reg" "HKEY_CURRENT_USER\\Software\\Fuzz" 3
cp "$root"/tests/fuzz/inputs/* "$out/seeds/" 2>/dev/null || true
sources=("$root/tests/fuzz/RegParserFuzz.cpp" "$root/registry/RegParser.cpp")
if clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -I"$root" "${sources[@]}" -o "$out/reg_fuzz" 2>/dev/null; then
    cd "$out" && ./reg_fuzz -max_total_time="$seconds" -max_len=20000 -artifact_prefix="$out/" corpus seeds
else
    g++ -std=c++17 -O1 -g -fsanitize=address,undefined -DREG_FUZZ_MAIN -I"$root" "${sources[@]}" -o "$out/reg_fuzz"
    "$out/reg_fuzz" $((seconds * 2000)) "$out"/seeds/*
fi
