# Shared by the restore scripts (sourced; not a test of its own): archives as
# a careless or hostile user leaves them in the Backup folder, made with
# Python's zipfile.
#
#   make_archive OUT MEMBER=FILE...   members from files (names kept as given)
#   reg_file OUT TEXT                 a UTF-16 registry file (byte-order mark, CRLF)
#   damage_member OUT                 flips a byte of the last member's stored data
#   zeros_archive OUT NAME BYTES      one member of that many zero bytes

make_archive() {
    python3 - "$@" <<'PY'
import sys, zipfile
out, members = sys.argv[1], sys.argv[2:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for m in members:
        name, path = m.split("=", 1)
        z.writestr(name, open(path, "rb").read())
PY
}

reg_file() {
    python3 - "$1" "$2" <<'PY'
import sys
text = sys.argv[2].replace("\r\n", "\n").replace("\n", "\r\n")
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
PY
}

# Stored (not deflated) members, so that the flipped byte is data and only the
# checksum tells.
damage_member() {
    python3 - "$1" <<'PY'
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    members = [(i.filename, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
    for name, data in members:
        z.writestr(name, data)
with zipfile.ZipFile(path) as z:
    last = z.infolist()[-1]
raw = bytearray(open(path, "rb").read())
at = last.header_offset + 30 + len(last.filename.encode()) + 20
raw[at] ^= 0x55
open(path, "wb").write(raw)
PY
}

zeros_archive() {
    python3 - "$@" <<'PY'
import sys, zipfile
out, name, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
block = bytes(1 << 24)
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    with z.open(name, "w", force_zip64=True) as f:
        while size > 0:
            f.write(block[:min(size, len(block))])
            size -= len(block)
PY
}
