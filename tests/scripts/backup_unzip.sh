#!/usr/bin/env bash
# A backup archive lists and extracts with a standard ZIP tool, and its export
# member is exactly the export of the backed-up keys.
set -u
build=$1
source "$(dirname "$0")/prerequisites.bash"
require_program unzip
require_program python3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$build/backup.XXXXXX")
trap 'rm -rf "$work"' EXIT
run() { "$build/wine-run.sh" "$@"; }
win() { echo "Z:${1//\//\\}"; }
# The program runs from a copy: what it writes beside itself stays out of the build.
mkdir -p "$work/prog" && cp "$build/bin/veltrane-cli.exe" "$work/prog/"
cli() { run "$work/prog/veltrane-cli.exe" "$@"; }
key='HKEY_CURRENT_USER\Software\VeltraneBackupTest'
python3 "$here/regcorpus.py" corpus "$work/corpus.reg" "$key"
python3 "$here/regcorpus.py" delete "$work/delete.reg" "$key"
cli import "$(win "$work/corpus.reg")"
mkdir -p "$work/app"
archive=$(cli backup "$(win "$work/app")" "$key\\Main" "hkey_current_user\\software\\veltranebackuptest\\main" \
    "$key\\Odd" "$key\\Gone" | tr -d '\r')
status=$?
cli export "$key\\Main" "$(win "$work/main.reg")"
cli import "$(win "$work/delete.reg")"
fail=0
[ $status -eq 0 ] || { echo "FAIL: backup reported incomplete"; fail=1; }
zip=$(ls "$work/app/Backup/"*.zip 2>/dev/null)
[ -n "$zip" ] && [ "$(ls "$work/app/Backup" | wc -l)" -eq 1 ] || { echo "FAIL: Backup folder: $(ls "$work/app/Backup")"; exit 1; }
echo "archive: $archive"
unzip -l "$zip" || fail=1
member=$(basename "$zip" .zip).reg
unzip -l "$zip" | grep -q " $member\$" || { echo "FAIL: no member $member"; fail=1; }
mkdir -p "$work/out" && (cd "$work/out" && unzip -q "$zip") || fail=1
# The member holds Main (once, though named twice) and then Odd.
python3 - "$work/out/$member" "$work/main.reg" <<'PY' || fail=1
import sys
backup = open(sys.argv[1], "rb").read()
main = open(sys.argv[2], "rb").read()
assert backup.startswith(main), "the export member does not start with the Main tree's export"
rest = backup[len(main):].decode("utf-16-le")
assert rest.startswith("[HKEY_CURRENT_USER\\Software\\VeltraneBackupTest\\Odd]\r\n"), rest[:80]
assert rest.count("[") == 1, "keys after Odd"
print("ok: export member matches")
PY
exit $fail
