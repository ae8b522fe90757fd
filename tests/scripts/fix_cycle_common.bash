# Shared by the fix-cycle scripts (sourced; not a test of its own): a private
# Wine prefix and program folder, a registry whose own leftovers are out of the
# way, the stale entries to plant, and export snapshots of the affected keys.
#
#   source fix_cycle_common.bash; setup_cycle "$build" name; quiet_baseline; plant_stale

setup_cycle() {
    build=$(cd "$1" && pwd)
    work=$build/$2
    run=$build/wine-run.sh
    rm -rf "$work"
    mkdir -p "$work/app"
    cp "$build/bin/veltrane-cli.exe" "$work/app/"
    [ -f "$build/bin/Veltrane.exe" ] && cp "$build/bin/Veltrane.exe" "$build/bin/VeltraneHelp.html" "$work/app/"
    export VELTRANE_WINEPREFIX=$work/prefix
    app=$work/app
    app_win="Z:${app//\//\\}"
    # The user's data folder (%LOCALAPPDATA%\Veltrane): the settings, the
    # ignore list and the Backup folder. The prefix is made first, so that a
    # script can plant files there before the program's first start.
    VELTRANE_NO_X=1 "$run" cmd /c exit >/dev/null 2>&1
    local user
    user=$(id -un)
    data=$VELTRANE_WINEPREFIX/drive_c/users/$user/AppData/Local/Veltrane
    data_win="C:\\users\\$user\\AppData\\Local\\Veltrane"
    mkdir -p "$data"
    failures=0
}

# Nothing but the programs and the help page beside the programs: every file
# a run writes is in the user's data folder.
app_folder_untouched() {
    local extra
    extra=$(ls -A "$app" | grep -vx 'veltrane-cli.exe\|veltrane-cli-hooks.exe\|Veltrane.exe\|VeltraneHelp.html')
    [ -z "$extra" ] || fail "$1: written beside the program: $extra"
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cli() { "$run" "$app/veltrane-cli.exe" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
win_path() { echo "Z:${1//\//\\}"; }

# A fresh prefix has findings of its own: empty keys that Wine makes again in
# every process get a value (every key of an empty tree, which is reported at
# its top), and the rest is repaired once, until a scan finds nothing. The
# baseline's archives and history are then removed.
quiet_baseline() {
    local round
    for round in 1 2 3 4 5; do
        cli scan --json >"$work/baseline.json" || { fail "baseline scan"; return; }
        local total
        total=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$work/baseline.json")
        if [ "$total" = 0 ]; then
            rm -rf "$data/Backup" "$data/Veltrane.ini" "$work/baseline-keep.reg"
            return
        fi
        printf 'REGEDIT4\r\n\r\n' >"$work/baseline-keep.reg"
        python3 -c '
import json, sys
for f in json.load(open(sys.argv[1], encoding="utf-8"))["findings"]:
    if f["errorCode"] == "REGISTRY_ERROR_18":
        print(f["keyPath"])' "$work/baseline.json" | while IFS= read -r key; do
            # Wine's reg names the keys below the one asked for, and that one only when it holds values.
            { echo "$key"; "$run" reg query "$key" /s </dev/null 2>/dev/null | tr -d '\r' | grep '^HKEY_'; } |
                sort -u | while IFS= read -r inner; do
                    printf '[%s]\r\n"VeltraneTestKeep"="1"\r\n\r\n' "$inner" >>"$work/baseline-keep.reg"
                done
        done
        "$run" regedit /s "$(win_path "$work/baseline-keep.reg")" >/dev/null 2>&1
        cli fix --quiet >/dev/null
    done
    fail "the baseline never became quiet"
}

# Stale entries for every group: a help file (group 1), a file dialog history
# entry (group 2), an uninstall entry and a sound event (group 3); and a
# 32-bit program's uninstall entry and class server, in the 32-bit view.
plant_stale() {
    cat >"$work/plant.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help]
"ghost.hlp"="C:\\nowhere"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\OpenSaveMRU\vtx]
"MRUList"="a"
"a"="C:\\nowhere\\gone.vtx"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostApp]
"DisplayName"="Ghost App"
"UninstallString"="C:\\nowhere\\unins000.exe"

[HKEY_CURRENT_USER\AppEvents\Schemes\Apps\GhostApp\Ding\.Current]
@="C:\\nowhere\\ding.wav"

[HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\GhostApp32]
"DisplayName"="Ghost App (32-bit)"
"UninstallString"="C:\\nowhere\\unins32.exe"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Wow6432Node\CLSID\{0B5E1D2A-32B1-4C1E-9A6F-5E0E3D2C1B00}\InprocServer32]
@="C:\\nowhere\\ghost32.dll"
"ThreadingModel"="Both"
REG
    "$run" regedit /s "$(win_path "$work/plant.reg")" >/dev/null 2>&1 || fail "planting"
}

# Many keys with a value each: nothing to find, but a scan that lasts.
plant_bulk() {
    python3 - "$work/bulk.reg" "${1:-20000}" <<'PY'
import sys
lines = ["REGEDIT4", ""]
for i in range(int(sys.argv[2])):
    lines += ["[HKEY_CURRENT_USER\\Software\\VeltraneBulk\\k%05d]" % i, '"v"="%d"' % i, ""]
open(sys.argv[1], "w").write("\r\n".join(lines))
PY
    "$run" regedit /s "$(win_path "$work/bulk.reg")" >/dev/null 2>&1 || fail "planting the bulk tree"
}

# The planted findings as "list|keyPath|valueName" lines, from a scan --json file.
planted_in() {
    python3 - "$1" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
for f in doc["findings"]:
    if "nowhere" in f["valueData"]:
        print("%s|%s|%s" % (f["list"], f["keyPath"], f["valueName"]))
PY
}

expected_planted=$(printf '%s\n' \
    'helpFileResults|HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help|ghost.hlp' \
    'historyResults|HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\OpenSaveMRU\vtx|a' \
    'uninstallResults|HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostApp|UninstallString' \
    'soundResults|HKEY_CURRENT_USER\AppEvents\Schemes\Apps\GhostApp\Ding\.Current|' \
    'uninstallResults|HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\GhostApp32|UninstallString' \
    'comResults|HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{0B5E1D2A-32B1-4C1E-9A6F-5E0E3D2C1B00}\InprocServer32|' | sort)

# Exports every distinct key of a scan --json file into the folder, one file
# per key, named by its position.
snapshot_keys() {
    local json=$1 folder=$2
    mkdir -p "$folder"
    python3 -c '
import json, sys
seen = []
for f in json.load(open(sys.argv[1], encoding="utf-8"))["findings"]:
    if f["keyPath"] not in seen:
        seen.append(f["keyPath"])
print("\n".join(seen))' "$json" >"$folder.keys"
    local n=0 key
    while IFS= read -r key; do
        [ -n "$key" ] || continue
        n=$((n + 1))
        # A second try when Wine fails to start the program under load; a key
        # that is really gone fails both, and the snapshot says why.
        cli export "$key" "$(win_path "$folder/$n.reg")" >/dev/null ||
            "$run" "$app/veltrane-cli.exe" export "$key" "$(win_path "$folder/$n.reg")" >"$folder/$n.why" 2>&1 ||
            echo "(export of $key failed: $(tr -d '\r' <"$folder/$n.why"))" >"$folder/$n.reg"
    done <"$folder.keys"
}

same_snapshots() {
    local a=$1 b=$2 f ok=0
    for f in "$a"/*.reg; do
        cmp -s "$f" "$b/$(basename "$f")" || { echo "differs: $(sed -n "$(basename "$f" .reg)p" "$a.keys")"; ok=1; }
    done
    return $ok
}

archives() { ls "$data/Backup" 2>/dev/null | grep -ci '\.zip$'; }

# Findings that lie one inside another, as real registries hold them: a type
# library's locale key with its empty win32 key, a verb chain (shell, open,
# command) naming a missing program, a stale open-with value that breaks its
# OpenWithProgids and its FileExts entry (the only one, so that FileExts is
# left empty), and an empty tree three levels deep.
nested_typelib='HKEY_CLASSES_ROOT\TypeLib\{5EB1A3C2-7D0E-4F1A-9C3B-2A6D8E4F1B07}\1.0\0'
nested_verbs='HKEY_CLASSES_ROOT\vtnestfile\shell'
nested_fileexts='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts'
nested_entry="$nested_fileexts\\.vtnest"
plant_nested() {
    "$run" reg delete "$nested_fileexts" /f >/dev/null 2>&1
    cat >"$work/nested.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{5EB1A3C2-7D0E-4F1A-9C3B-2A6D8E4F1B07}\1.0]
@="Veltrane nested test library"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\TypeLib\{5EB1A3C2-7D0E-4F1A-9C3B-2A6D8E4F1B07}\1.0\0\win32]

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\vtnestfile]
@="Veltrane nested test file"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\vtnestfile\shell\open\command]
@="C:\\nowhere\\vtnest.exe \"%1\""

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.vtnest\OpenWithProgids]
"vtnest.stale"=hex(0):

[HKEY_CURRENT_USER\Software\VtNestEmpty\A\B\C]

[HKEY_CURRENT_USER\Software\VtNestEmpty\A\D]
REG
    "$run" regedit /s "$(win_path "$work/nested.reg")" >/dev/null 2>&1 || fail "planting the nested findings"
}

# The planted nested findings of a scan --json file, one "kind|keyPath|valueName" line each.
nested_in() {
    python3 - "$1" <<'PY'
import json, sys
for f in json.load(open(sys.argv[1], encoding="utf-8"))["findings"]:
    if any(mark in f["keyPath"].lower() for mark in ("5eb1a3c2-7d0e", "vtnest")):
        print("%s|%s|%s" % (f["kind"], f["keyPath"], f["valueName"]))
PY
}
