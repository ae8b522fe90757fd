#!/usr/bin/env bash
# veltrane-cli explains itself: --help (and -h, /?, no arguments) lists the
# commands in their fixed order with the exit codes, and is what the README's
# console section shows; help COMMAND and COMMAND --help give the command's
# usage and an example; --version is the project's version; an unknown
# command or option gets the usage on standard error and exit 2; a console
# shows the same texts. A backup that cannot be written says that it failed,
# never that it finished.
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prerequisites.bash"
require_file "$build/bin/veltrane-cli.exe"
work=$(mktemp -d "$build/cli-help.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$build/bin/veltrane-cli.exe" "$work/"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run NAME ARGS...: stdout and stderr into $work/NAME.out and .err (line ends
# as a Unix tool reads them); the exit code in $rc.
run() {
    local name=$1
    shift
    "$build/wine-run.sh" "$work/veltrane-cli.exe" "$@" >"$work/$name.raw" 2>"$work/$name.rawerr"
    rc=$?
    tr -d '\r' <"$work/$name.raw" >"$work/$name.out"
    tr -d '\r' <"$work/$name.rawerr" >"$work/$name.err"
}

run help --help
[ "$rc" = 0 ] || fail "--help exits with $rc"
[ -s "$work/help.err" ] && fail "--help writes to standard error: $(cat "$work/help.err")"
for form in -h '/?' ''; do
    if [ -n "$form" ]; then run other "$form"; else run other; fi
    [ "$rc" = 0 ] || fail "'$form' exits with $rc"
    cmp -s "$work/help.out" "$work/other.out" || fail "'$form' prints another text than --help"
done
cat "$work/help.out"

# The commands in their order, and each of them registered.
commands=$(sed -n '/^Commands:/,/^$/p' "$work/help.out" | awk 'NF && !/^Commands:/ {print $1}' | tr '\n' ' ')
[ "$commands" = "scan fix ignore backup backups restore export import " ] || fail "commands listed: $commands"
for code in 0 1 2 3; do
    grep -Eq "^  $code  [A-Z]" "$work/help.out" || fail "exit code $code is not explained"
done
grep -q 'some findings were not repaired' "$work/help.out" || fail "exit 3 does not mention unrepaired findings"
awk 'length > 80' "$work/help.out" | grep -q . && fail "lines wider than a console: $(awk 'length > 80' "$work/help.out")"

# The README's console section shows exactly this text.
sed -n '/^## The console program/,/^## /p' "$here/../../README.md" |
    awk '/^    / {started = 1} started && !/^    / && NF {exit} started' | sed -e 's/^    //' -e '${/^$/d;}' \
        >"$work/readme.txt"
if ! diff "$work/readme.txt" "$work/help.out" >"$work/readme.diff"; then
    fail "the README's console section differs from --help (README <, --help >):"
    cat "$work/readme.diff"
fi

# Each command's own help, both ways, with its usage and a runnable example.
for command in $commands; do
    run one help "$command"
    [ "$rc" = 0 ] || fail "help $command exits with $rc"
    run two "$command" --help
    [ "$rc" = 0 ] || fail "$command --help exits with $rc"
    cmp -s "$work/one.out" "$work/two.out" || fail "help $command and $command --help differ"
    head -n 1 "$work/one.out" | grep -q "^usage: veltrane-cli $command\b" || fail "help $command: $(head -n 1 "$work/one.out")"
    grep -A1 '^Example:' "$work/one.out" | grep -q "^  veltrane-cli $command\b" || fail "help $command has no example"
    grep -q 'usage: veltrane-cli [A-Z]' "$work/one.out" && fail "help $command prints the general usage"
done
run one help scan
grep -q -- '--json' "$work/one.out" || fail "help scan does not explain --json"
run one fix --quiet -h
grep -q -- '--only LIST' "$work/one.out" || fail "fix --quiet -h does not give fix's help"

# The version is the project's.
want=$(sed -n 's/^project(Veltrane VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
run version --version
[ "$rc" = 0 ] && [ "$(cat "$work/version.out")" = "veltrane-cli $want" ] ||
    fail "--version: exit $rc, '$(cat "$work/version.out")', expected 'veltrane-cli $want'"

# What is not understood: usage on standard error, nothing on standard output, exit 2.
misuse() {  # what, expected text on stderr, arguments...
    local what=$1 text=$2
    shift 2
    run bad "$@"
    [ "$rc" = 2 ] || fail "$what: exit $rc, expected 2"
    [ -s "$work/bad.out" ] && fail "$what: prints on standard output: $(cat "$work/bad.out")"
    grep -qF "$text" "$work/bad.err" || fail "$what: standard error lacks '$text': $(cat "$work/bad.err")"
    grep -q '^usage: veltrane-cli' "$work/bad.err" || fail "$what: no usage on standard error"
    echo "$what: exit $rc: $(head -n 1 "$work/bad.err")"
}
misuse "unknown command" 'unknown command "frob"' frob
misuse "unknown option" 'unknown option "--frob"' --frob
misuse "help for an unknown command" 'unknown command "frob"' help frob
misuse "unknown option of a command" 'scan: unknown option "--jsn"' scan --jsn
misuse "a prefix of a known option" 'fix: unknown option "--on"' fix --on fontResults
misuse "missing argument" 'usage: veltrane-cli import FILE' import
misuse "--version after a command" 'scan: unknown option "--version"' scan --version

# On a console (a pseudo-terminal that Wine's console host serves) the same
# texts and exit codes.
require_program script "script (util-linux)"
require_program python3
on_console() {  # name, arguments...: what the console showed into $work/NAME.tty, the exit code in $rc
    local name=$1 args="" a
    shift
    for a in "$@"; do args+=" \"$a\""; done
    script -qfec "\"$build/wine-run.sh\" \"$work/veltrane-cli.exe\"$args" "$work/$name.log" >/dev/null 2>&1
    rc=$?
    python3 - "$work/$name.log" >"$work/$name.tty" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace", newline="").read()
text = text[text.index("\n") + 1:text.rindex("Script done")]  # script's own header and footer
text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text).replace("\r", "")  # the console host's codes
sys.stdout.write(text.rstrip("\n") + "\n")
PY
}
run one help fix
for check in "help 0 help.out --help" "one 0 one.out help fix" "version 0 version.out --version" \
    "bad 2 bad.err frob"; do
    set -- $check
    name=$1 want=$2 redirected=$3
    shift 3
    [ "$name" = bad ] && run bad frob
    on_console "$name" "$@"
    [ "$rc" = "$want" ] || fail "on a console, $*: exit $rc, expected $want"
    cmp -s "$work/$name.tty" "$work/$redirected" || {
        fail "on a console, $* shows another text than redirected:"
        diff "$work/$name.tty" "$work/$redirected" | head -10
    }
done

# A backup into a folder that cannot hold one (a file named Backup is in the
# way) says only that it failed, and why.
mkdir -p "$work/saves"
echo x >"$work/saves/Backup"
run backup backup "Z:${work//\//\\}\\saves" 'HKEY_CURRENT_USER\Software'
cat "$work/backup.out" "$work/backup.err"
[ "$rc" = 1 ] || fail "backup into a blocked folder: exit $rc, expected 1"
grep -qi 'finished' "$work/backup.out" "$work/backup.err" && fail "a failed backup says it finished"
grep -qF 'Backup failed: The backup archive could not be created.' "$work/backup.err" ||
    fail "a failed backup does not say why"
[ -s "$work/backup.out" ] && fail "a failed backup prints an archive: $(cat "$work/backup.out")"

[ "$failures" = 0 ] && echo "all console help checks passed"
exit $((failures > 0))
