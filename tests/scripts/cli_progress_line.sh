#!/usr/bin/env bash
# veltrane-cli scan's progress on standard error, in a throwaway prefix. On a
# console (a pseudo-terminal that Wine's console host serves) it is one line
# rewritten in place: "<check>: N items examined, M found", every check
# named, the last figure the report's total, and the line cleared before the
# report. Redirected, standard error gets the group captions and no such line.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prerequisites.bash"
build=$(cd "$1" && pwd)
bin=$build/bin
require_file "$bin/veltrane-cli.exe"
require_program script "script (util-linux)"
require_program python3
run=$build/wine-run.sh
work=$build/cli-progress-line
rm -rf "$work" && mkdir -p "$work/prog"
# The program runs from a copy: what it writes beside itself stays out of the build.
cp "$bin/veltrane-cli.exe" "$work/prog/"
bin=$work/prog
export VELTRANE_WINEPREFIX=$work/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Standard error on the terminal, the report to a file.
script -qfec "\"$run\" \"$bin/veltrane-cli.exe\" scan >\"$work/report.txt\"" "$work/terminal.log" >/dev/null 2>&1 ||
    fail "scan on a console"
total=$(tr -d '\r' <"$work/report.txt" | sed -n 's/^Total: //p')
[ -n "$total" ] || fail "no total in the report: $(head -3 "$work/report.txt")"

result=$(python3 - "$work/terminal.log" "$total" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace", newline="").read()
text = text[text.index("\n") + 1:text.rindex("Script done")]  # script's own header and footer
text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text)            # the console host's cursor and erase codes
updates = [u for u in text.split("\r") if u.strip()]
shape = re.compile(r"^(.+): (\d+) items examined, (\d+) found *$")
bad = [u for u in updates if not shape.match(u)]
names = {shape.match(u).group(1) for u in updates if shape.match(u)}
problems = []
if bad: problems.append("lines not of the progress shape: %r" % bad[:3])
if "\n" in text.strip(): problems.append("more than one line")
for name in ("App Paths", "COM registrations", "Empty user keys"):
    if name not in names: problems.append("never named " + name)
if len(updates) < 14: problems.append("only %d updates" % len(updates))
if updates and shape.match(updates[-1]) and shape.match(updates[-1]).group(3) != sys.argv[2]:
    problems.append("last update %r, total %s" % (updates[-1], sys.argv[2]))
tail = text[text.rfind(" found") + 6:]  # the line is cleared: back to its start, nothing left
if "\r" not in tail or tail.split("\r")[-1].strip():
    problems.append("the line was not cleared: %r" % tail)
print("; ".join(problems) or "ok")
PY
)
[ "$result" = ok ] || fail "console progress: $result"
grep -q 'items examined' "$work/report.txt" && fail "progress in the report"

# Redirected: captions and item lines, never the in-place line.
"$run" "$bin/veltrane-cli.exe" scan >"$work/report2.txt" 2>"$work/stderr.txt" || fail "redirected scan"
grep -q '^== ' "$work/stderr.txt" || fail "no group caption when redirected: $(head -3 "$work/stderr.txt")"
grep -q 'items examined' "$work/stderr.txt" && fail "the in-place line when redirected"
cmp -s <(tr -d '\r' <"$work/report.txt") <(tr -d '\r' <"$work/report2.txt") || fail "the reports differ"

[ "$failures" = 0 ] && rm -rf "$work"
exit $((failures > 0))
