"""Machine-wide lists: App Paths, SharedDLLs, help files, fonts, services,
Drivers32 and the uninstall entries."""

from corpus.context import lm
from corpus.regmodel import REG_BINARY, REG_DWORD, REG_EXPAND_SZ, REG_SZ

APP_PATHS = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"
SHARED = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"
HELP = ["SOFTWARE\\Microsoft\\Windows\\Help", "SOFTWARE\\Microsoft\\Windows\\Html Help"]
FONTS = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
SERVICES = "SYSTEM\\CurrentControlSet\\Services"
DRIVERS = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32"
UNINSTALL = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"


def build_app_paths(c):
    for i in range(c.n(250)):
        key = lm(APP_PATHS + "\\corptool%03d.exe" % i)
        c.count("App Paths")
        kind = c.stale_kind("apppaths", ["missing", "novalues", "args", "empty"])
        name, path = c.app()
        if kind == "novalues":
            c.reg.key(key)
        elif kind == "missing":
            c.reg.set(key, "", "c:\\corpus\\gone\\corptool%03d.exe" % i)
        elif kind == "args":
            c.reg.set(key, "", '"%s" /nosplash' % path)
        elif kind == "empty":
            c.reg.set(key, "", "")
        else:
            shape = i % 8
            if shape == 1:
                c.reg.set(key, "", '  "%s"  ' % path)
            elif shape == 2:
                c.reg.set(key, "", path.replace("c:", "%SystemDrive%"))
            elif shape == 3:
                c.reg.set(key, "", "c:\\corpus\\apps")  # a folder
            elif shape == 4:
                c.reg.set(key, "", "c:\\corpus\\gone\\expand%03d.exe" % i, REG_EXPAND_SZ)  # not examined
            elif shape == 5:
                c.reg.set(key + "\\SupportedProtocols", "corp", "")  # keys with subkeys are not examined
                c.reg.set(key, "", "c:\\corpus\\gone\\proto%03d.exe" % i)
            elif shape == 6:
                c.reg.set(key, "UseUrl", 1, REG_DWORD)  # no default value
            else:
                c.reg.set(key, "", path)
            c.reg.set(key, "Path", "c:\\corpus\\apps")
        if kind:
            c.plant("appPathResults", key, "", "REGISTRY_ERROR_20", 0)


def build_shared_dlls(c):
    key = lm(SHARED)
    for i in range(c.n(1500)):
        c.count("SharedDLLs")
        if c.stale_kind("shared", ["missing"]):
            name = "c:\\corpus\\gone\\shared%05d.dll" % i
            c.plant("sharedDllResults", key, name, "REGISTRY_ERROR_31", 1)
        else:
            name = c.file("c:\\corpus\\shared\\shared%05d.dll" % i)
        c.reg.set(key, name, 1 + i % 5, REG_DWORD)
    # Types other than REG_DWORD are never examined.
    c.reg.set(key, "c:\\corpus\\gone\\textcount.dll", "1")


def build_help(c):
    c.folder("c:\\corpus\\help")
    for which, ext, count in ((0, "hlp", 200), (1, "chm", 300)):
        key = lm(HELP[which])
        for i in range(c.n(count)):
            name = "corphelp%04d.%s" % (i, ext)
            c.count("help files")
            kind = c.stale_kind("help", ["missing", "envfolder"])
            if kind == "missing":
                c.reg.set(key, name, "c:\\corpus\\help")
            elif kind == "envfolder":
                c.file("c:\\windows\\help\\" + name)
                c.reg.set(key, name, "%SystemRoot%\\help")
            else:
                c.file("c:\\corpus\\help\\" + name)
                c.reg.set(key, name, ' "c:\\corpus\\help" ' if i % 9 == 0 else "c:\\corpus\\help\\" if i % 5 == 0
                          else "c:\\corpus\\help")
            if kind:
                c.plant("helpFileResults", key, name, "REGISTRY_ERROR_25", 1)


def build_fonts(c):
    key = lm(FONTS)
    for i in range(c.n(500)):
        name = "Corp Sans %03d (TrueType)" % i
        c.count("fonts")
        bare = i % 10 < 7
        if c.stale_kind("fonts", ["missing"]):
            c.reg.set(key, name, "corpgone%03d.ttf" % i if bare else "c:\\corpus\\gone\\corpsans%03d.ttf" % i)
            c.plant("fontResults", key, name, "REGISTRY_ERROR_24", 1)
        elif bare:
            c.file("c:\\windows\\fonts\\corpsans%03d.ttf" % i)
            c.reg.set(key, name, "corpsans%03d.ttf" % i)
        else:
            c.reg.set(key, name, c.file("c:\\corpus\\fonts\\corpsans%03d.ttf" % i))


def build_services(c):
    for i in range(c.n(500)):
        name = "CorpSvc%03d" % i
        key = lm(SERVICES + "\\" + name)
        c.count("services")
        kind = c.stale_kind("services", ["exe", "sys", "quoted", "unc"])
        shape = i % 7
        driver = shape in (1, 2, 3)
        if kind == "exe":
            image = "c:\\corpus\\gone\\svc%03d.exe -service" % i
        elif kind == "sys":
            image = "system32\\drivers\\corpgone%03d.sys" % i
            driver = True
        elif kind == "quoted":
            image = '"c:\\corpus\\gone\\svc %03d\\host.exe" /run' % i
        elif kind == "unc":
            image = "\\??\\c:\\corpus\\gone\\drv%03d.sys" % i
            driver = True
        elif shape == 0:
            image = "%SystemRoot%\\system32\\svchost.exe -k corpgroup"
        elif shape == 1:
            c.file("c:\\windows\\system32\\drivers\\corpdrv%03d.sys" % i)
            image = "system32\\drivers\\corpdrv%03d.sys" % i
        elif shape == 2:
            c.file("c:\\windows\\system32\\drivers\\corpdrv%03d.sys" % i)
            image = "\\SystemRoot\\System32\\drivers\\corpdrv%03d.sys" % i
        elif shape == 3:
            image = "\\??\\" + c.file("c:\\corpus\\drv\\corpdrv%03d.sys" % i)
        elif shape == 4:
            image = '"%s" /service' % c.file("c:\\corpus\\svc\\svc %03d\\host.exe" % i)
        elif shape == 5:
            c.file("c:\\corpus\\svc\\plain%03d.exe" % i)
            image = "c:\\corpus\\svc\\plain%03d" % i  # ".exe" is added
        else:
            image = c.file("c:\\corpus\\svc\\svc%03d.exe" % i)
        c.reg.set(key, "Type", 1 if driver else 16, REG_DWORD)
        c.reg.set(key, "Start", 3 if i % 2 else 4, REG_DWORD)  # never started by the system
        c.reg.set(key, "ErrorControl", 1, REG_DWORD)
        c.reg.set(key, "DisplayName", "Corp Service %d" % i)
        c.reg.set(key, "ImagePath", image, REG_EXPAND_SZ if i % 3 == 0 else REG_SZ)
        if i % 4 == 0:
            c.reg.set(key + "\\Parameters", "ServiceDll", "c:\\corpus\\svc\\svc%03d.dll" % i, REG_EXPAND_SZ)
        if i % 5 == 0:
            c.reg.set(key + "\\Security", "Security", bytes(range(20)), REG_BINARY)
        if kind:
            c.plant("serviceResults", key, "ImagePath", "REGISTRY_ERROR_26", 0)


def build_drivers(c):
    key = lm(DRIVERS)
    for i in range(c.n(60)):
        alias = ["msacm.corp%02d", "vidc.cp%02d", "wave%d", "midi%d", "mixer%d"][i % 5] % i
        c.count("Drivers32")
        kind = c.stale_kind("drivers", ["missing", "empty", "fullpath"])
        if kind == "missing":
            c.reg.set(key, alias, "corpgone%02d.drv" % i)
            c.plant("driverResults", key, alias, "REGISTRY_ERROR_23", 1)
        elif kind == "empty":
            c.reg.set(key, alias, "")
            c.plant("driverResults", key, alias, "REGISTRY_ERROR_17", 1)
        elif kind == "fullpath":
            c.reg.set(key, alias, "c:\\corpus\\gone\\corpmidi%02d.drv" % i)
            c.plant("driverResults", key, alias, "REGISTRY_ERROR_23", 1)
        elif i % 3 == 0:
            c.reg.set(key, alias, "corpacm%02d.acm" % i)
            c.file("c:\\windows\\system32\\corpacm%02d.acm" % i)
        elif i % 3 == 1:
            c.reg.set(key, alias, "corpvid%02d.dll" % i)
            c.file("c:\\windows\\system32\\drivers\\corpvid%02d.dll" % i)
        else:
            c.reg.set(key, alias, c.file("c:\\corpus\\drv\\corpmidi%02d.drv" % i))


def build_uninstall(c):
    for i in range(c.n(300)):
        msi = i % 4 == 0
        name = c.guid() if msi else "CorpProduct%03d" % i
        key = lm(UNINSTALL + "\\" + name)
        c.count("uninstall entries")
        kind = c.stale_kind("uninstall", ["src", "icon", "uninst", "nouninst"])
        c.reg.set(key, "DisplayName", "Corp Product %d" % i)
        c.reg.set(key, "DisplayVersion", "%d.%d.%d" % (1 + i % 9, i % 4, i))
        c.reg.set(key, "Publisher", "Corp Vendor %02d" % (i % 40))
        c.reg.set(key, "EstimatedSize", 1000 + i, REG_DWORD)
        src = c.folder("c:\\corpus\\src\\pkg%03d" % i) + "\\"
        if kind == "src":
            src = "c:\\corpus\\gone\\pkg%03d\\" % i
        c.reg.set(key, "InstallSource", src if i % 3 else '"%s"' % src.upper())
        name_, app = c.app()
        icon = ['"%s",0' % app, "%s,1" % app, app.replace("c:", "%SystemDrive%")][i % 3]
        if kind == "icon":
            icon = "c:\\corpus\\gone\\product%03d.ico" % i
        c.reg.set(key, "DisplayIcon", icon)
        if kind == "nouninst":
            pass
        elif kind == "uninst":
            c.reg.set(key, "UninstallString", '"c:\\corpus\\gone\\uninst%03d.exe" /S' % i)
        elif msi:
            c.reg.set(key, "UninstallString", "MsiExec.exe /X%s" % name)
        elif i % 9 == 1:
            c.reg.set(key, "NoRemove", 1, REG_DWORD)
        elif i % 9 == 2:
            c.reg.set(key, "UninstallString", "rundll32.exe setupapi.dll,InstallHinfSection DefaultUninstall 132 c:\\x.inf")
        else:
            uninst = c.file("c:\\corpus\\apps\\uninst%03d.exe" % i)
            c.reg.set(key, "UninstallString", ['"%s" /uninstall' % uninst, "%s /S" % uninst.upper()][i % 2])
        code = {"src": ("InstallSource", "REGISTRY_ERROR_10", 1), "icon": ("DisplayIcon", "REGISTRY_ERROR_3", 1),
                "uninst": ("UninstallString", "REGISTRY_ERROR_33", 0), "nouninst": ("", "REGISTRY_ERROR_32", 0)}
        if kind:
            vn, ec, k = code[kind]
            c.plant("uninstallResults", key, vn, ec, k)
