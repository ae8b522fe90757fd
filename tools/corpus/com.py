"""COM registrations: AppID, CLSID with server keys, TypeLib, Interface, and
the context menu handlers registered for all files."""

from corpus.context import cr
from corpus.regmodel import REG_EXPAND_SZ, REG_SZ

COM = "comResults"
CLS = "classResults"


def build_com(c):
    rng = c.rng
    dlls = [c.file("c:\\corpus\\com\\comlib%04d.dll" % i) for i in range(c.n(700))]
    exes = [c.file("c:\\corpus\\com\\comsrv%03d.exe" % i) for i in range(c.n(120))]
    tlbs = [c.file("c:\\corpus\\com\\typelib%04d.tlb" % i) for i in range(c.n(400))]
    c.folder("c:\\corpus\\help")

    appids = []
    for i in range(c.n(1500)):
        g = c.guid()
        appids.append(g)
        c.reg.set(cr("AppID\\" + g), "", "Corp Application %d" % i)
        if i % 3 == 0:
            c.reg.set(cr("AppID\\" + g), "RunAs", "Interactive User")

    typelibs = []
    for i in range(c.n(2000)):
        lib = c.guid()
        typelibs.append(lib)
        ver = "%d.%d" % (1 + i % 3, i % 2)
        base = cr("TypeLib\\%s\\%s" % (lib, ver))
        c.reg.set(base, "", "Corp Type Library %d" % i)
        kind = c.stale_kind("typelib", ["win32", "flags", "helpdir"])
        c.count("typelibs")
        if kind == "win32":
            c.reg.key(base + "\\0\\win32")
            c.plant(COM, cr("TypeLib\\%s\\%s\\0\\win32" % (lib, ver)), "", "Empty win32 key", 0)
            c.plant(COM, cr("TypeLib\\%s\\%s\\0" % (lib, ver)), "", "REGISTRY_ERROR_2", 0)
        else:
            c.reg.set(base + "\\0\\win32", "", rng.choice(tlbs))
        if i % 7 == 0:
            c.reg.set(base + "\\409\\win32", "", rng.choice(tlbs))
        if kind == "flags":
            c.reg.key(base + "\\FLAGS")
            c.plant(COM, cr("TypeLib\\%s\\%s\\FLAGS" % (lib, ver)), "", "REGISTRY_ERROR_2", 0)
        else:
            c.reg.set(base + "\\FLAGS", "", "0")
        if kind == "helpdir":
            c.reg.key(base + "\\HELPDIR")
            c.plant(COM, cr("TypeLib\\%s\\%s\\HELPDIR" % (lib, ver)), "", "REGISTRY_ERROR_2", 0)
        else:
            # An empty text is still a value.
            c.reg.set(base + "\\HELPDIR", "", "c:\\corpus\\help" if i % 4 else "")

    kinds = ["appid", "inproc", "inproc_empty", "local", "typelib", "typelib_empty"]
    for i in range(c.n(10000)):
        g = c.guid()
        c.clsids.append(g)
        c.count("clsids")
        key = cr("CLSID\\" + g)
        c.reg.set(key, "", "Corp Class %d" % i)
        kind = c.stale_kind("clsid", kinds)
        if kind == "appid":
            c.reg.set(key, "AppID", c.guid())
            c.plant(COM, key, "AppID", "REGISTRY_ERROR_1", 1)
        elif i % 5 == 0:
            # Found in another case.
            c.reg.set(key, "AppID", rng.choice(appids).lower())
        if kind == "inproc":
            c.reg.set(key + "\\InprocServer32", "", "c:\\corpus\\gone\\comlib%05d.dll" % i)
            c.reg.set(key + "\\InprocServer32", "ThreadingModel", "Apartment")
            c.plant(COM, key + "\\InprocServer32", "", "REGISTRY_ERROR_13", 1)
        elif kind == "inproc_empty":
            c.reg.set(key + "\\InprocServer32", "", "")
            c.plant(COM, key + "\\InprocServer32", "", "REGISTRY_ERROR_13", 1)
        elif kind == "local":
            c.reg.set(key + "\\LocalServer32", "", "C:\\Corpus\\Gone\\ComSrv%05d.exe /automation" % i)
            c.plant(COM, key + "\\LocalServer32", "", "REGISTRY_ERROR_13", 1)
        elif i % 8 == 0:
            exe = rng.choice(exes)
            command = [exe.upper() + " /automation", exe + " -Embedding", exe, '"%s" -Embedding' % exe][i % 32 // 8]
            c.reg.set(key + "\\LocalServer32", "", command)
        else:
            server = rng.choice(dlls)
            if i % 11 == 0:
                c.reg.set(key + "\\InprocServer32", "", server.replace("c:", "%SystemDrive%"), REG_EXPAND_SZ)
            elif i % 13 == 0:
                c.reg.set(key + "\\InprocServer32", "", rng.choice(["ole32.dll", "oleaut32.dll", "shell32.dll"]))
            elif i % 17 == 0:
                # Only named values: nothing to test.
                c.reg.set(key + "\\InprocServer32", "Assembly", "Corp.Managed, Version=1.0")
            else:
                c.reg.set(key + "\\InprocServer32", "", server)
            c.reg.set(key + "\\InprocServer32", "ThreadingModel", rng.choice(["Apartment", "Both", "Free"]))
        if kind == "typelib":
            c.reg.set(key + "\\TypeLib", "", c.guid())
            c.plant(COM, key + "\\TypeLib", "", "REGISTRY_ERROR_12", 0)
        elif kind == "typelib_empty":
            c.reg.key(key + "\\TypeLib")
            c.plant(COM, key + "\\TypeLib", "", "REGISTRY_ERROR_12", 0)
        elif i % 4 == 0:
            c.reg.set(key + "\\TypeLib", "", rng.choice(typelibs))
        if i % 2 == 0:
            c.reg.set(key + "\\ProgID", "", "Corp.Class%d.1" % i)
            c.reg.set(key + "\\VersionIndependentProgID", "", "Corp.Class%d" % i)
        if i % 6 == 0:
            c.reg.set(key + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "", "")

    for i in range(c.n(15000)):
        g = c.guid()
        key = cr("Interface\\" + g)
        c.count("interfaces")
        c.reg.set(key, "", "ICorpInterface%d" % i)
        c.reg.set(key + "\\NumMethods", "", str(3 + i % 20))
        if i % 3 == 0:
            c.reg.set(key + "\\TypeLib", "", rng.choice(typelibs))
            c.reg.set(key + "\\TypeLib", "Version", "1.0")
        kind = c.stale_kind("interface", ["proxy"])
        if kind:
            c.reg.set(key + "\\ProxyStubClsid32", "", c.guid())
            c.plant(COM, key + "\\ProxyStubClsid32", "", "REGISTRY_ERROR_14", 0)
        else:
            stub = rng.choice(c.clsids)
            c.reg.set(key + "\\ProxyStubClsid32", "", stub.lower() if i % 9 == 0 else stub)
            if i % 2:
                c.reg.set(key + "\\ProxyStubClsid", "", stub)

    handlers = cr("*\\shellex\\ContextMenuHandlers\\")
    for i in range(c.n(60)):
        key = handlers + "CorpMenu%02d" % i
        kind = c.stale_kind("menuhandler", ["novalues", "empty", "unregistered"])
        c.count("menu handlers")
        if kind == "novalues":
            c.reg.key(key)
        elif kind == "empty":
            c.reg.set(key, "", "")
        elif kind == "unregistered":
            c.reg.set(key, "", c.guid())
        elif i % 10 == 0:
            c.reg.set(key, "", "CorpMenuName")  # no class identifier: passed over
        elif i % 10 == 1:
            c.reg.set(key, "Flags", "1")  # named value only
        else:
            c.reg.set(key, "", rng.choice(c.clsids))
        if kind:
            c.plant(CLS, key, "", "REGISTRY_ERROR_21", 0)
