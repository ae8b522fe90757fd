#!/usr/bin/env bash
# The repair's two parts from the console, as a user without administrator
# rights (the test build's hook: Wine runs everything elevated and has no
# prompt, so "runas" just starts the helper). The user's own sound event is
# backed up and repaired in the console's process; the machine's help file
# entry is left and the command is named, or, with --elevate, repaired by the
# helper into %ProgramData%\Veltrane\Backup; a refused prompt leaves it whole.
# The machine's archive is listed and restored only through the helper.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prerequisites.bash"
build=$(cd "$1" && pwd)
bin=$build/bin
require_file "$bin/veltrane-cli-hooks.exe"
run=$build/wine-run.sh
work=$build/cli-machine-part
rm -rf "$work" && mkdir -p "$work/app"
cp "$bin/veltrane-cli-hooks.exe" "$work/app/"
cli=$work/app/veltrane-cli-hooks.exe
export VELTRANE_WINEPREFIX=$work/prefix
machine_backups=$VELTRANE_WINEPREFIX/drive_c/ProgramData/Veltrane/Backup
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
help='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Html Help'
sound='HKEY_CURRENT_USER\AppEvents\Schemes\Apps\GhostApp\Ding\.Current'
only=helpFileResults,soundResults

plant() {
    "$run" reg add "$help" /v ghost.chm /d 'C:\nowhere' /f >/dev/null 2>&1 || fail "planting the help file"
    "$run" reg add "$sound" /ve /d 'C:\nowhere\ding.wav' /f >/dev/null 2>&1 || fail "planting the sound"
}
has_help() { "$run" reg query "$help" /v ghost.chm >/dev/null 2>&1; }
has_sound() { "$run" reg query "$sound" /ve 2>/dev/null | grep -q "ding.wav"; }
user() { VELTRANE_TEST_NOT_ELEVATED=1 "$run" "$cli" "$@"; }
user_archives() { user backups 2>/dev/null | tr -d '\r' | grep -c . ; }
text() { tr -d '\r' <"$1"; }

# Without --elevate: the user's part only, and the commands for the rest.
plant
user fix --quiet --only $only >"$work/left.txt" 2>&1
rc=$?
[ "$rc" = 3 ] || fail "fix without rights: exit $rc"
has_sound && fail "the user's sound event was not repaired"
has_help || fail "the machine's entry was repaired without rights"
grep -qF "1 machine-wide entry was not repaired: administrator rights are needed." "$work/left.txt" ||
    fail "no word of the machine's part: $(text "$work/left.txt")"
grep -qxF "  veltrane-cli fix --only $only" <(text "$work/left.txt") || fail "no command to run as administrator"
grep -qxF "  veltrane-cli fix --elevate --only $only" <(text "$work/left.txt") || fail "no --elevate command"
[ "$(user_archives)" = 1 ] || fail "the user's part made no archive of its own"
[ -e "$machine_backups" ] && fail "the user's part wrote the machine's folder"

# The prompt refused: the user's part is repaired, the machine's whole.
plant
VELTRANE_TEST_REFUSE_PROMPT=1 user fix --quiet --elevate --only $only >"$work/refused.txt" 2>&1
rc=$?
[ "$rc" = 3 ] || fail "refused prompt: exit $rc"
has_sound && fail "refused prompt: the user's part was not repaired"
has_help || fail "refused prompt: the machine's entry went"
grep -qF "not repaired: administrator rights were not given (the prompt was refused)" "$work/refused.txt" ||
    fail "refused prompt: $(text "$work/refused.txt")"

# With the prompt: both parts, each backed up in its own folder.
plant
user fix --quiet --elevate --only $only >"$work/both.txt" 2>&1
rc=$?
[ "$rc" = 0 ] || fail "fix --elevate: exit $rc: $(text "$work/both.txt")"
has_sound && fail "fix --elevate: the user's part was not repaired"
has_help && fail "fix --elevate: the machine's entry was not repaired"
grep -qF "With administrator rights, of 1 machine-wide entry: repaired 1, skipped 0." "$work/both.txt" ||
    fail "fix --elevate: $(text "$work/both.txt")"
[ "$(user_archives)" = 3 ] || fail "the user's archives: $(user_archives)"
archives=("$machine_backups"/Backup*.zip)
[ "${#archives[@]}" = 1 ] && [ -f "${archives[0]}" ] || fail "the machine's archives: ${archives[*]}"
name=$(basename "${archives[0]}" .zip)
unzip -p "${archives[0]}" Seal.txt 2>/dev/null | tr -d '\r' | grep -qx "Scope=machine" || fail "the machine's archive is not sealed for the machine"
unzip -p "${archives[0]}" Manifest.txt 2>/dev/null | grep -q AppEvents && fail "the user's key is in the machine's archive"

# Listing and restoring the machine's archive goes through the helper.
user backups >"$work/list.txt" 2>"$work/list.err"
grep -qF "$name" "$work/list.txt" && fail "the machine's archive was listed without rights"
grep -qF "veltrane-cli backups --elevate" "$work/list.err" || fail "backups: $(text "$work/list.err")"
user backups --elevate >"$work/list.txt" 2>&1
grep -qF "$name" "$work/list.txt" || fail "backups --elevate: $(text "$work/list.txt")"
user restore --machine "$name" >"$work/restore.txt" 2>&1 && fail "restore --machine without rights ran"
grep -qxF "  veltrane-cli restore --machine --elevate $name" <(text "$work/restore.txt") ||
    fail "restore: $(text "$work/restore.txt")"
has_help && fail "restore without rights wrote"
user restore --machine --elevate "$name" >"$work/restore.txt" 2>&1 || fail "restore --elevate: $(text "$work/restore.txt")"
has_help || fail "the machine's entry did not come back"

[ "$failures" = 0 ] && rm -rf "$work"
exit $((failures > 0))
