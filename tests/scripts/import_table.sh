#!/usr/bin/env bash
# Neither program can be made to load a library planted beside it: their
# import tables name only libraries that Windows never looks for in the
# program's folder, the two libraries that are not such are imported on first
# use (after the program limited the search to System32), and under Wine with
# native libraries preferred, copies of bcrypt, crypt32, msimg32 and secur32
# put beside the programs are not loaded by the window program's start (its
# /unregister) or by the console's backup (which seals with bcrypt and crypt32).
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prerequisites.bash"
require_program x86_64-w64-mingw32-objdump "x86_64-w64-mingw32-objdump (binutils-mingw-w64)"
require_file "$build/bin/Veltrane.exe" "$build/bin/veltrane-cli.exe" "$build/bin/planted.dll"
work=$(mktemp -d "$build/import-table.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Ordinary imports allowed: the KnownDLLs (the values of
# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs on Windows 7
# to 11), which the loader maps from the system's own copies whatever folder
# the program is in. comctl32.dll, which is not one, is allowed for the window
# program alone: its manifest binds it to the Common Controls 6 assembly in
# WinSxS (tests/engine/ManifestTest.cpp checks the dependency), which the
# loader takes from there and never searches for. API sets (api-ms-win-*,
# ext-ms-*) are resolved by the loader's schema and never searched for.
known="advapi32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll"
# Imported on first use by the delay-load helper, whose LoadLibrary then looks
# only in System32 (SetDefaultDllDirectories at the start, base/DllSearch.h).
delayed="bcrypt.dll crypt32.dll"

# imports EXE: the ordinary imports' libraries, lower case. (GNU ld writes the
# delay-loaded ones' tables without the PE's delay-import directory, so
# objdump does not list them; they are named in the binary as data.)
imports() {
    x86_64-w64-mingw32-objdump -p "$1" | awk '/^\tDLL Name: / { print tolower($3) }'
}
for program in Veltrane.exe veltrane-cli.exe; do
    listed=$(imports "$build/bin/$program")
    [ -n "$listed" ] || { fail "$program: no imports read"; continue; }
    allowed=" $known "
    [ "$program" = Veltrane.exe ] && allowed="$allowed comctl32.dll "
    while read -r dll; do
        case "$dll" in api-ms-win-* | ext-ms-*) continue ;; esac
        case "$allowed" in *" $dll "*) ;; *) fail "$program imports $dll, which is no KnownDLL" ;; esac
    done <<<"$listed"
    for dll in $delayed; do
        grep -aqi "$dll" "$build/bin/$program" || fail "$program does not name the delay-loaded $dll"
    done
done

# Planted copies, preferred over Wine's own libraries (as Windows prefers a
# library in the program's folder to one it does not know).
export VELTRANE_WINEPREFIX=$work/prefix
run=$build/wine-run.sh
mkdir -p "$work/app"
cp "$build/bin/Veltrane.exe" "$build/bin/veltrane-cli.exe" "$work/app/"
planted=(bcrypt crypt32 msimg32 secur32)
for name in "${planted[@]}"; do cp "$build/bin/planted.dll" "$work/app/$name.dll"; done
export VELTRANE_PLANT_MARKER="Z:${work//\//\\}\\loaded.txt"
for name in "${planted[@]}"; do
    VELTRANE_NO_X=1 "$run" reg add 'HKCU\Software\Wine\DllOverrides' /v "$name" /d native,builtin /f >/dev/null 2>&1 ||
        fail "could not prefer the native $name"
done
# The fixture itself: a planted library that is loaded says so.
VELTRANE_NO_X=1 "$run" rundll32 "Z:${work//\//\\}\\app\\msimg32.dll,Nothing" >/dev/null 2>&1
grep -qi 'msimg32.dll' "$work/loaded.txt" 2>/dev/null || fail "the planted library does not say when it is loaded"
rm -f "$work/loaded.txt"

key='HKEY_CURRENT_USER\Software\VeltraneImportTable'
VELTRANE_NO_X=1 "$run" reg add "$key\\Sub" /v x /d 1 /f >/dev/null 2>&1 || fail "could not make the key to back up"
mkdir -p "$work/saves"
VELTRANE_NO_X=1 "$run" "$work/app/veltrane-cli.exe" backup "Z:${work//\//\\}\\saves" "$key" >/dev/null 2>&1 ||
    fail "the console's backup did not work"
ls "$work/saves/Backup/"*.zip >/dev/null 2>&1 || fail "the console's backup wrote no archive"
VELTRANE_NO_X=1 "$run" "$work/app/Veltrane.exe" /unregister >/dev/null 2>&1 || fail "Veltrane.exe /unregister failed"
if [ -s "$work/loaded.txt" ]; then
    fail "planted libraries were loaded: $(tr -d '\r' <"$work/loaded.txt" | tr '\n' ' ')"
fi

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
