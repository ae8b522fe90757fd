"""File classes, extensions, Applications and Explorer's per-user FileExts."""

from corpus.context import cr, cu
from corpus.regmodel import REG_EXPAND_SZ, REG_NONE, REG_SZ

CLS = "classResults"
EXT = "fileExtResults"
FILEEXTS = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts"


def build_apps(c):
    for i in range(max(6, c.n(300))):
        name = "corpapp%03d.exe" % i
        path = c.file("c:\\corpus\\apps\\" + name)
        c.apps.append((name, path))
        if i % 5:
            c.reg.set(cr("Applications\\" + name), "FriendlyAppName", "Corp App %d" % i)
            c.reg.set(cr("Applications\\%s\\shell\\open\\command" % name), "", '"%s" "%%1"' % path)


def listed_app(c, i):
    """A program that has a key under Applications."""
    j = (i * 7) % len(c.apps)
    return c.apps[j + 1 if j % 5 == 0 and j + 1 < len(c.apps) else j][0]


def command_line(c, i):
    name, path = c.app()
    return [
        '"%s" "%%1"' % path,
        "%s %%1" % path,
        "rundll32.exe shell32.dll,OpenAs_RunDLL %1",
        "notepad.exe %1",
        '"%s" /dde' % path,
    ][i % 5]


def healthy_verb(c, key, verb, i):
    c.reg.set(key + "\\shell\\%s\\command" % verb, "", command_line(c, i))
    if i % 7 == 0:
        c.reg.set(key + "\\shell\\%s\\ddeexec" % verb, "", "[open(\"%1\")]")


def build_class(c, name, i, dotted_targets):
    rng = c.rng
    key = cr(name)
    c.reg.set(key, "", "Corp document type %d" % i)
    kinds = ["icon_missing", "icon_novalues", "cmd_single", "cmd_two", "cmd_novalues", "cmd_emptydefault",
             "shell_empty", "verb_nocmd", "clsid_unreg", "clsid_empty", "clsid_novalues", "curver", "deep_icon"]
    kind = c.stale_kind("class", kinds)
    if kind == "icon_missing":
        c.reg.set(key + "\\DefaultIcon", "", "c:\\corpus\\gone\\icons%05d.dll,3" % i)
        c.plant(CLS, key + "\\DefaultIcon", "", "REGISTRY_ERROR_4", 0)
    elif kind == "icon_novalues":
        c.reg.key(key + "\\DefaultIcon")
        c.plant(CLS, key + "\\DefaultIcon", "", "REGISTRY_ERROR_5", 0)
    elif i % 6:
        icon = ["%s,%d" % (c.app()[1], i % 4), "%SystemRoot%\\system32\\shell32.dll,-3", "%1",
                '"%s",0' % c.app()[1]][i % 4]
        c.reg.set(key + "\\DefaultIcon", "", icon, REG_EXPAND_SZ if "%Sys" in icon else REG_SZ)

    shell = key + "\\shell"
    if kind == "cmd_single":
        c.reg.set(shell + "\\open\\command", "", "c:\\corpus\\gone\\editor%05d.exe %%1" % i)
        c.plant(CLS, shell + "\\open\\command", "", "REGISTRY_ERROR_22", 0)
        c.plant(CLS, shell + "\\open", "", "REGISTRY_ERROR_6", 0)
        c.plant(CLS, shell, "", "REGISTRY_ERROR_7", 0)
    elif kind == "cmd_two":
        healthy_verb(c, key, "open", i)
        c.reg.set(shell + "\\print\\command", "", '"c:\\corpus\\gone\\printer%05d.exe" /p "%%1"' % i)
        c.plant(CLS, shell + "\\print\\command", "", "REGISTRY_ERROR_22", 0)
        c.plant(CLS, shell + "\\print", "", "REGISTRY_ERROR_6", 0)
    elif kind == "cmd_novalues":
        c.reg.key(shell + "\\open\\command")
        c.plant(CLS, shell + "\\open\\command", "", "REGISTRY_ERROR_16", 0)
        c.plant(CLS, shell + "\\open", "", "REGISTRY_ERROR_6", 0)
        c.plant(CLS, shell, "", "REGISTRY_ERROR_7", 0)
    elif kind == "cmd_emptydefault":
        healthy_verb(c, key, "open", i)
        c.reg.set(shell + "\\edit\\command", "", "")
        c.plant(CLS, shell + "\\edit\\command", "", "REGISTRY_ERROR_16", 1)
        c.plant(CLS, shell + "\\edit", "", "REGISTRY_ERROR_6", 0)
    elif kind == "shell_empty":
        c.reg.key(shell)
        c.plant(CLS, shell, "", "REGISTRY_ERROR_6", 0)
    elif kind == "verb_nocmd":
        healthy_verb(c, key, "open", i)
        c.reg.key(shell + "\\edit")
        c.plant(CLS, shell + "\\edit", "", "REGISTRY_ERROR_6", 0)
    elif i % 5:
        healthy_verb(c, key, "open", i)
        if i % 3 == 0:
            c.reg.set(shell + "\\open", "", "&Open")
            healthy_verb(c, key, "print", i + 1)
        if i % 4 == 0:
            c.reg.set(shell, "", "open")

    if kind == "clsid_unreg":
        c.reg.set(key + "\\CLSID", "", c.guid())
        c.plant(CLS, key + "\\CLSID", "", "REGISTRY_ERROR_29", 0)
    elif kind == "clsid_empty":
        c.reg.set(key + "\\CLSID", "", "")
        c.plant(CLS, key + "\\CLSID", "", "REGISTRY_ERROR_29", 0)
    elif kind == "clsid_novalues":
        c.reg.key(key + "\\CLSID")
        c.plant(CLS, key + "\\CLSID", "", "REGISTRY_ERROR_29", 0)
    elif i % 9 == 0:
        g = rng.choice(c.clsids)
        c.reg.set(key + "\\CLSID", "", g.lower() if i % 2 else g)

    if kind == "curver":
        c.reg.set(key + "\\CurVer", "", "Corp.Gone%05d.1" % i)
        c.plant(CLS, key + "\\CurVer", "", "REGISTRY_ERROR_30", 0)
    elif dotted_targets:
        c.reg.set(key + "\\CurVer", "", dotted_targets)

    if kind == "deep_icon":
        c.reg.set(key + "\\protocol\\StdFileEditing\\server", "", c.app()[1])
        c.reg.set(key + "\\protocol\\StdFileEditing\\DefaultIcon", "", "c:\\corpus\\gone\\ole%05d.exe,1" % i)
        c.plant(CLS, key + "\\protocol\\StdFileEditing\\DefaultIcon", "", "REGISTRY_ERROR_4", 0)
    elif i % 10 == 0:
        c.reg.set(key + "\\protocol\\StdFileEditing\\server", "", c.app()[1])
        c.reg.set(key + "\\protocol\\StdFileEditing\\verb\\0", "", "&Edit,0,2")
    if i % 8 == 0:
        c.reg.set(key + "\\shellex\\PropertySheetHandlers\\CorpPage", "", rng.choice(c.clsids))
    c.count("class keys")


def build_classes(c):
    total = c.n(10000)
    plain = int(total * 0.4)
    for i in range(plain):
        name = "corpfile%05d" % i
        c.plain_classes.append(name)
        build_class(c, name, i, None)
    i = plain
    while i < total:
        base = "Corp%02d.Document%05d" % (i % 40, i)
        if i % 3 == 0 and i + 1 < total:
            build_class(c, base + ".1", i + 1, None)
            build_class(c, base, i, base + ".1")
            c.dotted_classes += [base, base + ".1"]
            i += 2
        else:
            build_class(c, base, i, None)
            c.dotted_classes.append(base)
            i += 1


def build_extensions(c):
    rng = c.rng
    kinds = ["ext_empty", "ext_missing_only", "ext_missing_sub", "ext_empty_default", "shellnew_empty",
             "shellnew_only", "owl_missing", "owp_missing", "ph_unreg"]
    classes = c.plain_classes + c.dotted_classes
    names = []
    for i in range(c.n(6000)):
        ext = ".q%04d" % i
        names.append(ext)
        key = cr(ext)
        c.count("extension keys")
        kind = c.stale_kind("extension", kinds)
        if kind == "ext_empty":
            c.reg.key(key)
            c.plant(EXT, key, "", "REGISTRY_ERROR_15", 0)
            continue
        if kind == "shellnew_only":
            c.reg.key(key + "\\ShellNew")
            c.plant(EXT, key + "\\ShellNew", "", "REGISTRY_ERROR_8", 0)
            c.plant(EXT, key, "", "REGISTRY_ERROR_4", 0)
            continue
        if kind == "ext_missing_only":
            c.reg.set(key, "", "CorpGone.File%05d" % i)
            c.plant(EXT, key, "", "REGISTRY_ERROR_21", 1)
            c.plant(EXT, key, "", "REGISTRY_ERROR_4", 0)
            continue
        if kind == "ext_missing_sub":
            c.reg.set(key, "", "corpgonefile%05d" % i)
            c.plant(EXT, key, "", "REGISTRY_ERROR_21", 1)
        elif kind == "ext_empty_default":
            c.reg.set(key, "", "")
            c.plant(EXT, key, "", "REGISTRY_ERROR_21", 1)
        else:
            target = rng.choice(classes)
            c.reg.set(key, "", target.upper() if i % 10 == 0 else target)
        c.reg.set(key, "Content Type", "application/x-corp-%d" % i)
        if i % 5 == 0:
            c.reg.set(key, "PerceivedType", rng.choice(["document", "text", "image"]))
        if kind == "shellnew_empty":
            c.reg.key(key + "\\ShellNew")
            c.plant(EXT, key + "\\ShellNew", "", "REGISTRY_ERROR_8", 0)
        elif i % 12 == 0:
            c.reg.set(key + "\\ShellNew", "NullFile", "")
        if kind == "owl_missing":
            entry = "corpgone%05d.exe" % i
            c.reg.key(key + "\\OpenWithList\\" + entry)
            c.plant(EXT, key + "\\OpenWithList\\" + entry, "", "REGISTRY_ERROR_19", 0)
        elif i % 7 == 0:
            for entry in (listed_app(c, i) if i % 2 else "notepad.exe", "MSPUB.EXE"):
                c.reg.key(key + "\\OpenWithList\\" + entry)
        if kind == "owp_missing":
            c.reg.set(key + "\\OpenWithProgids", rng.choice(classes), b"", REG_NONE)
            c.reg.set(key + "\\OpenWithProgids", "CorpGone.Doc%05d" % i, b"", REG_NONE)
            c.plant(EXT, key + "\\OpenWithProgids", "CorpGone.Doc%05d" % i, "REGISTRY_ERROR_29", 1)
        elif i % 5 == 1:
            c.reg.set(key + "\\OpenWithProgids", rng.choice(classes), b"", REG_NONE)
        if kind == "ph_unreg":
            c.reg.set(key + "\\PersistentHandler", "", c.guid())
            c.plant(EXT, key + "\\PersistentHandler", "", "REGISTRY_ERROR_29", 0)
        elif i % 25 == 0:
            c.reg.set(key + "\\PersistentHandler", "", rng.choice(c.clsids))
    build_file_exts(c, names)


def build_file_exts(c, names):
    rng = c.rng
    classes = c.plain_classes + c.dotted_classes
    kinds = ["empty", "owl_empty", "owl_empty_value", "owp_mixed", "owp_bad", "owp_empty", "both_empty"]
    for i, ext in enumerate(names[: c.n(1500)]):
        x = cu(FILEEXTS + "\\" + ext)
        L, P = x + "\\OpenWithList", x + "\\OpenWithProgids"
        c.count("FileExts entries")
        kind = c.stale_kind("fileexts", kinds)
        if kind == "empty":
            c.reg.key(x)
            c.plant(EXT, x, "", "REGISTRY_ERROR_2", 0)
        elif kind in ("owl_empty", "owl_empty_value"):
            c.reg.key(L)
            c.plant(EXT, L, "", "REGISTRY_ERROR_19", 0)
            if kind == "owl_empty":
                c.plant(EXT, x, "", "REGISTRY_ERROR_2", 0)
            else:
                c.reg.set(x, "Application", c.app()[0])
        elif kind == "owp_mixed":
            c.reg.set(P, rng.choice(classes), b"", REG_NONE)
            c.reg.set(P, "CorpGone.Type%05d" % i, b"", REG_NONE)
            c.plant(EXT, P, "CorpGone.Type%05d" % i, "REGISTRY_ERROR_29", 1)
        elif kind == "owp_bad":
            for j in range(2):
                c.reg.set(P, "CorpGone.Kind%05d_%d" % (i, j), b"", REG_NONE)
                c.plant(EXT, P, "CorpGone.Kind%05d_%d" % (i, j), "REGISTRY_ERROR_29", 1)
            c.plant(EXT, P, "", "REGISTRY_ERROR_2", 0)
            c.plant(EXT, x, "", "REGISTRY_ERROR_2", 0)
        elif kind == "owp_empty":
            c.reg.key(P)
            c.plant(EXT, P, "", "REGISTRY_ERROR_29", 0)
            c.plant(EXT, x, "", "REGISTRY_ERROR_2", 0)
        elif kind == "both_empty":
            c.reg.key(L)
            c.reg.key(P)
            c.plant(EXT, L, "", "REGISTRY_ERROR_19", 0)
            c.plant(EXT, P, "", "REGISTRY_ERROR_2", 0)
            c.plant(EXT, x, "", "REGISTRY_ERROR_2", 0)
        else:
            shape = i % 4
            if shape in (0, 2, 3):
                c.reg.set(L, "a", c.app()[0])
                c.reg.set(L, "b", "notepad.exe")
                c.reg.set(L, "MRUList", "ba")
            if shape in (0, 1, 2):
                c.reg.set(P, rng.choice(classes), b"", REG_NONE)
            if shape == 2:
                c.reg.set(x + "\\UserChoice", "Progid", rng.choice(classes))
