#!/usr/bin/env python3
"""Builds a registry shaped like a cluttered Windows machine in a throwaway
Wine prefix: a version 5.00 export file imported with regedit, the files that
the healthy entries point at, and a manifest of the findings planted.

  make-corpus.py --build BUILD --prefix PREFIX --out DIR [--size 1.0] [--seed 9] [--baseline] [--no-import]

The prefix is made (through BUILD/wine-run.sh) when it does not exist yet.
DIR receives corpus.reg and manifest.json."""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from corpus import classes, com, machine, user  # noqa: E402
from corpus.context import WINE_USER_SID, Corpus  # noqa: E402


def build(size, seed, stale_rate):
    c = Corpus(size, seed, stale_rate)
    classes.build_apps(c)
    com.build_com(c)
    classes.build_classes(c)
    classes.build_extensions(c)
    machine.build_app_paths(c)
    machine.build_shared_dlls(c)
    machine.build_help(c)
    machine.build_fonts(c)
    machine.build_services(c)
    machine.build_drivers(c)
    machine.build_uninstall(c)
    user.build_history(c)
    user.build_menu_order(c)
    user.build_sounds(c)
    user.build_user_trees(c)
    c.plant_empty_user_keys()
    return c


class DriveC:
    """Maps C:\\ paths onto the prefix's drive_c, matching existing names
    without regard to case as Wine does."""

    def __init__(self, prefix):
        self.root = os.path.join(prefix, "drive_c")
        self.listings = {}

    def resolve(self, win_path, make_dirs):
        parts = [p for p in win_path[3:].split("\\") if p]
        here = self.root
        for i, part in enumerate(parts):
            names = self.listings.get(here)
            if names is None:
                names = self.listings[here] = {n.lower(): n for n in os.listdir(here)} if os.path.isdir(here) else {}
            actual = names.get(part.lower())
            if actual is None:
                actual = names[part.lower()] = part
            here = os.path.join(here, actual)
            if make_dirs and i < len(parts) - 1 and not os.path.isdir(here):
                os.makedirs(here)
        return here

    def make_folder(self, win_path):
        path = self.resolve(win_path + "\\x", True)
        os.makedirs(os.path.dirname(path), exist_ok=True)

    def make_file(self, win_path):
        path = self.resolve(win_path, True)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(b"MZ corpus\n")


def wine(build_dir, prefix, *args):
    env = dict(os.environ, VELTRANE_WINEPREFIX=prefix)
    return subprocess.run([os.path.join(build_dir, "wine-run.sh")] + list(args), env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", type=float, default=1.0)
    ap.add_argument("--seed", type=int, default=9)
    ap.add_argument("--stale", type=float, default=0.05)
    ap.add_argument("--no-import", action="store_true")
    ap.add_argument("--baseline", action="store_true", help="scan the prefix before the import (baseline.json)")
    args = ap.parse_args()
    build_dir, prefix, out = (os.path.abspath(p) for p in (args.build, args.prefix, args.out))
    os.makedirs(out, exist_ok=True)

    t0 = time.time()
    c = build(args.size, args.seed, args.stale)
    reg_file = os.path.join(out, "corpus.reg")
    c.reg.write(reg_file)
    keys = sum(1 for _ in c.reg.walk())
    manifest = {"size": args.size, "seed": args.seed, "userSid": WINE_USER_SID, "keys": keys, "counts": c.counts,
                "files": len(c.files), "findings": c.findings}
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)
    print("corpus: %d keys, %d files, %d planted findings (%.1fs)" % (keys, len(c.files), len(c.findings),
                                                                       time.time() - t0))
    if args.no_import:
        return 0

    # Make the prefix first: its set-up replaces anything put there before.
    wine(build_dir, prefix, "cmd", "/c", "exit")
    drive = DriveC(prefix)
    for folder in sorted(c.folders.values()):
        drive.make_folder(folder)
    for path in sorted(c.files.values()):
        drive.make_file(path)
    cli = os.path.join(build_dir, "bin", "veltrane-cli.exe")
    if args.baseline and os.path.exists(cli):
        # What Wine's own registry yields, to tell it apart from the corpus.
        with open(os.path.join(out, "baseline.json"), "wb") as f:
            env = dict(os.environ, VELTRANE_WINEPREFIX=prefix)
            subprocess.run([os.path.join(build_dir, "wine-run.sh"), cli, "scan", "--json"], env=env, stdout=f,
                           stderr=subprocess.DEVNULL)
    t1 = time.time()
    rc = wine(build_dir, prefix, "regedit", "/s", "Z:" + reg_file.replace("/", "\\"))
    print("imported into %s with regedit /s in %.1fs (exit %d)" % (prefix, time.time() - t1, rc))
    return rc


if __name__ == "__main__":
    sys.exit(main())
