#!/usr/bin/env python3
"""Reads every #include "..." in the source folders and prints each one that
runs up the layers, as file:line -> header; exits 1 when there is one.

  include_layers.py [ROOT]          (default: the checkout this script is in)

A folder may include its own layer and any layer below it:
  base < registry < scan, checks < repair < ui < app, res < cli
The folder says the layer: the main window and its pages are app/. tests/, bench/
and tools/ may include anything, so they are not read. A header that is in no
layer (the generated Version.h) may be included from anywhere."""

import os
import re
import sys

LAYERS = {
    "base": 0,
    "registry": 1,
    "scan": 2, "checks": 2,
    "repair": 3,
    "ui": 4,
    "app": 5, "res": 5,
    "cli": 6,
}
SOURCE_FOLDERS = ("base", "registry", "scan", "checks", "repair", "ui", "app", "res", "cli")
EXTENSIONS = (".h", ".cpp", ".rc", ".rc2")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(relative):
    """The layer name of a file given relative to the root, or None."""
    parts = relative.replace(os.sep, "/").split("/")
    if len(parts) < 2 or parts[0] not in LAYERS:
        return None
    return parts[0]


def resolve(root, including, header):
    """The included file relative to the root: a folder-qualified name from the
    root ("scan/IgnoreList.h"), otherwise beside the including file."""
    if os.path.exists(os.path.join(root, header)) or header.split("/")[0] in LAYERS:
        return os.path.normpath(header)
    beside = os.path.normpath(os.path.join(os.path.dirname(including), header))
    return beside if os.path.exists(os.path.join(root, beside)) else None


def offences(root):
    found = []
    for folder in SOURCE_FOLDERS:
        for directory, _, names in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(names):
                if not name.endswith(EXTENSIONS):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                own = layer_of(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, path, match.group(1))
                        theirs = layer_of(target) if target else None
                        if theirs and (LAYERS[theirs] > LAYERS[own]):
                            found.append("%s:%d -> %s (%s may not include %s)" %
                                         (path.replace(os.sep, "/"), number, match.group(1), own, theirs))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = offences(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print("%d include(s) run up the layers" % len(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
