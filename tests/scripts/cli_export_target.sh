#!/usr/bin/env bash
# veltrane-cli export KEY FILE writes FILE only when the export succeeded: a
# key that cannot be opened or a folder that cannot be written leaves FILE as
# it was (or absent), with no temporary file beside it; a good export replaces
# FILE whole.
set -u
build=$1
source "$(dirname "$0")/prerequisites.bash"
require_program iconv
work=$(mktemp -d "$build/export-target.XXXXXX")
trap 'rm -rf "$work"' EXIT
run() { "$build/wine-run.sh" "$@"; }
win() { echo "Z:${1//\//\\}"; }
# The program runs from a copy: what it writes beside itself stays out of the build.
mkdir -p "$work/prog" && cp "$build/bin/veltrane-cli.exe" "$work/prog/"
cli() { run "$work/prog/veltrane-cli.exe" "$@" 2>/dev/null; }
key='HKEY_CURRENT_USER\Software\VeltraneExportTarget'
fail=0
run reg add "$key" /v v /d kept /f >/dev/null 2>&1

# name | key | target (relative to the work folder) | file there before | exit | target afterwards
cases=(
    "missing key over a file|$key\\Gone|out/a.reg|yes|1|unchanged"
    "missing key, no file|$key\\Gone|out/b.reg|no|1|absent"
    "missing folder|$key|nowhere/c.reg|no|1|absent"
    "good export over a file|$key|out/d.reg|yes|0|export"
)
mkdir -p "$work/out"
for c in "${cases[@]}"; do
    IFS='|' read -r name k target before want after <<<"$c"
    failed=$fail
    file=$work/$target
    [ "$before" = yes ] && printf 'precious\r\n' >"$file"
    cli export "$k" "$(win "$file")"
    rc=$?
    [ "$rc" = "$want" ] || { echo "FAIL: $name: exit $rc, expected $want"; fail=1; }
    case $after in
        unchanged) [ "$(cat "$file" 2>/dev/null)" = $'precious\r' ] || { echo "FAIL: $name: the file changed"; fail=1; } ;;
        absent) [ ! -e "$file" ] || { echo "FAIL: $name: a file was written"; fail=1; } ;;
        export)
            iconv -f utf-16 -t utf-8 "$file" | tr -d '\r' | grep -qx '"v"="kept"' ||
                { echo "FAIL: $name: not the export: $(head -c 80 "$file")"; fail=1; } ;;
    esac
    [ "$fail" = "$failed" ] && echo "ok: $name"
done
leftovers=$(ls "$work/out" | grep -v '^[ad]\.reg$')
[ -z "$leftovers" ] || { echo "FAIL: files left beside the targets: $leftovers"; fail=1; }
run reg delete "$key" /f >/dev/null 2>&1
exit $fail
