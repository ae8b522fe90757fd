#!/usr/bin/env python3
"""Writes registry export files for the interoperability tests and benchmarks.

regcorpus.py corpus FILE ROOTKEY        every value form, escapes, scripts, deep and wide trees
regcorpus.py tree FILE ROOTKEY KEYS     a generated tree of KEYS keys with a few values each
regcorpus.py delete FILE ROOTKEY        a file that deletes ROOTKEY
regcorpus.py continuation FOLDER ROOTKEY
    values continued over blank, whitespace-only and comment lines, in the
    REGEDIT4 (8-bit) and 5.00 (UTF-16) forms: agree4.reg and agree5.reg (read
    alike by regedit and Veltrane; each ends right after a line break that
    follows a "\\"), eof4.reg and eof5.reg (end right after a "\\"), differ4.reg and
    differ5.reg (a line of only "\\", which regedit drops the value for and
    Veltrane keeps, and a "#" line, which both read as a broken value)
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


# {chars} stands for the characters as the form writes them (one byte each in
# REGEDIT4, UTF-16 in 5.00), "|" for a NUL. The cases of
# tests/engine/RegImportTest.cpp (ContinuationLinesAreReadAsTheRegistryEditorReadsThem).
CONTINUATION = {
    "agree": [
        ("blank lines", '"V"=hex(7):{Line },\\\n  {con},\\\n\n  {cat},\\\n\n\n  {en},\\\n\n\n\n  {ation||}\n'),
        ("spaces", '"V"=hex(7):{A|},\\\n    \n  {B||}\n'),
        ("tabs and spaces", '"V"=hex(7):{A|},\\\n\t \t\n\t{B||}\n'),
        ("comment", '"V"=hex(7):{A|},\\\n; a comment\n  {B||}\n'),
        ("indented comment", '"V"=hex(7):{A|},\\\n  \t; a comment\n  {B||}\n'),
        ("comment ending in backslash", '"V"=hex(7):{A|},\\\n; a comment \\\n  {B||}\n'),
        ("comment after backslash", '"V"=hex(7):{A|},\\ ; a comment\n  {B||}\n'),
        ("all kinds twice", '"V"=hex(7):{A|},\\\n\n ; a\n\t\n  {B|},\\\n;b\n\n   \n{||}\n'),
        ("binary", '"V"=hex:01,\\\n\n  02,\\\n; c\n  03\n'),
        ("end of file after blank lines", '"V"=hex(0):56,61,6c,75,65,\\\n\n  \n; c\n'),
    ],
    "eof": [("end of file after backslash", '"V"=hex(0):56,61,6c,75,65,\\')],
    "differ": [
        ("a line of only backslash", '"V"=hex(7):{A|},\\\n\\\n  {B||}\n'),
        ("a line of only backslash indented", '"V"=hex(7):{A|},\\\n\n  \\  ; c\n  {B||}\n'),
        ("hash is no comment", '"V"=hex(7):{A|},\\\n# not a comment\n  {B||}\n'),
    ],
}


def form_bytes(body, ansi):
    out, i = [], 0
    while i < len(body):
        end = body.find("}", i)
        if body[i] != "{" or end < 0:
            out.append(body[i])
            i += 1
            continue
        units = ["00" if c == "|" else "%02x" % ord(c) for c in body[i + 1:end]]
        out.append(",".join(units if ansi else [u + ",00" for u in units]))
        i = end + 1
    return "".join(out)


def continuation(folder, root):
    for part, cases in CONTINUATION.items():
        for form in ("4", "5"):
            ansi = form == "4"
            text = "REGEDIT4\n\n" if ansi else "Windows Registry Editor Version 5.00\n\n"
            # The case that ends the file last: no line may follow it.
            for name, body in cases:
                text += "[%s\\%s\\%s]\n%s" % (root, form, name, form_bytes(body, ansi))
            text = text.replace("\n", "\r\n")
            data = text.encode("ascii") if ansi else b"\xff\xfe" + text.encode("utf-16-le")
            with open("%s/%s%s.reg" % (folder, part, form), "wb") as f:
                f.write(data)


def main():
    kind, path, root = sys.argv[1], sys.argv[2], sys.argv[3]
    if kind == "continuation":
        continuation(path, root)
        return
    if kind == "corpus":
        text = corpus(root)
    elif kind == "tree":
        text = tree(root, int(sys.argv[4]))
    else:
        text = HEADER + "[-%s]\r\n\r\n" % root
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le", "surrogatepass"))


main()
