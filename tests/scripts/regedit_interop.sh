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

# Values continued over blank, whitespace-only and comment lines, and ending
# right after a "\": each file read by regedit and by Veltrane gives the same
# values, but for one deliberate difference: a line of only "\" inside a
# continuation makes regedit drop the value, while Veltrane keeps it and
# reports the line as skipped.
cont="$key\\Continuation"
python3 "$here/regcorpus.py" continuation "$work" "$cont"
python3 "$here/regcorpus.py" delete "$work/cdelete.reg" "$cont"
parts="agree4 agree5 eof4 eof5 differ4 differ5"
cli import "$(win "$work/cdelete.reg")"
for part in $parts; do run regedit /s "$(win "$work/$part.reg")"; done
cli export "$cont" "$(win "$work/cr.reg")"
cli import "$(win "$work/cdelete.reg")"
for part in $parts; do
    cli import "$(win "$work/$part.reg")" 2>"$work/$part.err"
    echo "$? $(tr -d '\r' <"$work/$part.err" | grep skipped)" >"$work/$part.rc"
done
cli export "$cont" "$(win "$work/cv.reg")"
cli import "$(win "$work/cdelete.reg")"
for part in agree4 agree5 eof4 eof5; do
    if [ "$(cat "$work/$part.rc")" = "0 " ]; then echo "ok: veltrane-cli import $part.reg: exit 0"; else
        echo "FAIL: import $part.reg: $(cat "$work/$part.rc")"; fail=1; fi
done
for part in differ4 differ5; do
    want="3 skipped 5 malformed lines (the first is line 5)"
    if [ "$(cat "$work/$part.rc")" = "$want" ]; then echo "ok: veltrane-cli import $part.reg: exit $want"; else
        echo "FAIL: import $part.reg: $(cat "$work/$part.rc"), expected $want"; fail=1; fi
done
python3 - "$work/cr.reg" "$work/cv.reg" <<'PY' || fail=1
import sys

def values(path):
    keys, key = {}, None
    for line in open(path, encoding="utf-16").read().replace("\\\n  ", "").splitlines():
        if line.startswith("["):
            key = line[1:-1].split("\\Continuation\\", 1)[-1]
            keys[key] = {}
        elif line and key is not None:
            name, _, data = line.partition("=")
            keys[key][name] = data
    return keys

regedit, veltrane = values(sys.argv[1]), values(sys.argv[2])
joined = "hex(7):41,00,00,00,42,00,00,00,00,00"  # "A", "B" and the list's end
expected = {"blank lines": "hex(7):" + ",".join("%02x,00" % ord(c) for c in "Line concatenation") + ",00,00,00,00",
            "all kinds twice": joined + ",00,00", "binary": "hex:01,02,03",
            "end of file after backslash": "hex(0):56,61,6c,75,65",
            "end of file after blank lines": "hex(0):56,61,6c,75,65"}
ok = True
for form in "45":
    for key in ["blank lines", "spaces", "tabs and spaces", "comment", "indented comment", "comment ending in backslash",
                "comment after backslash", "all kinds twice", "end of file after backslash", "end of file after blank lines",
                "a line of only backslash", "a line of only backslash indented", "hash is no comment", "binary"]:
        name = form + "\\" + key
        r, v = regedit.get(name), veltrane.get(name)
        if key.startswith("a line of only"):
            good = r == {} and v == {'"V"': joined}
            what = "regedit drops it, Veltrane keeps it"
        elif key == "hash is no comment":
            good = r == v == {}
            what = "both drop it"
        else:
            want = expected.get(key, joined)
            good = r == v == {'"V"': want}
            what = "both read " + want
        print("%s: continuation, %s: %s" % ("ok" if good else "FAIL", name, what))
        if not good:
            print("    regedit: %s\n    Veltrane: %s" % (r, v))
            ok = False
sys.exit(0 if ok else 1)
PY
exit $fail
