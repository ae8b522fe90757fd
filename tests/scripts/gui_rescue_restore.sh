#!/usr/bin/env bash
# The rescue page's Restore on archives that a careless or hostile user left in
# the Backup folder, driven from outside by gui_driver.exe in a throwaway
# prefix: an archive whose name once made the restore delete the Backup
# folder, a damaged archive and a crafted shortcut list each get the message
# box of the engine's outcome (reason and counts), a good archive says what it
# wrote, and an empty or unreadable .zip is not listed. None of these archives
# carries a seal: each is restored only after a question that names its keys
# (No is the default and writes nothing). The user's files that look like a
# cut-off backup's are kept at the start.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
source "$here/restore_hostile.bash"
setup_cycle "$1" gui-rescue-restore
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup rescue-
require_file "$app/Veltrane.exe" "$driver"
require_program python3

backup=$data/Backup
files=$work/files
mkdir -p "$backup" "$files"
header='Windows Registry Editor Version 5.00'
reg_file "$files/good.reg" "$header

[HKEY_CURRENT_USER\\Software\\VtRescue]
\"a\"=\"1\"
\"b\"=dword:00000002
"
printf 'LINK' >"$files/probe_dropped.dll"
python3 - "$files/ShortCuts.txt" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"\xff\xfe" + "C:\\windows\\system32\\probe_dropped.dll\n".encode("utf-16-le"))
PY
make_archive "$backup/Backup20100203090507.zip" Backup20100203090507.reg="$files/good.reg"
make_archive "$backup/..zip" Backup1.reg="$files/good.reg"
make_archive "$backup/Damaged20100203090507.zip" Backup1.reg="$files/good.reg"
damage_member "$backup/Damaged20100203090507.zip"
make_archive "$backup/Crafted20100203090507.zip" Backup1.reg="$files/good.reg" probe_dropped.dll="$files/probe_dropped.dll" \
    ShortCuts.txt="$files/ShortCuts.txt"
# Look-alikes of a cut-off backup's and restore's files, the user's own.
cp "$files/good.reg" "$backup/Backup20261218014100.reg"
mkdir -p "$backup/My exports"
cp "$files/good.reg" "$backup/My exports/1.reg"
echo notes >"$backup/My exports/list.txt"
: >"$backup/Empty20100203090507.zip"
printf 'junk' >"$backup/Junk20100203090507.zip"
touch "$data/IgnoreList.dat"

start_app
for f in Backup20261218014100.reg 'My exports/1.reg' 'My exports/list.txt'; do
    [ -f "$backup/$f" ] || fail "the start removed the user's $f"
done
drive click 1002 >/dev/null
expect_page Rescue
rows=$(drive rows)
echo "rescue list:"
printf '%s\n' "$rows"
[ "$(printf '%s\n' "$rows" | cut -f1 | sort | tr '\n' ' ')" = '. Backup20100203090507 Crafted20100203090507 Damaged20100203090507 ' ] ||
    fail "the list should hold the four readable archives"

# restore NAME BOX-TEXT [ANSWER]: selects the row of that name, restores,
# answers the question about an archive without seal (6 Yes, the default 7
# No) and reads the box (none after No).
restore() {
    local row said
    row=$(drive rows | cut -f1 | grep -nxF "$1" | cut -d: -f1)
    [ -n "$row" ] || { fail "no row $1"; return; }
    drive select-row $((row - 1)) >/dev/null || fail "select row $1"
    drive post-click 1001 >/dev/null
    expect_restore_box 6
    said=$(drive answer "${3:-6}" 60000) || fail "no question about $1 without seal"
    [[ "$said" == "$1.zip carries no seal: "*"Restore these keys now?" ]] || fail "the question about $1 said '$said'"
    [ "${3:-6}" = 6 ] && expect_box 1 "$2"
    "$run" reg delete 'HKCU\Software\VtRescue' /f >/dev/null 2>&1
}
counts='Keys written: 1, values written: 2.'
restore Backup20100203090507 '' 7
"$run" reg query 'HKCU\Software\VtRescue' >/dev/null 2>&1 && fail "No restored the archive"
restore Backup20100203090507 $'Restore OK!\n'"$counts"
restore . $'Restore OK!\n'"$counts"
[ -f "$data/IgnoreList.dat" ] && [ -f "$app/Veltrane.exe" ] || fail "restoring ..zip deleted the program's files"
[ -f "$backup/Backup20100203090507.zip" ] || fail "restoring ..zip deleted the Backup folder"
restore Damaged20100203090507 $'Restore failed.\nThe member Backup1.reg is damaged (read error or checksum mismatch); it was not used.\nKeys written: 0, values written: 0.'
restore Crafted20100203090507 $'Restore incomplete.\nRefused 1 line of ShortCuts.txt naming no shortcut file; the first: C:\\windows\\system32\\probe_dropped.dll\nKeys written: 1, values written: 2.'
[ -e "$VELTRANE_WINEPREFIX/drive_c/windows/system32/probe_dropped.dll" ] && fail "a restore wrote into system32"
ls "$backup" | grep -v -e '\.zip$' -e '^Backup20261218014100\.reg$' -e '^My exports$' | grep -q . &&
    fail "restores left files in the Backup folder: $(ls "$backup")"

stop_app
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
