"""In-memory registry tree written out as a version 5.00 export file."""

REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD = 0, 1, 2, 3, 4

HKCR = "HKEY_CLASSES_ROOT"
HKCU = "HKEY_CURRENT_USER"
HKLM = "HKEY_LOCAL_MACHINE"
HKU = "HKEY_USERS"
# Wine shows only HKLM\Software\Classes as HKEY_CLASSES_ROOT.
CLASSES_STORE = HKLM + "\\Software\\Classes"


class Key:
    __slots__ = ("name", "children", "values")

    def __init__(self, name):
        self.name = name
        self.children = {}  # lower-case name -> Key, in creation order
        self.values = {}  # lower-case name -> (name, type, data)


class Registry:
    def __init__(self):
        self.roots = {}
        self.order = []  # full paths of keys touched, in first-touch order

    def key(self, path):
        """Creates the key (and its parents) and returns it."""
        if path.startswith(HKCR):
            path = CLASSES_STORE + path[len(HKCR):]
        parts = path.split("\\")
        node = self.roots.get(parts[0])
        if node is None:
            node = self.roots[parts[0]] = Key(parts[0])
        created = False
        for part in parts[1:]:
            child = node.children.get(part.lower())
            if child is None:
                child = node.children[part.lower()] = Key(part)
                created = True
            node = child
        if created or not node.values:
            self.order.append((path, node))
        return node

    def set(self, path, name, data, vtype=REG_SZ):
        node = self.key(path)
        node.values[name.lower()] = (name, vtype, data)
        return node

    def walk(self, prefix=None):
        """Yields (path, key) for every key below the given root name or path."""
        stack = []
        for root in self.roots.values():
            stack.append((root.name, root))
        while stack:
            path, node = stack.pop()
            if prefix is None or path.lower().startswith(prefix.lower()):
                yield path, node
            for child in node.children.values():
                stack.append((path + "\\" + child.name, child))

    def write(self, filename):
        lines = ["Windows Registry Editor Version 5.00", ""]
        seen = set()
        for path, node in self.order:
            if id(node) in seen:
                continue
            seen.add(id(node))
            lines.append("[%s]" % path)
            for name, vtype, data in node.values.values():
                lines.append("%s=%s" % ('@' if name == "" else quote(name), encode(vtype, data)))
            lines.append("")
        text = "\r\n".join(lines) + "\r\n"
        with open(filename, "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def hexbytes(data):
    return ",".join("%02x" % b for b in data)


def encode(vtype, data):
    if vtype == REG_SZ:
        return quote(data)
    if vtype == REG_DWORD:
        return "dword:%08x" % data
    if vtype == REG_EXPAND_SZ:
        return "hex(2):" + hexbytes((data + "\0").encode("utf-16-le"))
    if vtype == REG_BINARY:
        return "hex:" + hexbytes(data)
    return "hex(%x):%s" % (vtype, hexbytes(data))
