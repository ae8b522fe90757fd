#!/usr/bin/env python3
"""Writes registry export files for the interoperability tests and benchmarks.

regcorpus.py corpus FILE ROOTKEY        every value form, escapes, scripts, deep and wide trees
regcorpus.py tree FILE ROOTKEY KEYS     a generated tree of KEYS keys with a few values each
regcorpus.py delete FILE ROOTKEY        a file that deletes ROOTKEY
"""
import sys

HEADER = "Windows Registry Editor Version 5.00\r\n\r\n"


def hexlist(data):
    return ",".join("%02x" % b for b in data)


def sz(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def corpus(root):
    out = [HEADER]
    main = root + "\\Main"
    out.append("[%s]\r\n" % main)
    values = [
        ("@", sz("default text")),
        (sz("plain"), sz("C:\\Program Files\\x.exe")),
        (sz('quote"back\\slash'), sz('a "quoted" \\ text')),
        (sz("empty"), '""'),
        (sz("semi;colon=eq[br]"), sz("; not a comment = [x]")),
        (sz("dword0"), "dword:00000000"),
        (sz("dwordmax"), "dword:ffffffff"),
        (sz("dword26"), "dword:0000001a"),
        (sz("bin0"), "hex:"),
        (sz("bin3"), "hex:01,ff,00"),
        (sz("binlong"), "hex:" + hexlist(bytes((i * 7) & 255 for i in range(3000)))),
        (sz("expand"), "hex(2):" + hexlist("%SystemRoot%\\system32\x00".encode("utf-16-le"))),
        (sz("multi"), "hex(7):" + hexlist("one\x00two\x00\x00".encode("utf-16-le"))),
        (sz("none"), "hex(0):"),
        (sz("none2"), "hex(0):01,02"),
        (sz("qword"), "hex(b):01,02,03,04,05,06,07,08"),
        (sz("bigendian"), "hex(5):00,00,00,01"),
        (sz("resource"), "hex(8):" + hexlist(bytes(range(40)))),
        (sz("type1234"), "hex(1234):ab,cd"),
        (sz("Ελληνικά"), sz("Κείμενο")),
        (sz("Кириллица"), sz("Текст")),
        (sz("日本語"), sz("中文字")),
        (sz("עברית"), sz("العربية")),
        (sz("émoji 😀"), sz("Ünïcödé 𝄞")),
        (sz("x" * 300), sz("long name")),
        (sz("longtext"), sz("abc" * 3000)),
    ]
    for name, data in values:
        out.append("%s=%s\r\n" % (name, data))
    out.append("\r\n")
    deep = main + "\\Deep"
    for level in range(20):
        deep += "\\L%02d" % level
        out.append("[%s]\r\n\"level\"=dword:%08x\r\n\r\n" % (deep, level))
    for i in range(300):
        out.append("[%s\\Wide\\K%04d]\r\n@=%s\r\n\r\n" % (main, i, sz("wide %d" % i)))
    for name in ["with space", "dots.and.more", "a]b", "Ωμέγα", "ключ", "鍵"]:
        out.append("[%s\\Names\\%s]\r\n\"v\"=\"x\"\r\n\r\n" % (main, name))
    out.append("[%s\\Odd]\r\n" % root)
    odd = [
        ("zero", "hex(1):"),
        ("nonul", "hex(1):61,00"),
        ("oddsize", "hex(1):61,00,62"),
        ("newline", "hex(1):61,00,0a,00,62,00,00,00"),
        ("midnul", "hex(1):61,00,00,00,62,00,00,00"),
        ("dword8", "hex(4):01,02,03,04,05,06,07,08"),
        ("dword2", "hex(4):01,02"),
    ]
    for name, data in odd:
        out.append("%s=%s\r\n" % (sz(name), data))
    out.append("\r\n")
    return "".join(out)


def tree(root, keys):
    out = [HEADER]
    made = 0
    fanout = 50
    branch = 0
    while made < keys:
        parent = "%s\\B%03d" % (root, branch)
        out.append("[%s]\r\n\"n\"=dword:%08x\r\n\r\n" % (parent, branch))
        made += 1
        for i in range(fanout):
            if made >= keys:
                break
            out.append("[%s\\K%03d]\r\n@=%s\r\n\"path\"=%s\r\n\"count\"=dword:%08x\r\n\"data\"=hex:%s\r\n\r\n" % (
                parent, i, sz("key %d" % made), sz("C:\\Program Files\\App%d\\app.exe" % made), made,
                hexlist(bytes((made + j) & 255 for j in range(24)))))
            made += 1
        branch += 1
    return "".join(out)


def main():
    kind, path, root = sys.argv[1], sys.argv[2], sys.argv[3]
    if kind == "corpus":
        text = corpus(root)
    elif kind == "tree":
        text = tree(root, int(sys.argv[4]))
    else:
        text = HEADER + "[-%s]\r\n\r\n" % root
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le", "surrogatepass"))


main()
