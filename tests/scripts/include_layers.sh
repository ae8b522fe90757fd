#!/usr/bin/env bash
# No #include "..." in the source folders runs up the layers
# (tools/include_layers.py: base < registry < scan, checks < repair < ui <
# app, res < cli). The checker itself is tried on a copy of the tree
# with upward includes planted: it must name each one as file:line -> header,
# and accept the includes the layers allow.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/prerequisites.bash"
require_program python3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! out=$(python3 "$root/tools/include_layers.py" "$root"); then
    fail "includes run up the layers:"
    echo "$out"
fi

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for d in base registry scan checks repair ui app res cli; do cp -r "$root/$d" "$copy/"; done
# file, include to add, whether the checker must refuse it.
planted=(
    "base/FilePath.cpp|registry/NtRegistry.h|refused"
    "registry/NtRegistry.cpp|scan/PathUtil.h|refused"
    "checks/CheckText.cpp|repair/Backup.h|refused"
    "repair/Backup.cpp|app/DlgFix.h|refused"       # the engine may not include a page
    "ui/Page.cpp|res/resource.h|refused"
    "app/DEFApp.cpp|cli/CliCommands.h|refused"
    "scan/PathUtil.cpp|checks/CheckText.h|allowed"  # one layer
    "ui/CheckListView.cpp|app/DlgFix.h|refused"     # a control may not include a page
    "app/DlgFix.cpp|ui/PageHost.h|allowed"
    "app/DEFDlg.cpp|app/DlgFix.h|allowed"           # the main window holds the pages
    "cli/CliMain.cpp|base/FilePath.h|allowed"
)
for p in "${planted[@]}"; do
    IFS='|' read -r file header verdict <<<"$p"
    [ -f "$copy/$file" ] || { fail "no $file to plant into"; continue; }
    lines=$(wc -l <"$copy/$file")
    cp "$copy/$file" "$copy/$file.orig"
    printf '#include "%s"\n' "$header" >>"$copy/$file"
    if out=$(python3 "$root/tools/include_layers.py" "$copy"); then status=0; else status=$?; fi
    mv "$copy/$file.orig" "$copy/$file"
    expected="$file:$((lines + 1)) -> $header"
    if [ "$verdict" = refused ]; then
        [ "$status" -eq 1 ] || fail "$file including $header: exit $status, not 1"
        grep -q "^$expected " <<<"$out" || fail "$file including $header not named as $expected: $out"
        [ "$(grep -c ' -> ' <<<"$out")" -eq 1 ] || fail "$file including $header: other lines named too: $out"
    else
        [ "$status" -eq 0 ] || fail "$file including $header refused: $out"
    fi
done

# A header named beside the including file (as the resource scripts do) is found there.
printf '#include "../app/DEFApp.h"\n' >>"$copy/registry/RegKeyPath.cpp"
out=$(python3 "$root/tools/include_layers.py" "$copy") && fail "a relative upward include was let through"
grep -q '^registry/RegKeyPath.cpp:[0-9]* -> \.\./app/DEFApp.h ' <<<"$out" || fail "a relative upward include was not named: $out"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
