#!/usr/bin/python3
# Compares two releases (two dist/ folders) file by file and says where they
# differ: the member of a zip or .deb, the table or stream of an MSI, the
# section of a Windows executable, or else the byte offset. With
# --ignore-signatures, Authenticode signatures are left out (osslsigncode
# remove-signature), so a signed release can be checked against an unsigned
# build of the same commit. Needs msitools and osslsigncode; nothing of the build.
"""usage: compare-release.py [--ignore-signatures] DIST_A DIST_B

Exit code 0 when every file matches, 1 with one line per difference."""
import io
import os
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def pe_place(data, offset):
    """Names the part of a PE file that holds OFFSET."""
    try:
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        sections, opt_size = struct.unpack_from("<H12xH", data, pe + 6)
        opt = pe + 24
        fields = {pe + 8: "COFF TimeDateStamp", opt + 64: "optional header CheckSum"}
        for start, name in fields.items():
            if start <= offset < start + 4:
                return name
        table = opt + opt_size
        for i in range(sections):
            name, size, raw = struct.unpack_from("<8s8xII", data, table + 40 * i)
            if raw <= offset < raw + size:
                return "section " + name.rstrip(b"\0").decode(errors="replace")
        return "PE headers" if offset < table + 40 * sections else "after the sections (certificate table or appended data)"
    except struct.error:
        return "not a valid PE file"


def unsigned(data):
    """DATA without its Authenticode signature (DATA if it has none)."""
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in"), os.path.join(tmp, "out")
        with open(src, "wb") as f:
            f.write(data)
        done = subprocess.run(["osslsigncode", "remove-signature", "-in", src, "-out", dst],
                              capture_output=True, timeout=120)
        if done.returncode != 0 or not os.path.exists(dst):
            return data
        with open(dst, "rb") as f:
            return f.read()


class Comparer:
    def __init__(self, ignore_signatures):
        self.ignore_signatures = ignore_signatures
        self.problems = []

    def differ(self, where, what):
        self.problems.append(f"{where}: {what}")

    def data(self, where, a, b):
        if a == b:
            return
        if a[:2] == b[:2] == b"MZ":
            self.pe(where, a, b)
        elif a[:4] == b[:4] == b"PK\3\4":
            self.zip(where, a, b)
        elif a[:8] == b[:8] == b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1":
            self.msi(where, a, b)
        elif a[:8] == b[:8] == b"!<arch>\n":
            self.ar(where, a, b)
        elif ".tar" in where.rsplit("/", 1)[-1]:
            self.tar(where, a, b)
        else:
            offset = first_difference(a, b)
            self.differ(where, f"byte {offset} (sizes {len(a)} and {len(b)})")

    def pe(self, where, a, b):
        if self.ignore_signatures:
            a, b = unsigned(a), unsigned(b)
            if a == b:
                return
        offset = first_difference(a, b)
        self.differ(where, f"byte {offset}, {pe_place(a, offset)} (sizes {len(a)} and {len(b)})")

    def zip(self, where, a, b):
        za, zb = zipfile.ZipFile(io.BytesIO(a)), zipfile.ZipFile(io.BytesIO(b))
        names_a, names_b = [i.filename for i in za.infolist()], [i.filename for i in zb.infolist()]
        if names_a != names_b:
            self.differ(where, f"members {names_a} and {names_b}")
            return
        before = len(self.problems)
        for ia, ib in zip(za.infolist(), zb.infolist()):
            for field in ("date_time", "external_attr", "create_system", "compress_type", "extra", "comment"):
                if getattr(ia, field) != getattr(ib, field):
                    self.differ(f"{where}:{ia.filename}", f"{field} {getattr(ia, field)!r} and {getattr(ib, field)!r}")
            self.data(f"{where}:{ia.filename}", za.read(ia), zb.read(ib))
        if len(self.problems) == before and not self.ignore_signatures:
            self.differ(where, f"zip structure, byte {first_difference(a, b)}")

    def msi(self, where, a, b):
        with tempfile.TemporaryDirectory() as tmp:
            trees = []
            for side, data in (("a", a), ("b", b)):
                msi = os.path.join(tmp, side + ".msi")
                with open(msi, "wb") as f:
                    f.write(data)
                tables, files = os.path.join(tmp, side + "-tables"), os.path.join(tmp, side + "-files")
                os.makedirs(files)
                os.makedirs(tables)
                # msidump writes the binary cells of tables (icons) into its working folder.
                subprocess.run(["msidump", "-t", "-s", "-d", tables, msi], check=True, capture_output=True,
                               timeout=120, cwd=tables)
                subprocess.run(["msiextract", "-C", files, msi], check=True, capture_output=True, timeout=120)
                trees.append((tables, files))
            before = len(self.problems)
            # The cabinet is compared by the files it holds.
            # (Stream names may start with a control character.)
            skip = ["corvane.cab"]
            if self.ignore_signatures:
                # The package code follows from the payload, which holds the signed
                # program; File and MsiFileHash hold the payload's sizes and hashes.
                # The installed files themselves are compared below.
                skip += ["DigitalSignature", "MsiDigitalSignatureEx", "SummaryInformation", "SummaryInformation.idt",
                         "File.idt", "MsiFileHash.idt"]
            self.tree(f"{where}:", trees[0][0], trees[1][0], lambda name: name.endswith(tuple(skip)))
            self.tree(f"{where}:installs ", trees[0][1], trees[1][1], lambda name: False)
            if len(self.problems) == before and not self.ignore_signatures:
                self.differ(where, f"compound-file layout, byte {first_difference(a, b)}")

    def ar(self, where, a, b):
        def members(data):
            out, pos = [], 8
            while pos + 60 <= len(data):
                header = data[pos:pos + 60]
                size = int(header[48:58])
                out.append((header[:16].decode().strip().rstrip("/"), header, data[pos + 60:pos + 60 + size]))
                pos += 60 + size + (size & 1)
            return out
        ma, mb = members(a), members(b)
        if [m[0] for m in ma] != [m[0] for m in mb]:
            self.differ(where, f"members {[m[0] for m in ma]} and {[m[0] for m in mb]}")
            return
        for (name, ha, da), (_, hb, db) in zip(ma, mb):
            if ha != hb:
                self.differ(f"{where}:{name}", f"ar header {ha!r} and {hb!r}")
            self.data(f"{where}:{name}", da, db)

    def tar(self, where, a, b):
        ta, tb = (tarfile.open(fileobj=io.BytesIO(d)) for d in (a, b))
        ia, ib = ta.getmembers(), tb.getmembers()
        if [m.name for m in ia] != [m.name for m in ib]:
            self.differ(where, f"members {[m.name for m in ia]} and {[m.name for m in ib]}")
            return
        before = len(self.problems)
        for ma, mb in zip(ia, ib):
            for field in ("mode", "uid", "gid", "uname", "gname", "mtime", "type", "linkname"):
                if getattr(ma, field) != getattr(mb, field):
                    self.differ(f"{where}:{ma.name}", f"{field} {getattr(ma, field)!r} and {getattr(mb, field)!r}")
            if ma.isfile():
                self.data(f"{where}:{ma.name}", ta.extractfile(ma).read(), tb.extractfile(mb).read())
        if len(self.problems) == before:
            self.differ(where, f"archive headers or compression, byte {first_difference(a, b)}")

    def tree(self, prefix, a, b, skip):
        def files(root):
            found = set()
            for folder, _, names in os.walk(root):
                for name in names:
                    found.add(os.path.relpath(os.path.join(folder, name), root))
            return {name for name in found if not skip(name)}
        fa, fb = files(a), files(b)
        for name in sorted(fa ^ fb):
            self.differ(prefix + name, "only in " + ("the first" if name in fa else "the second"))
        for name in sorted(fa & fb):
            with open(os.path.join(a, name), "rb") as f:
                da = f.read()
            with open(os.path.join(b, name), "rb") as f:
                db = f.read()
            self.data(prefix + name, da, db)


def main(argv):
    ignore = "--ignore-signatures" in argv
    args = [a for a in argv if a != "--ignore-signatures"]
    if len(args) != 2 or not all(os.path.isdir(a) for a in args):
        print(__doc__, file=sys.stderr)
        return 2
    comparer = Comparer(ignore)
    # A signed release differs from an unsigned one in its sums and manifests, which hold hashes.
    only_unsigned = {"SHA256SUMS", "SIGNATURES.txt"}
    comparer.tree("", args[0], args[1],
                  lambda name: ignore and (name in only_unsigned or name.startswith("manifests" + os.sep)))
    for problem in comparer.problems:
        print("DIFFERENT " + problem)
    return 1 if comparer.problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
