"""Shared state of one corpus build: the registry tree, the files to create,
the planted findings and the pools of names that healthy entries point at."""

import random
import uuid

from corpus.regmodel import HKCR, HKCU, HKLM, HKU, Registry

# HKEY_CURRENT_USER as the empty user key walk sees it below HKEY_USERS.
WINE_USER_SID = "S-1-5-21-0-0-0-1000"


class Corpus:
    def __init__(self, size, seed, stale_rate):
        self.size = size
        self.rng = random.Random(seed)
        self.stale_rate = stale_rate
        self.reg = Registry()
        self.files = {}  # Windows paths of files to create, by their lower-case form
        self.folders = {}
        self.findings = []
        self.counts = {}
        self.kind_counters = {}
        self.apps = []  # existing programs: (file name, full path)
        self.clsids = []  # registered class identifiers
        self.plain_classes = []
        self.dotted_classes = []

    def n(self, default):
        return max(1, int(round(default * self.size)))

    def count(self, what, k=1):
        self.counts[what] = self.counts.get(what, 0) + k

    def guid(self):
        return "{%s}" % str(uuid.UUID(int=self.rng.getrandbits(128), version=4)).upper()

    def stale_kind(self, category, kinds):
        """None for a healthy entry; otherwise the next way of being stale, in
        rotation so that every way occurs."""
        if self.rng.random() >= self.stale_rate:
            return None
        i = self.kind_counters.get(category, 0)
        self.kind_counters[category] = i + 1
        return kinds[i % len(kinds)]

    def file(self, path):
        """Registers a file that must exist; returns the path."""
        self.files.setdefault(path.lower(), path)
        return path

    def folder(self, path):
        self.folders.setdefault(path.lower(), path)
        return path

    def plant(self, lst, key_path, value_name, code, kind):
        self.findings.append(
            {"list": lst, "keyPath": key_path, "valueName": value_name, "errorCode": code, "kind": kind})

    def app(self):
        return self.rng.choice(self.apps)

    def plant_empty_user_keys(self):
        """Every tree of the people's hives that ends up holding no value at
        all is one finding of the empty user key walk, at its top (a hive's
        root is never one)."""
        keys = {}
        for path, node in self.reg.walk():
            if path.startswith(HKCU + "\\"):
                keys[HKU + "\\" + WINE_USER_SID + path[len(HKCU):]] = node
            elif path.upper().startswith(HKU + "\\S-1-5-21-") and "\\" in path[len(HKU) + 1:]:
                keys[path] = node  # people's accounts only, as the walk
        empty = {}
        # Deepest first: a key's subtrees are decided before the key.
        for path in sorted(keys, key=lambda p: -p.count("\\")):
            node = keys[path]
            empty[path] = not node.values and all(empty.get(path + "\\" + c.name, False)
                                                  for c in node.children.values())
        # A key another list already names is listed there (the scan lists a key once).
        def in_hive(key_path):
            return HKU + "\\" + WINE_USER_SID + key_path[len(HKCU):] if key_path.startswith(HKCU + "\\") else key_path
        named = {in_hive(f["keyPath"]).lower() for f in self.findings if f["kind"] == 0}
        for path in sorted(keys):
            parent = path.rsplit("\\", 1)[0]
            if empty[path] and not empty.get(parent, False) and path.lower() not in named:
                self.plant("emptyUserKeyResults", path, "", "REGISTRY_ERROR_18", 0)


def cr(sub):
    return HKCR + "\\" + sub


def lm(sub):
    return HKLM + "\\" + sub


def cu(sub):
    return HKCU + "\\" + sub
