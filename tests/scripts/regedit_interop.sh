#!/usr/bin/env bash
# Veltrane's export files and the registry editor's (wine regedit) read each
# other: same keys, values, types and data both ways, and the same text.
set -u
build=$1
source "$(dirname "$0")/prerequisites.bash"
require_program python3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$build/interop.XXXXXX")
trap 'rm -rf "$work"' EXIT
run() { "$build/wine-run.sh" "$@"; }
win() { echo "Z:${1//\//\\}"; }
# The program runs from a copy: what it writes beside itself stays out of the build.
mkdir -p "$work/prog" && cp "$build/bin/veltrane-cli.exe" "$work/prog/"
cli() { run "$work/prog/veltrane-cli.exe" "$@"; }
key='HKEY_CURRENT_USER\Software\VeltraneInterop'
fail=0
text() { iconv -f utf-16 -t utf-8 "$1"; }
check() {
    if cmp -s "$2" "$3"; then echo "ok: $1"; else echo "FAIL: $1"; diff <(text "$2") <(text "$3") | head -40; fail=1; fi
}
# The main tree's blocks: everything before the odd values.
main_part() { text "$1" | sed '/^\[HKEY_CURRENT_USER\\Software\\VeltraneInterop\\Odd\]/,$d'; }
check_main() {
    if [ "$(main_part "$2" | wc -l)" -gt 400 ] && [ "$(main_part "$2" | md5sum)" = "$(main_part "$3" | md5sum)" ]; then
        echo "ok: $1"
    else
        echo "FAIL: $1"; diff <(main_part "$2") <(main_part "$3") | head -40; fail=1
    fi
}

python3 "$here/regcorpus.py" corpus "$work/corpus.reg" "$key"
python3 "$here/regcorpus.py" delete "$work/delete.reg" "$key"
cli import "$(win "$work/delete.reg")"

# The same tree, exported by both.
cli import "$(win "$work/corpus.reg")"
cli export "$key" "$(win "$work/v1.reg")" || { echo "FAIL: export"; fail=1; }
run regedit /e "$(win "$work/r1.reg")" "$key"
check_main "both exports of the main tree are byte for byte the same" "$work/v1.reg" "$work/r1.reg"
echo "--- where the two exports differ (Veltrane <, regedit >):"
diff <(text "$work/v1.reg") <(text "$work/r1.reg")
echo "---"

# What Veltrane writes, regedit reads into the same values.
cli import "$(win "$work/delete.reg")"
run regedit /s "$(win "$work/v1.reg")"
cli export "$key" "$(win "$work/v2.reg")"
# Wine's regedit adds a NUL to byte-form strings without one, and pads an odd
# size: its own faults, listed and otherwise held to the same bytes.
known='^"(nonul|oddsize)"='
if diff <(text "$work/v1.reg" | grep -Ev "$known") <(text "$work/v2.reg" | grep -Ev "$known") >/dev/null; then
    echo "ok: regedit imports Veltrane's export unchanged, but for its known faults:"
    diff <(text "$work/v1.reg") <(text "$work/v2.reg")
else
    echo "FAIL: regedit imports Veltrane's export differently"; diff <(text "$work/v1.reg") <(text "$work/v2.reg") | head -40
    fail=1
fi

# What regedit writes, Veltrane reads into the same values (regedit's own
# export has already lost the odd values' data).
cli import "$(win "$work/delete.reg")"
cli import "$(win "$work/r1.reg")"
cli export "$key" "$(win "$work/v3.reg")"
check_main "Veltrane imports regedit's export of the main tree unchanged" "$work/v1.reg" "$work/v3.reg"
echo "--- odd values after regedit's export and Veltrane's import (original <, after >):"
diff <(text "$work/v1.reg") <(text "$work/v3.reg")
echo "---"

# Veltrane's own round trip, odd values included.
cli import "$(win "$work/delete.reg")"
cli import "$(win "$work/v1.reg")"
cli export "$key" "$(win "$work/v4.reg")"
check "Veltrane reads its own export back unchanged" "$work/v1.reg" "$work/v4.reg"

cli import "$(win "$work/delete.reg")"
exit $fail
