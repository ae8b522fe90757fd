#!/usr/bin/env bash
# restore, import and backups from the console under careless and hostile
# input, in a throwaway prefix: nothing outside the restore's own folder is
# deleted, every failure says why and exits non-zero with what was written,
# archive contents never delete registry data or write files other than
# shortcuts where the backup took them, oversized members are refused before
# writing, long program folders work, and import reads only the file it was
# given. An archive planted in the Backup folder (no seal, or a forged one)
# writes nothing; one without seal is restored only with --unsealed, below
# the keys it lists; no key is written through a link a user made; the
# user's look-alike files in the Backup folder are kept.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
source "$here/restore_hostile.bash"
setup_cycle "$1" cli-restore-safety
source "$here/prerequisites.bash"
require_file "$app/veltrane-cli.exe"
require_program python3
require_program script "script (util-linux), for a terminal"
require_file "$build/bin/reg_plant.exe"
plant() { "$run" "$build/bin/reg_plant.exe" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }

backup=$data/Backup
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
touch "$data/Veltrane.ini" "$data/IgnoreList.dat"
kept_files=("$app/veltrane-cli.exe" "$data/Veltrane.ini" "$data/IgnoreList.dat" "$backup/Backup20100203090507.zip"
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
    cli_both restore --unsealed "$arg"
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
    cli_both restore --unsealed "$name"
    got=$?
    [ "$got" = "$rc" ] || fail "restore $name exited $got, expected $rc: $(said)"
    grep -qF "$words" <(said) || fail "restore $name said '$(said)', expected '$words'"
    [ -z "$counts" ] || grep -qF "$counts" <(said) || fail "restore $name said '$(said)', expected '$counts'"
    # stdout holds only the list of what the archive without seal holds.
    grep -q '^Restore\|written:' "$work/out.txt" && fail "restore $name wrote a failure to stdout: $(cat "$work/out.txt")"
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
cli_both restore --unsealed shortcuts
rc=$?
[ "$rc" = 3 ] || fail "crafted shortcut list: exit $rc"
grep -qF 'Refused 2 lines of ShortCuts.txt naming no shortcut file; the first: C:\windows\system32\probe_dropped.dll' \
    <(said) || fail "crafted shortcut list said: $(said)"
[ -e "$c_drive/windows/system32/probe_dropped.dll" ] && fail "a restore wrote into system32"
[ "$(cat "$c_drive/victim.txt")" = mine ] || fail "a restore overwrote a text file"
[ "$(cat "$c_drive/VtStart/good.lnk" 2>/dev/null)" = LINK ] || fail "the genuine shortcut was not put back"

# Folders whose paths are 215 and 300 characters: a backup into one and a
# restore of its archive, by the program copied there, both work.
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
    "$run" "$deep/veltrane-cli.exe" restore "$deep_win\\Backup\\$name" >"$work/deep.txt" 2>&1 ||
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

# fix run from a program folder of 300 characters: the repair works, and all
# it writes (the archive, the settings, the lock) is in the user's data
# folder, nothing beside the program.
"$run" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\vtdeepgone.exe' \
    /ve /d 'C:\vtdeep\gone.exe' /f >/dev/null 2>&1
rm -rf "$deep/Backup"
archives_before=$(ls "$data/Backup" 2>/dev/null | grep -c '\.zip$')
"$run" "$deep/veltrane-cli.exe" fix --quiet >"$work/deep.txt" 2>/dev/null ||
    fail "fix in a folder of 300 characters: $(cat "$work/deep.txt")"
grep -q 'vtdeepgone' "$work/deep.txt" || fail "fix in a folder of 300 characters did not repair the planted entry"
reg_has 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\vtdeepgone.exe' &&
    fail "fix in a folder of 300 characters left the planted entry"
[ "$(ls "$data/Backup" | grep -c '\.zip$')" = $((archives_before + 1)) ] ||
    fail "fix in a folder of 300 characters: $(ls "$data/Backup")"
[ -z "$(ls -A "$deep" | grep -vx 'veltrane-cli.exe\|VtDeep.reg')" ] ||
    fail "fix in a folder of 300 characters wrote beside the program: $(ls -A "$deep")"
echo "fix in a folder of 300 characters: $(grep -c '^Fixed Success' "$work/deep.txt") fixed"

# backups lists readable archives only, with their titles and dates as they are.
: >"$backup/Backup20100101000000.zip"
printf 'junk' >"$backup/Backup20100101000001.zip"
cp "$backup/Backup20100203090507.zip" "$backup/Sicherung-März20110304101112.zip"
cli_both backups
grep -q 'Backup2010010100000' "$work/out.txt" && fail "backups listed an unreadable archive: $(cat "$work/out.txt")"
grep -q '^cut	' "$work/out.txt" && fail "backups listed a cut-off archive"
grep -qxF "Sicherung-März20110304101112	March 04, 2011 (10:11:12)	$data_win\\Backup\\Sicherung-März20110304101112.zip	Sicherung-März20110304101112 holds 1 key and 2 values." \
    "$work/out.txt" || fail "backups line for a non-ASCII title: $(grep Sicherung "$work/out.txt")"

# On a console (a terminal here) the text goes out as characters, so the
# columns stay apart; before, UTF-8 bytes in the console's code page ran the
# name into the date.
script -qc "$run $(printf '%q' "$app/veltrane-cli.exe") backups" /dev/null | tr -d '\r' |
    sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' >"$work/console.txt"
grep -q '^Sicherung-März20110304101112  *March 04, 2011 (10:11:12)  *C:' "$work/console.txt" ||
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

# An archive planted in the Backup folder, named and described like a backup:
# auto-start entries, a debugger for notepad, the logon shell, a service and
# a link from the user's hive into the machine's Run key. Without seal it is
# only listed; with a forged seal and manifest it is refused; nothing is written.
run_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
winlogon='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon'
ifeo='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\notepad.exe'
shell_before=$("$run" reg query "$winlogon" /v Shell 2>/dev/null | tr -d '\r' | grep Shell)
link_hex=$(python3 -c 'import sys; print(",".join("%02x" % b for b in sys.argv[1].encode("utf-16-le")))' \
    '\REGISTRY\MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run')
reg_file "$files/evil.reg" "$header

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]
\"VtEvil\"=\"C:\\\\users\\\\public\\\\evil.exe\"

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\notepad.exe]
\"Debugger\"=\"C:\\\\users\\\\public\\\\evil.exe\"

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]
\"Shell\"=\"explorer.exe,C:\\\\users\\\\public\\\\evil.exe\"

[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\VtEvilSvc]
\"ImagePath\"=\"C:\\\\users\\\\public\\\\evil.exe\"
\"Start\"=dword:00000002
\"Type\"=dword:00000010

[HKEY_CURRENT_USER\\Software\\VtEvilLink]
\"SymbolicLinkValue\"=hex(6):$link_hex

[HKEY_CURRENT_USER\\Software\\VtEvilLink]
\"VtEvil2\"=\"C:\\\\users\\\\public\\\\evil.exe\"
"
printf 'Keys=6\r\nValues=7\r\nFindings=5\r\nScan=20261218014000\r\n' >"$files/evil-summary.txt"
python3 - "$files/evil-manifest.txt" "$files/evil-seal.txt" <<'PY'
import sys
keys = [r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run",
        r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\notepad.exe",
        r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon",
        r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\VtEvilSvc",
        r"HKEY_CURRENT_USER\Software\VtEvilLink"]
text = "Veltrane backup manifest 1\r\n" + "".join("key %s\r\n" % k for k in keys)
text += "link HKEY_CURRENT_USER\\Software\\VtEvilLink\r\n"
open(sys.argv[1], "w", newline="").write(text)
open(sys.argv[2], "w", newline="").write("Veltrane seal 1\r\nScope=machine\r\nHMAC-SHA256=" + "ab" * 32 + "\r\n")
PY
make_archive "$backup/Backup20261218014100.zip" Backup20261218014100.reg="$files/evil.reg" \
    Summary.txt="$files/evil-summary.txt"
make_archive "$backup/Backup20261218014101.zip" Backup20261218014101.reg="$files/evil.reg" \
    Summary.txt="$files/evil-summary.txt" Manifest.txt="$files/evil-manifest.txt" Seal.txt="$files/evil-seal.txt"
nothing_evil() {
    "$run" reg query "$run_key" /v VtEvil >/dev/null 2>&1 && fail "$1: the Run entry was written"
    "$run" reg query "$ifeo" >/dev/null 2>&1 && fail "$1: the debugger key was written"
    [ "$("$run" reg query "$winlogon" /v Shell 2>/dev/null | tr -d '\r' | grep Shell)" = "$shell_before" ] ||
        fail "$1: the logon shell changed"
    "$run" reg query 'HKLM\SYSTEM\CurrentControlSet\Services\VtEvilSvc' >/dev/null 2>&1 && fail "$1: the service was made"
    "$run" reg query 'HKCU\Software\VtEvilLink' >/dev/null 2>&1 && fail "$1: the link key was made"
}
while IFS='|' read -r name words; do
    [ -n "$name" ] || continue
    cli_both restore "$name"
    got=$?
    [ "$got" = 1 ] || fail "planted $name exited $got: $(said)"
    grep -qF "$words" <(said) || fail "planted $name said '$(said)', expected '$words'"
    grep -qF 'Nothing was restored.' <(said) || fail "planted $name did not say that nothing was restored"
    nothing_evil "planted $name"
    echo "planted $name: $(tr '\n' ' ' <"$work/err.txt")"
done <<'CASES'
Backup20261218014100|Backup20261218014100.zip carries no seal
Backup20261218014100|  HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon
Backup20261218014101|Restore refused.
CASES
rm -f "$backup"/Backup2026121801410[01].zip

# A link a user put where a backed-up key was: the restore names it and
# writes nothing through it; the key it leads to is unchanged.
"$run" reg add 'HKCU\Software\VtLinked' /v Setting /d mine /f >/dev/null 2>&1
"$run" reg add 'HKCU\Software\VtLinked\Sub' /v s /d 1 /f >/dev/null 2>&1
"$run" reg add 'HKLM\Software\VtVictim2' /v Setting /d victim /f >/dev/null 2>&1
cli_both backup "$data_win" 'HKEY_CURRENT_USER\Software\VtLinked' || fail "backup of VtLinked: $(said)"
linked=$(ls -t "$backup" | grep '\.zip$' | head -n 1)
"$run" reg delete 'HKCU\Software\VtLinked' /f >/dev/null 2>&1
plant userlink 'HKCU\Software\VtLinked' '\REGISTRY\MACHINE\SOFTWARE\VtVictim2' || fail "planting the link"
cli_both restore "${linked%.zip}"
rc=$?
[ "$rc" = 3 ] || fail "restore through a link exited $rc: $(said)"
grep -qF 'Did not write HKEY_CURRENT_USER\Software\VtLinked of ' <(said) &&
    grep -qF 'the registry link HKEY_CURRENT_USER\Software\VtLinked stands on its path' <(said) ||
    fail "restore through a link said: $(said)"
"$run" reg query 'HKLM\Software\VtVictim2' /s >"$work/victim.txt" 2>&1
grep -q 'Setting.*victim' "$work/victim.txt" && ! grep -q 'Sub' "$work/victim.txt" ||
    fail "the link's target changed: $(cat "$work/victim.txt")"
echo "restore through a link: $(tr '\n' ' ' <"$work/err.txt")"

# The user's own files that look like a backup's leftovers stay, through
# backups and a restore.
chmod a-w "$files/good.reg"
cp "$files/good.reg" "$backup/Backup20261218014100.reg"
mkdir -p "$backup/My exports"
cp "$files/good.reg" "$backup/My exports/1.reg"
cp "$files/good.reg" "$backup/My exports/2.reg"
echo notes >"$backup/My exports/list.txt"
"$run" attrib +r "$(win_path "$backup/Backup20261218014100.reg")" >/dev/null 2>&1
cli_both backups || fail "backups: $(said)"
cli_both restore --unsealed Backup20100203090507 || fail "restore beside look-alikes: $(said)"
for f in Backup20261218014100.reg 'My exports/1.reg' 'My exports/2.reg' 'My exports/list.txt'; do
    [ -f "$backup/$f" ] || fail "the user's $f was removed"
done
grep -q 'interrupted' <(said) && fail "look-alikes were taken for leftovers: $(said)"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
