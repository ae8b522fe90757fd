#!/usr/bin/env bash
# The installer as an administrator meets it, in a fresh prefix: the built
# MSI's tables, a silent install (files byte for byte, Start Menu shortcut,
# Add/Remove Programs entry with its links), the first start's tasks, the
# same version built again and signed over it (one entry), a newer build over
# it with the deployment properties (one entry), Group Policy over the
# settings, a Task Scheduler that refuses, an older version refused, and a
# silent removal that takes the program, shortcut, entry and every user's
# tasks and leaves the user's data. An older version's data beside the
# program moves to the user's data folder at the first start, which says so,
# and nothing is written beside the program. The install folder's access
# list is locked (read from the tables: Wine's msi applies none). Scans before, during and after find nothing about
# Veltrane. The portable zip holds the programs, the user guide, the notices
# and the licence. The packaging signs with a certificate and a timestamp
# server the test makes for itself, and every signature is verified. Prints
# what an install and a removal change in the registry and on disk.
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
require_program osslsigncode
require_program openssl
require_program x86_64-w64-mingw32-objdump
src=$(cd "$here/../.." && pwd)
version=$(sed -n 's/^#define VELTRANE_VERSION_STRING "\(.*\)"$/\1/p' "$build/generated/Version.h")
[ -n "$version" ] || missing_prerequisite "$build/generated/Version.h"
upgrade_code=$(sed -n 's/^set(VELTRANE_UPGRADE_CODE \(.*\))$/\1/p' "$src/CMakeLists.txt")
msi=$build/Veltrane-$version-x64.msi
zip=$build/Veltrane-$version-x64.zip
require_file "$msi" "$zip" "$build/bin/Veltrane.exe" "$build/bin/veltrane-cli.exe" "$build/bin/gui_driver.exe"
gui_setup installer-
user_task_names
sid=${weekly_task##* }
prefix=$VELTRANE_WINEPREFIX
installed=$prefix/drive_c/Program\ Files/Veltrane
# Wine puts a per-machine package's Start Menu entry in the user's Start
# Menu; Windows in the common one.
shortcuts=("$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Veltrane.lnk"
           "$prefix/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Veltrane.lnk")
shortcut_found() { local s; for s in "${shortcuts[@]}"; do [ -f "$s" ] && { echo "$s"; return 0; }; done; return 1; }
tasks=$prefix/drive_c/windows/system32/tasks
policies='HKLM\Software\Policies\Veltrane'
defaults='HKLM\Software\Veltrane'
notices=$src/res/ThirdPartyNotices.txt
guide=$src/docs/UserGuide.txt
runkey='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Task files and 1.0 tasks live in the running Wine server's prefix: keep
# one server up for the whole test, and end it at the end.
"$run" cmd /c exit 0 >/dev/null 2>&1
WINEPREFIX=$prefix wineserver -p
tsa_pid=
finish() {
    stop_app
    [ -n "$tsa_pid" ] && kill "$tsa_pid" 2>/dev/null
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
}
trap finish EXIT

# --- The built tables (tab-separated, CR-terminated rows; three header rows).
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; }
row() { table "$1" "$2" | awk -F'\t' -v k="$3" '$1 == k'; }
[ "$(row "$msi" Property ProductVersion | cut -f2)" = "$version" ] || fail "MSI ProductVersion is not $version"
[ "$(row "$msi" Property ProductName | cut -f2)" = Veltrane ] || fail "MSI ProductName"
[ "$(row "$msi" Property Manufacturer | cut -f2)" = "The Veltrane Authors" ] || fail "MSI Manufacturer"
# The deployment properties and their defaults, written where the program reads them.
for p in WEEKLYSCAN=1 STARTATLOGON=0 AUTOREPAIR=0; do
    [ "$(row "$msi" Property "${p%=*}" | cut -f2)" = "${p#*=}" ] || fail "MSI property ${p%=*}: $(row "$msi" Property "${p%=*}")"
done
[ "$(table "$msi" Registry | cut -f2-5 | LC_ALL=C sort | tr '\t\n' '|;')" = \
  '2|Software\Veltrane\|AutoRepair|#[AUTOREPAIR];2|Software\Veltrane\|StartAtLogon|#[STARTATLOGON];2|Software\Veltrane\|WeeklyScan|#[WEEKLYSCAN];' ] ||
    fail "registry rows: $(table "$msi" Registry | cut -f2-5 | tr '\t\n' '|;')"
# The entry's links: set (type 51) once INSTALLDIR is known, before RegisterProduct.
[ "$(row "$msi" CustomAction SetHelpLink | cut -f3,4)" = "$(printf 'ARPHELPLINK\t[INSTALLDIR]UserGuide.txt')" ] ||
    fail "help link: $(row "$msi" CustomAction SetHelpLink)"
[ "$(row "$msi" CustomAction SetInformationLink | cut -f3,4)" = "$(printf 'ARPURLINFOABOUT\t[INSTALLDIR]VeltraneHelp.html')" ] ||
    fail "information link: $(row "$msi" CustomAction SetInformationLink)"
[ "$(row "$msi" Property ALLUSERS | cut -f2)" = 1 ] || fail "not a per-machine package"
[ "$(row "$msi" Property UpgradeCode | cut -f2)" = "{$upgrade_code}" ] || fail "MSI UpgradeCode is not the project's"
[ "$(row "$msi" Property ARPPRODUCTICON | cut -f2)" != "" ] || fail "no Add/Remove Programs icon"
# Exe from an installed file (18), deferred (1024), not impersonated (2048),
# exit code ignored (64): 3154.
[ "$(row "$msi" CustomAction UnregisterTasks | cut -f2-4)" = "$(printf '3154\tVeltraneExe\t/unregister-all')" ] ||
    fail "custom action: $(row "$msi" CustomAction UnregisterTasks)"
# The program that removal runs as SYSTEM is in a folder only the
# Administrators and SYSTEM may change, whichever folder was chosen: owned by
# the Administrators, nothing inherited from a drive that lets users write,
# users may read and run; the files inherit it.
[ "$(row "$msi" CreateFolder INSTALLDIR | cut -f2)" = WindowProgram ] || fail "no CreateFolder row for INSTALLDIR"
[ "$(row "$msi" MsiLockPermissionsEx LockInstallDir | cut -f2-5)" = \
  "$(printf 'INSTALLDIR\tCreateFolder\tO:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)\t')" ] ||
    fail "install folder's access list: $(row "$msi" MsiLockPermissionsEx LockInstallDir)"
[ "$(table "$msi" MsiLockPermissionsEx | wc -l)" = 1 ] || fail "other locked objects: $(table "$msi" MsiLockPermissionsEx)"
table "$msi" InstallExecuteSequence >"$work/sequence.txt"
python3 - "$work/sequence.txt" <<'PY' || fail "the removal's /unregister is sequenced wrongly"
import sys
rows = {}
for line in open(sys.argv[1]):
    action, condition, seq = line.rstrip("\n").split("\t")
    rows[action] = (condition, int(seq))
cond, seq = rows["UnregisterTasks"]
for link in ("SetHelpLink", "SetInformationLink"):
    assert rows["CostFinalize"][1] < rows[link][1] < rows["RegisterProduct"][1], rows
# The old version goes before the new one is installed.
assert rows["InstallValidate"][1] < rows["RemoveExistingProducts"][1] < rows["InstallInitialize"][1], rows
assert cond == 'REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE', cond
# Deferred actions run only between these two; the files must still be there.
assert rows["InstallInitialize"][1] < seq < rows["RemoveFiles"][1] < rows["InstallFinalize"][1], rows
print("UnregisterTasks at %d: after InstallInitialize %d, before RemoveFiles %d" %
      (seq, rows["InstallInitialize"][1], rows["RemoveFiles"][1]))
PY
[ "$(row "$msi" LaunchCondition 'NOT WIX_DOWNGRADE_DETECTED' | cut -f2)" = \
  "A newer version of Veltrane is already installed." ] || fail "no downgrade condition"
# Every version from 0.0.0 up, this one built again too, is replaced (no upper
# bound: a newer one is also found by the downgrade row, whose launch condition
# stops the installation first); a newer one (above, exclusive) is refused.
table "$msi" Upgrade | cut -f2,3,5,7 >"$work/upgrade.txt"
grep -qxF "$(printf '0.0.0\t\t256\tWIX_UPGRADE_DETECTED')" "$work/upgrade.txt" || fail "no upgrade of older and equal versions: $(cat "$work/upgrade.txt")"
grep -qxF "$(printf '%s\t\t2\tWIX_DOWNGRADE_DETECTED' "$version")" "$work/upgrade.txt" || fail "no downgrade detection"
[ "$(table "$msi" File | cut -f3 | LC_ALL=C sort | tr '\n' ' ')" = "LICENSE.txt ThirdPartyNotices.txt UserGuide.txt Veltrane.adml Veltrane.admx Veltrane.exe VeltraneHelp.html veltrane-cli.exe " ] ||
    fail "MSI files: $(table "$msi" File | cut -f3 | tr '\n' ' ')"
[ "$(row "$msi" Shortcut StartMenuShortcut | cut -f2,3,5)" = "$(printf 'ProgramMenuFolder\tVeltrane\t[INSTALLDIR]Veltrane.exe')" ] ||
    fail "shortcut row: $(row "$msi" Shortcut StartMenuShortcut)"

# --- The portable zip: the two programs, the help page, the guide, the notices and the licence, as built.
[ "$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')" = "LICENSE.txt ThirdPartyNotices.txt UserGuide.txt Veltrane.exe VeltraneHelp.html veltrane-cli.exe " ] ||
    fail "zip holds: $(unzip -Z1 "$zip" | tr '\n' ' ')"
for f in Veltrane.exe veltrane-cli.exe; do
    unzip -p "$zip" "$f" | cmp -s - "$build/bin/$f" || fail "zip's $f differs from the build's"
done
unzip -p "$zip" LICENSE.txt | cmp -s - "$src/LICENSE" || fail "zip's licence differs"
unzip -p "$zip" UserGuide.txt | cmp -s - "$guide" || fail "zip's user guide differs"
unzip -p "$zip" ThirdPartyNotices.txt | cmp -s - "$notices" || fail "zip's notices differ"
for f in Veltrane.exe veltrane-cli.exe; do
    size=$(stat -c %s "$build/bin/$f")
    # Stripped: no symbol table and no debugging sections.
    x86_64-w64-mingw32-objdump -t "$build/bin/$f" 2>/dev/null | grep -qx 'no symbols' || fail "$f carries symbols"
    x86_64-w64-mingw32-objdump -h "$build/bin/$f" 2>/dev/null | grep -q '\.debug_' && fail "$f carries debugging sections"
    echo "$f: $size bytes"
done

# --- Signing. A root, a code-signing certificate it issues (as the PFX the
# build takes) and a timestamp authority it issues, all made here; a local
# RFC 3161 server; the packaging run again with them in the environment.
certs=$work/certs
mkdir -p "$certs"
make_cert() {  # make_cert NAME SUBJECT EXTENSIONS: NAME.crt and NAME.key, issued by root
    openssl req -newkey rsa:2048 -nodes -keyout "$certs/$1.key" -out "$certs/$1.csr" -subj "$2" 2>/dev/null &&
        printf '%b' "$3" >"$certs/$1.ext" &&
        openssl x509 -req -in "$certs/$1.csr" -CA "$certs/root.crt" -CAkey "$certs/root.key" -CAcreateserial \
            -days 30 -out "$certs/$1.crt" -extfile "$certs/$1.ext" 2>/dev/null
}
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$certs/root.key" -out "$certs/root.crt" -days 30 \
    -subj "/CN=Veltrane Test Root" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null || fail "making the test root"
make_cert signer "/CN=The Veltrane Authors" \
    'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' || fail "making the signer"
make_cert tsa "/CN=Veltrane Test Timestamps" \
    'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n' || fail "making the TSA"
openssl pkcs12 -export -inkey "$certs/signer.key" -in "$certs/signer.crt" -certfile "$certs/root.crt" \
    -out "$certs/signer.pfx" -passout pass:not-a-secret || fail "making the PFX"
python3 "$here/timestamp_server.py" "$certs" >"$certs/port" 2>"$certs/tsa.err" &
tsa_pid=$!
for _ in $(seq 50); do [ -s "$certs/port" ] && break; sleep 0.1; done
port=$(head -n 1 "$certs/port")
[ -n "$port" ] || fail "the timestamp server did not start: $(cat "$certs/tsa.err")"
# package DIR: the build's packaging into DIR (DIR.msi, DIR.zip), saying what it did in DIR.log.
package() {
    cmake -DPACKAGE_DIR="$1" -DVERSION="$version" -DUPGRADE_CODE="$upgrade_code" -DSOURCE_DIR="$src" \
        "-DPROGRAMS=$build/bin/Veltrane.exe;$build/bin/veltrane-cli.exe;$src/res/help/VeltraneHelp.html" \
        -DMSI="$1.msi" -DZIP="$1.zip" -DWIXL="$(command -v wixl)" -P "$src/cmake/Package.cmake" >"$1.log" 2>&1
}
(unset VELTRANE_SIGN_PFX VELTRANE_SIGN_PASSWORD; package "$work/plain") ||
    fail "packaging without a certificate: $(cat "$work/plain.log")"
grep -q "Not signed: no certificate given" "$work/plain.log" || fail "the unsigned packaging did not say so: $(cat "$work/plain.log")"
VELTRANE_SIGN_PFX=$certs/signer.pfx VELTRANE_SIGN_PASSWORD=not-a-secret VELTRANE_SIGN_TIMESTAMP=http://127.0.0.1:$port \
    package "$work/signed" || fail "signed packaging: $(cat "$work/signed.log")"
grep -q "Signed Veltrane.exe, veltrane-cli.exe and the installer, timestamped by http://127.0.0.1:$port" "$work/signed.log" ||
    fail "the signed packaging did not say so: $(cat "$work/signed.log")"
grep -q not-a-secret "$work/signed.log" && fail "the packaging printed the password"
# verify FILE: the signature and its timestamp check out against the test root.
verify() {
    local out
    out=$(osslsigncode verify -CAfile "$certs/root.crt" -TSA-CAfile "$certs/root.crt" -in "$1" 2>&1)
    grep -q '^Signature verification: ok' <<<"$out" && grep -q '^Timestamp Server Signature verification: ok' <<<"$out" &&
        grep -q 'Subject: /CN=The Veltrane Authors' <<<"$out" && grep -q '^Succeeded' <<<"$out"
    local ok=$?
    [ "$ok" = 0 ] || echo "$out" >&2
    return $ok
}
for f in "$work/signed/Veltrane.exe" "$work/signed/veltrane-cli.exe" "$work/signed.msi"; do
    verify "$f" || fail "$(basename "$f") does not verify"
done
for f in Veltrane.exe veltrane-cli.exe; do
    unzip -p "$work/signed.zip" "$f" | cmp -s - "$work/signed/$f" || fail "the signed zip's $f is not the signed one"
done
osslsigncode verify -CAfile "$certs/root.crt" -in "$msi" >/dev/null 2>&1 && fail "the build's unsigned MSI verifies"
# Quoted for the record: what a user's check of the signed installer says.
osslsigncode verify -CAfile "$certs/root.crt" -TSA-CAfile "$certs/root.crt" -in "$work/signed.msi" 2>&1 |
    grep -E 'Message digest|Signer|Subject:|Timestamp|verification|Succeeded|Failed' | sed 's/^/    /'
kill "$tsa_pid" 2>/dev/null
tsa_pid=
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
# expect_boxes WHEN [ID CHECKED ENABLED]...: the settings page's boxes (1181
# weekly scan, 1108 start at logon, 1008 AutoRepair); a greyed box says why.
expect_boxes() {
    local when=$1 id checked enabled got
    shift
    while [ $# -ge 3 ]; do
        id=$1 checked=$2 enabled=$3
        shift 3
        got="$(drive checked "$id") $(drive enabled "$id")"
        [ "$got" = "$checked $enabled" ] || fail "$when: box $id is '$got' (checked enabled), expected '$checked $enabled'"
        if [ "$enabled" = 0 ]; then
            drive text "$id" | grep -q "set by your administrator (Group Policy)" || fail "$when: box $id says '$(drive text "$id")'"
        fi
    done
}
# start_installed [again]: the installed program's start with no settings
# file (its first) or, with "again", a later one. tasks_registered: "WEEKLY
# LOGON", 1 when the task's file is in the tasks folder (Wine keeps no more).
start_installed() {
    [ "${1:-}" = again ] || rm -f "$data/Veltrane.ini"
    app=$installed
    start_app
}
tasks_registered() {
    echo "$([ -f "$tasks/Veltrane/Weekly Scan $sid" ] && echo 1 || echo 0) $([ -f "$tasks/Veltrane/Start at Logon $sid" ] && echo 1 || echo 0)"
}
# A file where the tasks folder was: the Task Scheduler refuses every
# registration (a stopped service cannot be planted under Wine: its svchost
# does not stop, and a disabled one starts again only with a new server).
refuse_tasks() { mv "$tasks" "$tasks.away" && touch "$tasks" || fail "could not plant a refusing Task Scheduler"; }
allow_tasks() { rm -f "$tasks" && mv "$tasks.away" "$tasks" || fail "could not restore the tasks folder"; }
delete_tasks() {
    drive delete-task "$weekly_task" >/dev/null
    drive delete-task "$logon_task" >/dev/null
    [ "$(tasks_registered)" = "0 0" ] || fail "could not delete the tasks"
}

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
cmp -s "$installed/UserGuide.txt" "$guide" || fail "installed user guide differs"
cmp -s "$installed/ThirdPartyNotices.txt" "$notices" || fail "installed notices differ"
cmp -s "$installed/Policies/Veltrane.admx" "$src/installer/policy/Veltrane.admx" || fail "installed ADMX differs"
cmp -s "$installed/Policies/en-US/Veltrane.adml" "$src/installer/policy/en-US/Veltrane.adml" || fail "installed ADML differs"
[ -e "$installed/README.md" ] && fail "the developer README was installed"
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
    : >"$work/links.txt"
    python3 - "$work/uninstall.reg" "$work/products.reg" "$prefix" "$work/links.txt" <<'PY'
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
        with open(sys.argv[4], "a") as links:
            links.write("%s|%s\n" % (v.get("HelpLink", ""), v.get("URLInfoAbout", "")))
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
expect_entries "$version The Veltrane Authors icon" "after install"
[ "$(cat "$work/links.txt")" = 'C:\\Program Files\\Veltrane\\UserGuide.txt|C:\\Program Files\\Veltrane\\VeltraneHelp.html' ] ||
    fail "the entry's links: $(cat "$work/links.txt")"
"$run" reg query "$defaults" /v WeeklyScan 2>/dev/null | tr -d '\r' | grep -q 'REG_DWORD *0x1$' ||
    fail "the install wrote no WeeklyScan default: $("$run" reg query "$defaults" 2>&1)"

# --- The first start: the weekly task, an older version's Run value moved
# to the logon task, and its data beside the program (a backup, the ignore
# list, the settings) moved to the user's data folder, which the user is told.
"$run" reg add "$runkey" /v Veltrane /d 'C:\Old\Veltrane.exe' /f >/dev/null 2>&1
mkdir -p "$installed/Backup"
# A whole archive: a start removes one that does not open as an interrupted backup's.
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("Backup20260101120000.reg", "\ufeffWindows Registry Editor Version 5.00\r\n\r\n".encode("utf-16-le"))' \
    "$installed/Backup/Backup20260101120000.zip" || fail "writing the user's backup"
printf 'HKEY_CURRENT_USER\\Software\\Kept\r\n' >"$installed/IgnoreList.dat"
printf '[ScanLog]\r\nLastScanTime=20260101120000\r\n' >"$installed/Veltrane.ini"
rm -rf "$data"
app=$installed
start_app
expect_box 1 "The settings, the ignore list and 1 backup of an older version of Veltrane were moved from C:\\Program Files\\Veltrane\\ to $data_win\\, where Veltrane keeps each user's own data now."
[ "$(drive text 1252)" = "A scheduled weekly scan keeps you up to date." ] || fail "the home page says: $(drive text 1252)"
# The settings page names the version the package carries.
drive click 1003 >/dev/null
expect_page General
[ "$(drive text 1218)" = "Version $version" ] || fail "settings page shows '$(drive text 1218)', not Version $version"
expect_boxes "first start" 1181 1 1 1108 1 1 1008 0 1
stop_app
[ "$(tasks_registered)" = "1 1" ] || fail "the first start registered (weekly logon): $(tasks_registered)"
"$run" reg query "$runkey" /v Veltrane >/dev/null 2>&1 && fail "the Run value was not moved"
for f in Backup/Backup20260101120000.zip IgnoreList.dat Veltrane.ini; do
    [ -f "$data/$f" ] || fail "the older version's $f did not reach the user's data folder"
    [ -e "$installed/$f" ] && fail "the older version's $f stayed beside the program"
done
[ -e "$installed/Backup" ] && fail "the emptied Backup folder stayed beside the program"
grep -qx 'LastScanTime=20260101120000' <(tr -d '\r' <"$data/Veltrane.ini") || fail "the moved settings lost their history"
# Once: a later start says nothing and moves nothing (an older copy's file stays where it is).
printf 'HKEY_CURRENT_USER\\Software\\Later\r\n' >"$installed/IgnoreList.dat"
start_installed again
drive answer 1 3000 >/dev/null && fail "a later start told of a move again"
stop_app
grep -q Later "$data/IgnoreList.dat" && fail "a later start moved data again"
rm -f "$installed/IgnoreList.dat"
app=$work/app
scan_json installed "$installed"
found=$(about_veltrane before installed "$msi" 2>"$work/other.txt")
[ -z "$found" ] || fail "the scan after the install found: $found"
[ -s "$work/other.txt" ] && echo "new findings not about Veltrane: $(cat "$work/other.txt")"

# --- The same version built again and signed, over it: one entry, the signed programs.
rc=$(msiexec_run /i "$(win_path "$work/signed.msi")" /qn)
[ "$rc" = 0 ] || fail "same-version reinstall exit code $rc"
expect_entries "$version The Veltrane Authors icon" "after the same version built again"
for f in Veltrane.exe veltrane-cli.exe; do
    cmp -s "$installed/$f" "$work/signed/$f" || fail "the reinstall did not replace $f"
    verify "$installed/$f" || fail "the installed $f does not verify"
done

# --- A newer build over it: one entry, the new version.
major=${version%%.*}
newer=$((major + 1)).0.0
older=0.0.1
(cd "$build/package" && wixl -a x64 -D Version=$newer -D UpgradeCode=$upgrade_code -o "$work/newer.msi" "$src/installer/Veltrane.wxs") ||
    fail "wixl could not build version $newer"
(cd "$build/package" && wixl -a x64 -D Version=$older -D UpgradeCode=$upgrade_code -o "$work/older.msi" "$src/installer/Veltrane.wxs") ||
    fail "wixl could not build version $older"
# With the deployment properties the other way round from their defaults.
rc=$(msiexec_run /i "$(win_path "$work/newer.msi")" /qn WEEKLYSCAN=0 STARTATLOGON=1 AUTOREPAIR=1)
[ "$rc" = 0 ] || fail "upgrade exit code $rc"
expect_entries "$newer The Veltrane Authors icon" "after the upgrade"
cmp -s "$installed/Veltrane.exe" "$build/bin/Veltrane.exe" || fail "the upgrade lost Veltrane.exe"
# Wine's msi removes the old package without setting UPGRADINGPRODUCTCODE,
# so the removal's /unregister runs during an upgrade too (Windows skips it
# there, as the sequence's condition checked above says). Say which, then let
# the upgraded program's start move an older version's traces over to tasks.
if [ "$(tasks_registered)" = "1 1" ]; then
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
[ "$(tasks_registered)" = "1 1" ] ||
    fail "the upgraded program did not move an older version's traces over to its tasks: $(tasks_registered)"
drive legacy-task "Veltrane Schedule" >/dev/null && fail "the upgraded program left the 1.0 task"

# --- The properties decide the first start: no weekly scan, the start at
# logon, AutoRepair on; the user may still change each.
delete_tasks
start_installed
[ "$(drive text 1252)" = "No weekly scan is scheduled: Settings turns it on." ] || fail "home page with WEEKLYSCAN=0: $(drive text 1252)"
drive click 1003 >/dev/null
expect_page General
expect_boxes "WEEKLYSCAN=0 STARTATLOGON=1 AUTOREPAIR=1" 1181 0 1 1108 1 1 1008 1 1
stop_app
[ "$(tasks_registered)" = "0 1" ] || fail "the properties' first start registered (weekly logon): $(tasks_registered)"
grep -qx 'Schedule Task=0' <(tr -d '\r' <"$data/Veltrane.ini") || fail "the first start was not settled: $(cat "$data/Veltrane.ini")"

# --- Group Policy wins over the properties and the user: at the first start
# and at every later one, greyed with the reason.
"$run" reg add "$policies" /v WeeklyScan /t REG_DWORD /d 1 /f >/dev/null 2>&1 &&
    "$run" reg add "$policies" /v StartAtLogon /t REG_DWORD /d 0 /f >/dev/null 2>&1 &&
    "$run" reg add "$policies" /v AutoRepair /t REG_DWORD /d 0 /f >/dev/null 2>&1 || fail "setting the policies"
delete_tasks
start_installed
drive click 1003 >/dev/null
expect_page General
expect_boxes "policies 1 0 0" 1181 1 0 1108 0 0 1008 0 0
stop_app
[ "$(tasks_registered)" = "1 0" ] || fail "the policies' first start registered (weekly logon): $(tasks_registered)"
"$run" reg add "$policies" /v WeeklyScan /t REG_DWORD /d 0 /f >/dev/null 2>&1 &&
    "$run" reg add "$policies" /v StartAtLogon /t REG_DWORD /d 1 /f >/dev/null 2>&1 &&
    "$run" reg add "$policies" /v AutoRepair /t REG_DWORD /d 1 /f >/dev/null 2>&1 || fail "changing the policies"
start_installed again
[ "$(drive text 1252)" = "Your administrator has turned the weekly scan off." ] || fail "home page under the policy: $(drive text 1252)"
drive click 1003 >/dev/null
expect_page General
expect_boxes "policies 0 1 1, a later start" 1181 0 0 1108 1 0 1008 1 0
stop_app
[ "$(tasks_registered)" = "0 1" ] || fail "the changed policies left (weekly logon): $(tasks_registered)"
"$run" reg delete "$policies" /f >/dev/null 2>&1 || fail "removing the policies"

# --- A Task Scheduler that refuses: the first start says so with the reason
# on the home and settings pages, the box shows no task, and the first
# start's work is left to the next start, which registers it.
delete_tasks
refuse_tasks
"$run" reg add "$defaults" /v WeeklyScan /t REG_DWORD /d 1 /f >/dev/null 2>&1
start_installed
said=$(drive text 1252)
[[ "$said" == "The weekly scan could not be scheduled: "*"(0x"*")." ]] || fail "home page after a refusal: $said"
echo "refused: $said"
drive click 1003 >/dev/null
expect_page General
# The settings page says it too, after the start at logon's refusal (STARTATLOGON=1 is still the default).
[[ "$(drive text 1219)" == "The start at logon could not be scheduled: "*" $said" ]] ||
    fail "settings page after a refusal: $(drive text 1219)"
[ "$(drive checked 1181)" = 0 ] || fail "the weekly box shows a task that is not there"
stop_app
allow_tasks
grep -q '^Schedule Task' <(tr -d '\r' <"$data/Veltrane.ini") && fail "a refused first start wrote: $(grep '^Schedule' "$data/Veltrane.ini")"
start_installed again
stop_app
[ "$(tasks_registered | cut -c1)" = 1 ] || fail "the next start did not register the weekly scan"
grep -qx 'Schedule Task=0' <(tr -d '\r' <"$data/Veltrane.ini") || fail "the next start did not settle the first start's work"
app=$work/app

# --- An older one is refused (1603 arrives as 67 under Wine): nothing changes.
rc=$(msiexec_run /i "$(win_path "$work/older.msi")" /qn)
[ "$rc" = $((1603 % 256)) ] || fail "downgrade exit code $rc, expected $((1603 % 256))"
expect_entries "$newer The Veltrane Authors icon" "after the downgrade"

# --- Silent removal: program, shortcut, entry and every user's tasks go; the user's data stays.
# Another user's weekly task beside this user's.
cp "$tasks/Veltrane/Weekly Scan $sid" "$tasks/Veltrane/Weekly Scan S-1-5-21-9-9-9-1002" ||
    fail "could not plant another user's task"
rc=$(msiexec_run /x "$(win_path "$work/newer.msi")" /qn)
[ "$rc" = 0 ] || fail "removal exit code $rc"
for f in Veltrane.exe veltrane-cli.exe LICENSE.txt ThirdPartyNotices.txt UserGuide.txt VeltraneHelp.html Policies; do
    [ -e "$installed/$f" ] && fail "removal left $f"
done
shortcut_found >/dev/null && fail "removal left the shortcut"
expect_entries "" "after the removal"
[ -e "$tasks/Veltrane" ] && fail "removal left the task folder: $(ls "$tasks/Veltrane")"
[ -f "$data/Backup/Backup20260101120000.zip" ] || fail "removal took the user's backup"
[ -f "$data/IgnoreList.dat" ] || fail "removal took the ignore list"
[ -f "$data/Veltrane.ini" ] || fail "removal took the settings"
[ -n "$(ls -A "$installed" 2>/dev/null)" ] && fail "removal left in the program folder: $(ls -A "$installed")"
"$run" reg query "$defaults" >/dev/null 2>&1 && fail "removal left $defaults"
snapshot removed
scan_json removed
found=$(about_veltrane before removed "$msi" "$work/signed.msi" "$work/newer.msi" "$work/older.msi" 2>"$work/other.txt")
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
