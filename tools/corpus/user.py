"""Per-user data: dialog history, MUICache, UserAssist, start menu order,
sound events and deep trees of application settings."""

import codecs

from corpus.context import cu, lm
from corpus.regmodel import HKU, REG_BINARY, REG_DWORD, REG_EXPAND_SZ, REG_SZ

HIST = "historyResults"
MRU = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU"
MUICACHE = "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache"
USERASSIST = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\%s\\Count"
COUNTER_GUID = "{75048700-EF1F-11D0-9888-006097DEACF9}"
SHELL_FOLDERS = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"
MENU_ORDER = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu2\\Programs"
COMMON_PROGRAMS = "c:\\corpus\\startmenu\\common\\Programs"
USER_PROGRAMS = "c:\\corpus\\startmenu\\user\\Programs"


def build_history(c):
    letters = "abcdefghijklmnopqrst"
    for i in range(c.n(80)):
        ext = "*" if i == 0 else "q%04d" % i
        key = cu(MRU + "\\" + ext)
        c.count("OpenSaveMRU lists")
        if c.stale_kind("mrulist", ["empty"]):
            c.reg.key(key)
            c.plant(HIST, key, "", "REGISTRY_ERROR_27", 0)
            continue
        used = letters[: 3 + i % 17]
        for j, letter in enumerate(used):
            if c.stale_kind("mruentry", ["missing"]):
                c.reg.set(key, letter, "c:\\corpus\\docs\\gone\\doc%04d_%02d.%s" % (i, j, ext.strip("*") or "txt"))
                c.plant(HIST, key, letter, "REGISTRY_ERROR_27", 1)
            else:
                c.reg.set(key, letter, c.file("c:\\corpus\\docs\\doc%04d_%02d.%s" % (i, j, ext.strip("*") or "txt")))
        c.reg.set(key, "MRUList", used[::-1])

    key = cu(MUICACHE)
    c.reg.set(key, "LangID", b"\x09\x04", REG_BINARY)
    c.reg.set(key, "@shell32.dll,-21787", "Corp shell string")
    for i in range(c.n(400)):
        c.count("MUICache entries")
        if c.stale_kind("muicache", ["missing"]):
            path = "c:\\corpus\\gone\\tool%04d.exe" % i
            c.plant(HIST, key, path, "REGISTRY_ERROR_27", 1)
        else:
            path = c.file("c:\\corpus\\tools\\tool%04d.exe" % i)
        c.reg.set(key, path, "Corp Tool %d" % i)

    key = cu(USERASSIST % COUNTER_GUID)
    for i in range(c.n(300)):
        name = codecs.encode("UEME_RUNPATH:c:\\corpus\\tools\\tool%04d.exe" % i, "rot13")
        c.reg.set(key, name, bytes([i % 256, 0, 0, 0, 6, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0]), REG_BINARY)
        c.plant(HIST, key, name, "REGISTRY_ERROR_11", 1)
        c.count("UserAssist counters")
    c.reg.set(cu(USERASSIST % "{5E6AB780-7743-11CF-A12B-00AA004AE837}"), "HRZR_PGYFRFFVBA", b"\0" * 16, REG_BINARY)


def build_menu_order(c):
    c.reg.set(lm(SHELL_FOLDERS), "Common Programs", COMMON_PROGRAMS)
    c.reg.set(cu(SHELL_FOLDERS), "Programs", USER_PROGRAMS)
    c.folder(COMMON_PROGRAMS)
    c.folder(USER_PROGRAMS)
    for i in range(c.n(150)):
        name = "Corp Suite %03d" % i
        key = cu(MENU_ORDER + "\\" + name)
        c.count("MenuOrder folders")
        kind = c.stale_kind("menuorder", ["gone", "case", "shortcut", "nested"])
        if kind == "case":
            c.folder(COMMON_PROGRAMS + "\\" + name)
            key = cu(MENU_ORDER + "\\" + name.lower())
        elif kind == "shortcut":
            c.file(USER_PROGRAMS + "\\" + name)  # a file, not a folder
        elif kind == "nested":
            c.folder(USER_PROGRAMS + "\\Corp Group\\" + name)
        elif kind is None:
            c.folder((COMMON_PROGRAMS if i % 3 else USER_PROGRAMS) + "\\" + name)
        c.reg.set(key, "Order", bytes([8, 0, 0, 0, 2, 0, 0, 0, i % 256, 0, 0, 0]), REG_BINARY)
        if i % 4 == 0:
            c.reg.set(key + "\\Accessories", "Order", b"\x08\x00\x00\x00", REG_BINARY)
        if kind:
            c.plant("startMenuResults", key, "", "REGISTRY_ERROR_22", 0)
    c.folder(USER_PROGRAMS + "\\Corp Group")
    c.reg.set(cu(MENU_ORDER + "\\Corp Group"), "Order", b"\x08\x00\x00\x00", REG_BINARY)


def build_sounds(c):
    events = ["Open", "Close", "Minimize", "Maximize", "Notify", "Alert", "Save", "Error", "Start", "Stop", "Sync",
              "Done"]
    for a in range(c.n(40)):
        for e, event in enumerate(events):
            base = cu("AppEvents\\Schemes\\Apps\\CorpApp%02d\\Corp%s" % (a, event))
            c.reg.set(base, "", "%s event" % event)
            for scheme in (".Current", ".Default"):
                key = base + "\\" + scheme
                c.count("sound entries")
                kind = c.stale_kind("sound", ["missing", "env", "bare"])
                n = a * 100 + e
                if kind == "missing":
                    c.reg.set(key, "", "c:\\corpus\\gone\\snd%04d.wav" % n)
                elif kind == "env":
                    c.reg.set(key, "", "%%SystemRoot%%\\media\\corpgone%04d.wav" % n, REG_EXPAND_SZ)
                elif kind == "bare":
                    c.reg.set(key, "", "corpbare%04d.wav" % n)
                elif (a + e) % 6 == 0:
                    c.reg.set(key, "", "")  # no sound
                elif (a + e) % 6 == 1:
                    c.file("c:\\windows\\media\\corp%04d.wav" % n)
                    c.reg.set(key, "", "%%SystemRoot%%\\media\\corp%04d.wav" % n, REG_EXPAND_SZ)
                else:
                    c.reg.set(key, "", '"%s"' % c.file("c:\\corpus\\media\\snd%04d.wav" % n))
                if kind:
                    c.plant("soundResults", key, "", "REGISTRY_ERROR_27", 1)
            if e % 4 == 0:
                # Named schemes are never examined.
                c.reg.set(base + "\\.None", "", "c:\\corpus\\gone\\none.wav")


def build_user_trees(c):
    """Vendor settings trees, some of them deep; a few leaves are left empty."""
    rng = c.rng
    target = c.n(15000)
    made = 0
    v = 0
    while made < target:
        root = cu("Software\\CorpVendor%03d" % v)
        stack = [(root, 0)]
        vendor_keys = 0
        cap = rng.choice([40, 120, 300, 900])
        while stack and made < target and vendor_keys < cap:
            path, depth = stack.pop()
            made += 1
            vendor_keys += 1
            if depth > 0 and rng.random() < c.stale_rate / 2 and depth >= 2:
                c.reg.key(path)  # an empty leaf
                continue
            for j in range(rng.randint(1, 4)):
                c.reg.set(path, "Setting%d" % j, rng.choice(["1", "0", "c:\\corpus\\data", "Corp"]))
            if j == 3:
                c.reg.set(path, "Flags", rng.randint(0, 255), REG_DWORD)
            width = 0 if depth >= 11 else rng.choice([0, 1, 2, 3, 5, 8] if depth < 4 else [0, 0, 1, 2])
            for k in range(width):
                stack.append((path + "\\%s%02d" % (rng.choice(["Options", "Recent", "Window", "Item", "Plugin"]), k),
                              depth + 1))
        v += 1
    c.count("user tree keys", made)
    for i in range(c.n(100)):
        key = HKU + "\\.Default\\Software\\CorpDefault\\Profile%03d" % i
        if i % 20 == 7:
            c.reg.key(key)
        else:
            c.reg.set(key, "Mode", i, REG_DWORD)
