#!/usr/bin/env python3
"""Compares a `veltrane-cli scan --json` run with the findings that
make-corpus.py planted.

  compare-findings.py MANIFEST SCAN_JSON [--baseline BASELINE_JSON] [--show N] [--strict]

A finding is identified by its list, key path, value name and error code
(key paths and value names without regard to case). Findings of the baseline
(the same scan on the prefix before the corpus went in) are what Wine's own
registry holds; they count neither as planted nor as extra. --strict exits 1
when something planted was missed or something extra was found."""

import argparse
import collections
import json
import sys


def ident(f):
    return (f["list"], f["keyPath"].lower(), f["valueName"].lower(), f["errorCode"])


def load_findings(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)["findings"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("manifest")
    ap.add_argument("scan")
    ap.add_argument("--baseline")
    ap.add_argument("--show", type=int, default=5)
    ap.add_argument("--strict", action="store_true")
    args = ap.parse_args()

    with open(args.manifest, encoding="utf-8") as f:
        planted = collections.Counter(ident(x) for x in json.load(f)["findings"])
    found = collections.Counter(ident(x) for x in load_findings(args.scan))
    baseline = collections.Counter(ident(x) for x in load_findings(args.baseline)) if args.baseline else {}

    missed = planted - found
    extra = found - planted - collections.Counter(baseline)
    lists = sorted({k[0] for k in planted} | {k[0] for k in found})
    print("%-20s %8s %8s %8s %8s" % ("list", "planted", "found", "missed", "extra"))
    for name in lists:
        def total(counter):
            return sum(n for k, n in counter.items() if k[0] == name)
        print("%-20s %8d %8d %8d %8d" % (name, total(planted), total(found), total(missed), total(extra)))
    print("%-20s %8d %8d %8d %8d" % ("all", sum(planted.values()), sum(found.values()), sum(missed.values()),
                                     sum(extra.values())))
    if args.baseline:
        print("baseline (Wine's own registry): %d findings, not counted as extra" % sum(baseline.values()))
    for title, counter in (("missed", missed), ("extra", extra)):
        by_code = collections.Counter()
        for k, n in counter.items():
            by_code[(k[0], k[3])] += n
        for (lst, code), n in sorted(by_code.items()):
            samples = [k for k in counter if k[0] == lst and k[3] == code][: args.show]
            print("%s %s %s: %d" % (title, lst, code, n))
            for s in samples:
                print("    %s | %s" % (s[1], s[2]))
    return 1 if args.strict and (missed or extra) else 0


if __name__ == "__main__":
    sys.exit(main())
