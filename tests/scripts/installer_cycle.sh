#!/usr/bin/env bash
# The installer as an administrator meets it, in a fresh prefix: the built
# MSI's tables, a silent install (files byte for byte, Start Menu shortcut,
# Add/Remove Programs entry), the first start's tasks, a newer build over it
# (one entry, tasks kept), an older one refused, and a silent removal that
# takes the program, shortcut, entry and tasks and leaves the user's data.
# Scans before, during and after find nothing about Veltrane. The portable zip
# holds the programs, README and licence. Prints what an install and a
# removal change in the registry and on disk.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
source "$here/gui_common.bash"
setup_cycle "$1" installer-cycle
source "$here/prerequisites.bash"
require_program wixl
require_program msiinfo "msiinfo (msitools)"
require_program unzip
require_program python3
require_program wineserver
src=$(cd "$here/../.." && pwd)
version=$(sed -n 's/^#define VELTRANE_VERSION_STRING "\(.*\)"$/\1/p' "$build/generated/Version.h")
[ -n "$version" ] || missing_prerequisite "$build/generated/Version.h"
upgrade_code=$(sed -n 's/^set(VELTRANE_UPGRADE_CODE \(.*\))$/\1/p' "$src/CMakeLists.txt")
msi=$build/Veltrane-$version-x64.msi
zip=$build/Veltrane-$version-x64.zip
require_file "$msi" "$zip" "$build/bin/Veltrane.exe" "$build/bin/veltrane-cli.exe" "$build/bin/gui_driver.exe"
gui_setup installer-
prefix=$VELTRANE_WINEPREFIX
installed=$prefix/drive_c/Program\ Files/Veltrane
# Wine puts a per-machine package's Start Menu entry in the user's Start
# Menu; Windows in the common one.
shortcuts=("$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrane.lnk"
           "$prefix/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Veltrane.lnk")
shortcut_found() { local s; for s in "${shortcuts[@]}"; do [ -f "$s" ] && { echo "$s"; return 0; }; done; return 1; }
tasks=$prefix/drive_c/windows/system32/tasks
runkey='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Task files and 1.0 tasks live in the running Wine server's prefix: keep
# one server up for the whole test, and end it at the end.
"$run" cmd /c exit 0 >/dev/null 2>&1
WINEPREFIX=$prefix wineserver -p
finish() {
    stop_app
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
}
trap finish EXIT

# --- The built tables (tab-separated, CR-terminated rows; three header rows).
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; }
row() { table "$1" "$2" | awk -F'\t' -v k="$3" '$1 == k'; }
[ "$(row "$msi" Property ProductVersion | cut -f2)" = "$version" ] || fail "MSI ProductVersion is not $version"
[ "$(row "$msi" Property ProductName | cut -f2)" = Veltrane ] || fail "MSI ProductName"
[ "$(row "$msi" Property Manufacturer | cut -f2)" = "the Veltrane authors" ] || fail "MSI Manufacturer"
[ "$(row "$msi" Property ALLUSERS | cut -f2)" = 1 ] || fail "not a per-machine package"
[ "$(row "$msi" Property UpgradeCode | cut -f2)" = "{$upgrade_code}" ] || fail "MSI UpgradeCode is not the project's"
[ "$(row "$msi" Property ARPPRODUCTICON | cut -f2)" != "" ] || fail "no Add/Remove Programs icon"
# Exe from an installed file (18), deferred (1024), not impersonated (2048),
# exit code ignored (64): 3154.
[ "$(row "$msi" CustomAction UnregisterTasks | cut -f2-4)" = "$(printf '3154\tVeltraneExe\t/unregister')" ] ||
    fail "custom action: $(row "$msi" CustomAction UnregisterTasks)"
table "$msi" InstallExecuteSequence >"$work/sequence.txt"
python3 - "$work/sequence.txt" <<'PY' || fail "the removal's /unregister is sequenced wrongly"
import sys
rows = {}
for line in open(sys.argv[1]):
    action, condition, seq = line.rstrip("\n").split("\t")
    rows[action] = (condition, int(seq))
cond, seq = rows["UnregisterTasks"]
assert cond == 'REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE', cond
# Deferred actions run only between these two; the files must still be there.
assert rows["InstallInitialize"][1] < seq < rows["RemoveFiles"][1] < rows["InstallFinalize"][1], rows
print("UnregisterTasks at %d: after InstallInitialize %d, before RemoveFiles %d" %
      (seq, rows["InstallInitialize"][1], rows["RemoveFiles"][1]))
PY
[ "$(row "$msi" LaunchCondition 'NOT WIX_DOWNGRADE_DETECTED' | cut -f2)" = \
  "A newer version of Veltrane is already installed." ] || fail "no downgrade condition"
table "$msi" Upgrade | cut -f2,3,7 >"$work/upgrade.txt"
grep -qxF "$(printf '\t%s\tWIX_UPGRADE_DETECTED' "$version")" "$work/upgrade.txt" || fail "no upgrade of older versions"
grep -qxF "$(printf '%s\t\tWIX_DOWNGRADE_DETECTED' "$version")" "$work/upgrade.txt" || fail "no downgrade detection"
[ "$(table "$msi" File | cut -f3 | LC_ALL=C sort | tr '\n' ' ')" = "LICENSE.txt README.md Veltrane.exe VeltraneHelp.html veltrane-cli.exe " ] ||
    fail "MSI files: $(table "$msi" File | cut -f3 | tr '\n' ' ')"
[ "$(row "$msi" Shortcut StartMenuShortcut | cut -f2,3,5)" = "$(printf 'ProgramMenuFolder\tVeltrane\t[INSTALLDIR]Veltrane.exe')" ] ||
    fail "shortcut row: $(row "$msi" Shortcut StartMenuShortcut)"

# --- The portable zip: the two programs, the help page, README and licence, as built.
[ "$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')" = "LICENSE.txt README.md Veltrane.exe VeltraneHelp.html veltrane-cli.exe " ] ||
    fail "zip holds: $(unzip -Z1 "$zip" | tr '\n' ' ')"
for f in Veltrane.exe veltrane-cli.exe; do
    unzip -p "$zip" "$f" | cmp -s - "$build/bin/$f" || fail "zip's $f differs from the build's"
done
unzip -p "$zip" LICENSE.txt | cmp -s - "$src/LICENSE" || fail "zip's licence differs"
unzip -p "$zip" README.md | cmp -s - "$src/README.md" || fail "zip's README differs"
unzip -p "$zip" VeltraneHelp.html | cmp -s - "$src/res/help/VeltraneHelp.html" || fail "zip's help page differs"

# --- What the registry and the disk hold, to compare before and after.
snapshot() {
    "$run" regedit /e "$(win_path "$work/$1.reg")" >/dev/null 2>&1
    (cd "$prefix/drive_c" && find . -path ./windows/Installer -prune -o -print | sort) >"$work/$1.files"
}
# scan_json NAME [FOLDER]: the console scan of the program in FOLDER (the test's copy by default).
scan_json() {
    "$run" "${2:-$work/app}/veltrane-cli.exe" scan --json 2>/dev/null | tr -d '\r' >"$work/$1.json" || fail "scan $1"
}
# about_veltrane BEFORE AFTER MSI...: the findings of scan AFTER that the
# scan BEFORE did not have and that name Veltrane or one of the packages'
# codes (as written, or packed as the installer's keys spell them). Other new
# findings (Wine's own keys made by the window's start) are listed to stderr.
about_veltrane() {
    local before=$1 after=$2 m
    shift 2
    for m in "$@"; do
        for t in Property Component; do table "$m" "$t"; done
    done | grep -oE '\{[0-9A-F-]{36}\}' | sort -u >"$work/codes.txt"
    python3 - "$work/$before.json" "$work/$after.json" "$work/codes.txt" <<'PY'
import json, sys
def load(p):
    return json.load(open(p, encoding="utf-8"))["findings"]
def packed(code):
    g = code.strip("{}").replace("-", "")
    return g[7::-1] + g[11:7:-1] + g[15:11:-1] + "".join(g[i + 1] + g[i] for i in range(16, 32, 2))
names = ["veltrane"]
for code in open(sys.argv[3]).read().split():
    names += [code.lower().strip("{}"), packed(code).lower()]
key = lambda f: (f["keyPath"], f["valueName"], f["errorCode"])
before = {key(f) for f in load(sys.argv[1])}
for f in load(sys.argv[2]):
    if key(f) in before:
        continue
    line = " | ".join(str(f[k]) for k in ("keyPath", "valueName", "valueData", "reason"))
    print(line, file=sys.stdout if any(n in line.lower() for n in names) else sys.stderr)
PY
}
scan_json before
snapshot before
msiexec_run() { "$run" msiexec "$@" >/dev/null 2>&1; echo $(($? % 256)); }

# --- Silent install.
rc=$(msiexec_run /i "$(win_path "$msi")" /qn)
[ "$rc" = 0 ] || fail "install exit code $rc"
for f in Veltrane.exe veltrane-cli.exe; do
    cmp -s "$installed/$f" "$build/bin/$f" || fail "installed $f differs from the build's"
done
cmp -s "$installed/LICENSE.txt" "$src/LICENSE" || fail "installed licence differs"
# The installed console program names the same version as the resources and the package.
said=$("$run" "$installed/veltrane-cli.exe" --version 2>/dev/null | tr -d '\r')
[ "$said" = "veltrane-cli $version" ] || fail "installed veltrane-cli --version says '$said'"
cmp -s "$installed/README.md" "$src/README.md" || fail "installed README differs"
cmp -s "$installed/VeltraneHelp.html" "$src/res/help/VeltraneHelp.html" || fail "installed help page differs"
shortcut=$(shortcut_found) || fail "no Start Menu shortcut"
grep -aq 'Veltrane.exe' "$shortcut" 2>/dev/null || fail "the shortcut does not name Veltrane.exe"
snapshot installed

# The Add/Remove Programs entries named Veltrane, "version publisher icon"
# each, icon when the entry's DisplayIcon (Windows) or the product's
# ProductIcon (all that Wine's msi writes) names a file that exists.
entries() {
    rm -f "$work/uninstall.reg" "$work/products.reg"
    "$run" reg export "$uninstall" "$(win_path "$work/uninstall.reg")" /y >/dev/null 2>&1
    "$run" reg export 'HKLM\Software\Classes\Installer\Products' "$(win_path "$work/products.reg")" /y >/dev/null 2>&1
    python3 - "$work/uninstall.reg" "$work/products.reg" "$prefix" <<'PY'
import os, re, sys
def sections(path):
    if not os.path.exists(path):
        return []
    text = open(path, encoding="utf-16").read()
    return [dict(re.findall(r'^"([^"]+)"="((?:[^"\\]|\\.)*)"', s, re.M)) for s in re.split(r"\r?\n(?=\[)", text)]
def exists(windows_path):
    path = windows_path.replace("\\\\", "\\").split(",")[0]
    return bool(path) and os.path.isfile(os.path.join(sys.argv[3], "drive_" + path[0].lower() + path[2:].replace("\\", "/")))
icons = [v.get("ProductIcon", "") for v in sections(sys.argv[2]) if v.get("ProductName") == "Veltrane"]
for v in sections(sys.argv[1]):
    if v.get("DisplayName") == "Veltrane":
        icon = any(exists(i) for i in [v.get("DisplayIcon", "")] + icons)
        print(v.get("DisplayVersion"), v.get("Publisher"), "icon" if icon else "no-icon")
PY
}
# expect_entries WANT WHEN: the entries read WANT; asked again for a few
# seconds, since an export can fail while the installer's service still ends.
expect_entries() {
    local got _
    for _ in 1 2 3 4 5; do
        got=$(entries)
        [ "$got" = "$1" ] && return
        sleep 1
    done
    fail "uninstall entries $2: '$got', expected '$1'"
}
expect_entries "$version the Veltrane authors icon" "after install"

# --- The first start: the weekly task, and an older version's Run value moved to the logon task.
"$run" reg add "$runkey" /v Veltrane /d 'C:\Old\Veltrane.exe' /f >/dev/null 2>&1
app=$installed
start_app
# The settings page names the version the package carries.
drive click 1003 >/dev/null
expect_page General
[ "$(drive text 1218)" = "Version $version" ] || fail "settings page shows '$(drive text 1218)', not Version $version"
stop_app
[ -f "$tasks/Veltrane Schedule" ] || fail "no weekly task file after the first start"
[ -f "$tasks/Veltrane Startup" ] || fail "no logon task file after the first start"
"$run" reg query "$runkey" /v Veltrane >/dev/null 2>&1 && fail "the Run value was not moved"
# The user's data beside the program: a backup, the ignore list, the settings.
mkdir -p "$installed/Backup"
# A whole archive: a start removes one that does not open as an interrupted backup's.
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("Backup20260101120000.reg", "\ufeffWindows Registry Editor Version 5.00\r\n\r\n".encode("utf-16-le"))' \
    "$installed/Backup/Backup20260101120000.zip" || fail "writing the user's backup"
printf 'HKEY_CURRENT_USER\\Software\\Kept\r\n' >"$installed/IgnoreList.dat"
[ -f "$installed/Veltrane.ini" ] || fail "the first start wrote no Veltrane.ini"
app=$work/app
scan_json installed "$installed"
found=$(about_veltrane before installed "$msi" 2>"$work/other.txt")
[ -z "$found" ] || fail "the scan after the install found: $found"
[ -s "$work/other.txt" ] && echo "new findings not about Veltrane: $(cat "$work/other.txt")"

# --- A newer build over it: one entry, the new version.
major=${version%%.*}
newer=$((major + 1)).0.0
older=0.0.1
(cd "$build/package" && wixl -a x64 -D Version=$newer -D UpgradeCode=$upgrade_code -o "$work/newer.msi" "$src/installer/Veltrane.wxs") ||
    fail "wixl could not build version $newer"
(cd "$build/package" && wixl -a x64 -D Version=$older -D UpgradeCode=$upgrade_code -o "$work/older.msi" "$src/installer/Veltrane.wxs") ||
    fail "wixl could not build version $older"
rc=$(msiexec_run /i "$(win_path "$work/newer.msi")" /qn)
[ "$rc" = 0 ] || fail "upgrade exit code $rc"
expect_entries "$newer the Veltrane authors icon" "after the upgrade"
cmp -s "$installed/Veltrane.exe" "$build/bin/Veltrane.exe" || fail "the upgrade lost Veltrane.exe"
# Wine's msi removes the old package without setting UPGRADINGPRODUCTCODE,
# so the removal's /unregister runs during an upgrade too (Windows skips it
# there, as the sequence's condition checked above says). Say which, then let
# the upgraded program's start move an older version's traces over to tasks.
if [ -f "$tasks/Veltrane Schedule" ] && [ -f "$tasks/Veltrane Startup" ]; then
    echo "the upgrade kept the tasks"
else
    echo "the upgrade removed the tasks (Wine's msi sets no UPGRADINGPRODUCTCODE)"
fi
"$run" reg add "$runkey" /v Veltrane /d 'C:\Old\Veltrane.exe' /f >/dev/null 2>&1
drive plant-legacy-task "Veltrane Schedule" >/dev/null || fail "could not plant a 1.0 task"
app=$installed
start_app
stop_app
app=$work/app
[ -f "$tasks/Veltrane Schedule" ] && [ -f "$tasks/Veltrane Startup" ] ||
    fail "the upgraded program did not move an older version's traces over to its tasks"
drive legacy-task "Veltrane Schedule" >/dev/null && fail "the upgraded program left the 1.0 task"

# --- An older one is refused (1603 arrives as 67 under Wine): nothing changes.
rc=$(msiexec_run /i "$(win_path "$work/older.msi")" /qn)
[ "$rc" = $((1603 % 256)) ] || fail "downgrade exit code $rc, expected $((1603 % 256))"
expect_entries "$newer the Veltrane authors icon" "after the downgrade"

# --- Silent removal: program, shortcut, entry and tasks go; the user's data stays.
rc=$(msiexec_run /x "$(win_path "$work/newer.msi")" /qn)
[ "$rc" = 0 ] || fail "removal exit code $rc"
for f in Veltrane.exe veltrane-cli.exe LICENSE.txt README.md VeltraneHelp.html; do
    [ -e "$installed/$f" ] && fail "removal left $f"
done
shortcut_found >/dev/null && fail "removal left the shortcut"
expect_entries "" "after the removal"
[ -e "$tasks/Veltrane Schedule" ] && fail "removal left the weekly task"
[ -e "$tasks/Veltrane Startup" ] && fail "removal left the logon task"
[ -f "$installed/Backup/Backup20260101120000.zip" ] || fail "removal took the user's backup"
[ -f "$installed/IgnoreList.dat" ] || fail "removal took the ignore list"
[ -f "$installed/Veltrane.ini" ] || fail "removal took the settings"
snapshot removed
scan_json removed
found=$(about_veltrane before removed "$msi" "$work/newer.msi" "$work/older.msi" 2>"$work/other.txt")
[ -z "$found" ] || fail "the scan after the removal found: $found"
[ -s "$work/other.txt" ] && echo "new findings not about Veltrane: $(cat "$work/other.txt")"

# --- What an install and a removal change (keys by name; files below C:\, Installer cache aside).
python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]
def keys(name):
    text = open("%s/%s.reg" % (work, name), encoding="utf-16", errors="replace").read()
    return set(re.findall(r"^\[([^\]]+)\]", text, re.M))
def files(name):
    return set(open("%s/%s.files" % (work, name)).read().split("\n"))
def show(title, items):
    items = sorted(i for i in items if i and "\\Explorer\\" not in i)
    print("%s (%d)" % (title, len(items)))
    for i in items[:40]:
        print("   ", i)
b, i, r = keys("before"), keys("installed"), keys("removed")
show("install adds keys", i - b)
show("removal leaves keys", r - b)
show("removal takes keys", b - r)
fb, fi, fr = files("before"), files("installed"), files("removed")
show("install adds files", fi - fb)
show("removal leaves files", fr - fb)
PY

echo "failures: $failures"
[ "$failures" -eq 0 ] && echo PASS
