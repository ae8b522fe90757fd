#!/usr/bin/env bash
# restore, import and backups from the console under careless and hostile
# input, in a throwaway prefix: nothing outside the restore's own folder is
# deleted, every failure says why and exits non-zero with what was written,
# archive contents never delete registry data or write files other than
# shortcuts where the backup took them, oversized members are refused before
# writing, long program folders work, and import reads only the file it was
# given.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
source "$here/restore_hostile.bash"
setup_cycle "$1" cli-restore-safety
source "$here/prerequisites.bash"
require_file "$app/veltrane-cli.exe"
require_program python3
require_program script "script (util-linux), for a terminal"

backup=$app/Backup
files=$work/files
mkdir -p "$backup" "$files"
# cli, keeping stderr: "OUT" and "ERR" files, the exit code returned.
cli_both() {
    "$run" "$app/veltrane-cli.exe" "$@" >"$work/OUT" 2>"$work/ERR"
    local rc=$?
    tr -d '\r' <"$work/OUT" >"$work/out.txt"
    tr -d '\r' <"$work/ERR" >"$work/err.txt"
    return $rc
}
said() { cat "$work/out.txt" "$work/err.txt"; }
reg_has() { "$run" reg query "$1" ${2:+/v "$2"} >/dev/null 2>&1; }

header='Windows Registry Editor Version 5.00'
reg_file "$files/good.reg" "$header

[HKEY_CURRENT_USER\\Software\\VtRestore]
\"a\"=\"1\"
\"b\"=dword:00000002
"
make_archive "$backup/Backup20100203090507.zip" Backup20100203090507.reg="$files/good.reg"
mkdir -p "$backup/Keep"
make_archive "$backup/Keep/Keep.zip" Keep.reg="$files/good.reg"
touch "$app/Veltrane.ini" "$app/IgnoreList.dat"
kept_files=("$app/veltrane-cli.exe" "$app/Veltrane.ini" "$app/IgnoreList.dat" "$backup/Backup20100203090507.zip"
    "$backup/Keep/Keep.zip")
all_kept() {
    local f
    for f in "${kept_files[@]}"; do [ -f "$f" ] || { fail "$1: lost $f"; return; }; done
}

# Names that once made the restore delete the program folder, the Backup
# folder or the folder an archive stands in: "ARGUMENT|EXIT|WORDS".
while IFS='|' read -r arg rc words; do
    [ -n "$arg" ] || continue
    [ "$arg" = KEEP ] && arg=$(win_path "$backup/Keep/Keep.zip")
    cli_both restore "$arg"
    got=$?
    [ "$got" = "$rc" ] || fail "restore $arg exited $got, expected $rc: $(said)"
    grep -qF "$words" <(said) || fail "restore $arg said '$(said)', expected '$words'"
    all_kept "restore $arg"
    ls "$backup" | grep -qv -e '\.zip$' -e '^Keep$' && fail "restore $arg left $(ls "$backup")"
done <<'CASES'
...zip|1|...zip not Found.
..|1|is not a backup archive file
..zip|1|..zip not Found.
.|1|is not a backup archive file
Backup19990101000000|1|not Found.
KEEP|0|Restore OK!
CASES
reg_has 'HKCU\Software\VtRestore' a || fail "Keep.zip was not restored"

# Archives that give back less than they hold: "FILE|EXIT|WORDS|KEYS|VALUES".
reg_file "$files/skips.reg" "$header

[HKEY_CURRENT_USER\\Software\\VtRestore]
\"a\"=\"1\"
\"broken\"=dword:123456789
\"c\"=\"3\"
"
reg_file "$files/deletes.reg" "$header

[-HKEY_CURRENT_USER\\Software\\VtVictim]

[HKEY_CURRENT_USER\\Software\\VtVictim]
\"name\"=-
\"added\"=\"yes\"
"
printf 'MZ\x90\x00 not a registry file' >"$files/junk.reg"
printf 'notes' >"$files/notes.txt"
make_archive "$backup/crc.zip" Backup1.reg="$files/good.reg"
damage_member "$backup/crc.zip"
make_archive "$backup/cut.zip" Backup1.reg="$files/good.reg"
python3 -c 'import sys; p = sys.argv[1]; b = open(p, "rb").read(); open(p, "wb").write(b[:-10])' "$backup/cut.zip"
make_archive "$backup/noexport.zip" notes.txt="$files/notes.txt"
make_archive "$backup/junk.zip" Backup1.reg="$files/junk.reg"
make_archive "$backup/skips.zip" Backup1.reg="$files/skips.reg"
make_archive "$backup/deletes.zip" Backup1.reg="$files/deletes.reg"
zeros_archive "$backup/zeros.zip" Backup1.reg $((2 << 30))
"$run" reg add 'HKCU\Software\VtVictim' /v name /d kept /f >/dev/null 2>&1
while IFS='|' read -r name rc words counts; do
    [ -n "$name" ] || continue
    cli_both restore "$name"
    got=$?
    [ "$got" = "$rc" ] || fail "restore $name exited $got, expected $rc: $(said)"
    grep -qF "$words" <(said) || fail "restore $name said '$(said)', expected '$words'"
    [ -z "$counts" ] || grep -qF "$counts" <(said) || fail "restore $name said '$(said)', expected '$counts'"
    [ -s "$work/out.txt" ] && fail "restore $name wrote a failure to stdout: $(cat "$work/out.txt")"
    echo "restore $name: $(tr '\n' ' ' <"$work/err.txt")"
done <<'CASES'
crc|3|The member Backup1.reg is damaged|Keys written: 0, values written: 0.
cut|1|is not a readable backup archive. Nothing was restored.|
noexport|3|The archive holds no registry export.|Keys written: 0, values written: 0.
junk|3|The member Backup1.reg is not a registry export file.|Keys written: 0, values written: 0.
skips|3|Skipped 1 malformed line of Backup1.reg (the first is line 5).|Keys written: 1, values written: 2.
deletes|3|Refused 2 delete lines of Backup1.reg: a restore only adds keys and values.|Keys written: 1, values written: 1.
zeros|3|states a size of 2147483648 bytes, more than a backup can hold (512 MB)|Keys written: 0, values written: 0.
CASES
reg_has 'HKCU\Software\VtVictim' name || fail "a restore deleted a value"
reg_has 'HKCU\Software\VtVictim' added || fail "the addition beside the refused deletions is missing"
[ "$(ls "$backup" | grep -vc '\.zip$')" = 1 ] || fail "restores left folders behind: $(ls "$backup")"

# The shortcut list names where files go: only .lnk files at paths the backup
# could have taken them from are written.
c_drive=$VELTRANE_WINEPREFIX/drive_c
printf 'mine' >"$c_drive/victim.txt"
printf 'LINK' >"$files/probe_dropped.dll"
printf 'LINK' >"$files/victim.txt"
printf 'LINK' >"$files/good.lnk"
python3 - "$files/ShortCuts.txt" <<'PY'
import sys
lines = ["C:\\windows\\system32\\probe_dropped.dll", "C:\\victim.txt", "C:\\VtStart\\good.lnk"]
open(sys.argv[1], "wb").write(b"\xff\xfe" + "".join(l + "\n" for l in lines).encode("utf-16-le"))
PY
make_archive "$backup/shortcuts.zip" Backup1.reg="$files/good.reg" probe_dropped.dll="$files/probe_dropped.dll" \
    victim.txt="$files/victim.txt" good.lnk="$files/good.lnk" ShortCuts.txt="$files/ShortCuts.txt"
cli_both restore shortcuts
rc=$?
[ "$rc" = 3 ] || fail "crafted shortcut list: exit $rc"
grep -qF 'Refused 2 lines of ShortCuts.txt naming no shortcut file; the first: C:\windows\system32\probe_dropped.dll' \
    <(said) || fail "crafted shortcut list said: $(said)"
[ -e "$c_drive/windows/system32/probe_dropped.dll" ] && fail "a restore wrote into system32"
[ "$(cat "$c_drive/victim.txt")" = mine ] || fail "a restore overwrote a text file"
[ "$(cat "$c_drive/VtStart/good.lnk" 2>/dev/null)" = LINK ] || fail "the genuine shortcut was not put back"

# Program folders whose paths are 215 and 300 characters: backup and restore
# both work (the restore folder's files pass 260 characters in both).
for length in 215 300; do
    deep=$work/deep$length
    while [ ${#deep} -lt $((length - 2)) ]; do deep=$deep/dddddddddddddddddddd; done
    deep=${deep:0:$((length - 3))}e
    deep_win=$(win_path "$deep")
    mkdir -p "$deep"
    cp "$app/veltrane-cli.exe" "$deep/"
    "$run" reg add 'HKCU\Software\VtDeep' /v v /d deep /f >/dev/null 2>&1
    "$run" "$deep/veltrane-cli.exe" backup "$deep_win" 'HKEY_CURRENT_USER\Software\VtDeep' >"$work/deep.txt" 2>&1 ||
        fail "backup in a folder of $length characters: $(cat "$work/deep.txt")"
    "$run" reg delete 'HKCU\Software\VtDeep' /f >/dev/null 2>&1
    name=$(ls "$deep/Backup" | grep '\.zip$' | head -n 1)
    "$run" "$deep/veltrane-cli.exe" restore "${name%.zip}" >"$work/deep.txt" 2>&1 ||
        fail "restore in a folder of $length characters: $(cat "$work/deep.txt")"
    grep -q 'Keys written: 1, values written: 1\.' "$work/deep.txt" || fail "deep restore said: $(cat "$work/deep.txt")"
    reg_has 'HKCU\Software\VtDeep' v || fail "restore in a folder of $length characters restored nothing"
    echo "program folder of ${#deep_win} characters: $(tr '\n' ' ' <"$work/deep.txt")"
    # export replaces a file there through its temporary file.
    echo old >"$deep/VtDeep.reg"
    "$run" "$deep/veltrane-cli.exe" export 'HKEY_CURRENT_USER\Software\VtDeep' "$deep_win\\VtDeep.reg" \
        >"$work/deep.txt" 2>&1 || fail "export in a folder of $length characters: $(cat "$work/deep.txt")"
    grep -q '"v"="deep"' <(iconv -f UTF-16LE -t UTF-8 "$deep/VtDeep.reg" | tr -d '\r') ||
        fail "export in a folder of $length characters wrote: $(head -c 200 "$deep/VtDeep.reg")"
    ls "$deep" | grep -q '\.tmp$' && fail "export in a folder of $length characters left a temporary file"
done

# fix in a program folder of 300 characters: the lock, the backup and the
# repair work there; the settings file cannot (the profile functions stop at
# the classic limit, Wine's too), and fix says so.
"$run" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\vtdeepgone.exe' \
    /ve /d 'C:\vtdeep\gone.exe' /f >/dev/null 2>&1
rm -rf "$deep/Backup"
"$run" "$deep/veltrane-cli.exe" fix --quiet >"$work/deep.txt" 2>/dev/null ||
    fail "fix in a folder of 300 characters: $(cat "$work/deep.txt")"
grep -q 'vtdeepgone' "$work/deep.txt" || fail "fix in a folder of 300 characters did not repair the planted entry"
reg_has 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\vtdeepgone.exe' &&
    fail "fix in a folder of 300 characters left the planted entry"
[ "$(ls "$deep/Backup" | grep -c '\.zip$')" = 1 ] || fail "fix in a folder of 300 characters: $(ls "$deep/Backup")"
grep -qxF "The settings file $deep_win\\Veltrane.ini could not be written." <(tr -d '\r' <"$work/deep.txt") ||
    fail "fix in a folder of 300 characters did not say that the settings file failed"
[ -e "$deep/Repair.lock" ] && fail "fix in a deep folder left its lock file"
echo "fix in a folder of 300 characters: $(grep -c '^Fixed Success' "$work/deep.txt") fixed"

# backups lists readable archives only, with their titles and dates as they are.
: >"$backup/Backup20100101000000.zip"
printf 'junk' >"$backup/Backup20100101000001.zip"
cp "$backup/Backup20100203090507.zip" "$backup/Sicherung-März20110304101112.zip"
cli_both backups
grep -q 'Backup2010010100000' "$work/out.txt" && fail "backups listed an unreadable archive: $(cat "$work/out.txt")"
grep -q '^cut	' "$work/out.txt" && fail "backups listed a cut-off archive"
grep -qxF "Sicherung-März20110304101112	March 04, 2011 (10:11:12)	$(win_path "$backup")\\Sicherung-März20110304101112.zip	Sicherung-März20110304101112 holds 1 key and 2 values." \
    "$work/out.txt" || fail "backups line for a non-ASCII title: $(grep Sicherung "$work/out.txt")"

# On a console (a terminal here) the text goes out as characters, so the
# columns stay apart; before, UTF-8 bytes in the console's code page ran the
# name into the date.
script -qc "$run $(printf '%q' "$app/veltrane-cli.exe") backups" /dev/null | tr -d '\r' |
    sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' >"$work/console.txt"
grep -q '^Sicherung-März20110304101112  *March 04, 2011 (10:11:12)  *Z:' "$work/console.txt" ||
    fail "backups on a console: $(grep -a Sicherung "$work/console.txt")"

# import: nothing importable is an error; a name is a file of the current folder.
printf '' >"$files/empty.reg"
reg_file "$files/header.reg" "$header
"
while IFS='|' read -r file rc words; do
    [ -n "$file" ] || continue
    cli_both import "$(win_path "$files/$file")"
    got=$?
    [ "$got" = "$rc" ] || fail "import $file exited $got, expected $rc: $(said)"
    grep -qF "$words" <(said) || fail "import $file said '$(said)', expected '$words'"
done <<'CASES'
junk.reg|1|nothing importable found
empty.reg|1|nothing importable found
header.reg|1|nothing importable found
skips.reg|3|skipped 1 malformed line (the first is line 5)
deletes.reg|0|keys written: 1, values written: 1, deletions: 1
CASES
reg_has 'HKCU\Software\VtVictim' name && fail "import did not carry out the delete lines"
reg_file "$c_drive/windows/system32/vt_probe.reg" "$header

[HKEY_CURRENT_USER\\Software\\VtProbe]
\"found\"=\"on the search path\"
"
(cd "$files" && cli_both import vt_probe.reg)
rc=$?
[ "$rc" = 1 ] || fail "import of a name missing from the current folder exited $rc"
reg_has 'HKCU\Software\VtProbe' && fail "import took a file from the search path"
cp "$c_drive/windows/system32/vt_probe.reg" "$files/"
(cd "$files" && cli_both import vt_probe.reg) || fail "import of a name in the current folder: $(said)"
reg_has 'HKCU\Software\VtProbe' found || fail "import of a name in the current folder wrote nothing"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
