# Reads a Windows executable's machine type, its version resource
# (VERSIONINFO: the fixed file and product versions and the strings of its
# first string table) and its manifest; as a program, says whether Windows
# would run an executable without asking for elevation.
# Python 3 standard library only; knows nothing of Corvane.
import os
import re
import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24
MACHINES = {0x014C: "x86", 0x8664: "x64"}


class PEError(Exception):
    pass


class PEFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PEError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise PEError("no PE header")
        machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        self.machine = MACHINES.get(machine, "0x%04x" % machine)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, rawsize), rawptr))

    def offset(self, rva):
        for vaddr, size, rawptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rawptr + rva - vaddr
        raise PEError("address 0x%x outside every section" % rva)

    def resources(self, type_id):
        """The data of every resource of a numbered type, as bytes."""
        if not self.resource_rva:
            return []
        base = self.offset(self.resource_rva)
        found = []

        def walk(directory, depth, wanted):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if wanted is not None and (name & 0x80000000 or name != wanted):
                    continue
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, depth + 1, None)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    found.append(self.data[self.offset(rva):self.offset(rva) + size])

        walk(0, 0, type_id)
        return found


def _blocks(data, start, end):
    """The child blocks (key, value bytes, value type, children start, block end) between start and end."""
    pos = start
    while pos + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", data, pos)
        if length == 0:
            break
        block_end = pos + length
        key_end = pos + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[pos + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        size = value_length * 2 if value_type == 1 else value_length
        yield key, data[value_start:value_start + size], value_type, (value_start + size + 3) & ~3, block_end
        pos = (block_end + 3) & ~3


def version_info(path):
    """(machine, {"FileVersion": (a,b,c,d), "ProductVersion": (...), strings...}) or raises PEError."""
    with open(path, "rb") as f:
        pe = PEFile(f.read())
    found = pe.resources(RT_VERSION)
    if len(found) != 1:
        raise PEError("%d version resources" % len(found))
    data = found[0]
    info = {}
    for key, value, _, children, end in _blocks(data, 0, len(data)):
        if key != "VS_VERSION_INFO" or len(value) < 52:
            raise PEError("no VS_VERSION_INFO")
        signature, _, fms, fls, pms, pls = struct.unpack_from("<IIIIII", value, 0)
        if signature != 0xFEEF04BD:
            raise PEError("bad VS_FIXEDFILEINFO signature")
        info["FixedFileVersion"] = (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF)
        info["FixedProductVersion"] = (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF)
        for block, _, _, table_start, table_end in _blocks(data, children, end):
            if block != "StringFileInfo":
                continue
            for _, _, _, strings_start, strings_end in _blocks(data, table_start, table_end):
                for name, text, _, _, _ in _blocks(data, strings_start, strings_end):
                    info[name] = text.decode("utf-16-le").rstrip("\0")
                break
    return pe.machine, info


# Words from which Windows' installer detection guesses that a program
# without a requested execution level installs something and needs elevation.
INSTALLER_WORDS = re.compile(r"install|setup|update|patch", re.I)


def elevation_problems(path):
    """Why Windows could ask for elevation to run the executable: a manifest
    without requestedExecutionLevel asInvoker, or installer words in its
    file name or version strings. Empty when there is none."""
    with open(path, "rb") as f:
        pe = PEFile(f.read())
    problems = []
    manifests = pe.resources(RT_MANIFEST)
    text = manifests[0].decode("utf-8", errors="replace") if len(manifests) == 1 else ""
    if not re.search(r'<requestedExecutionLevel\s+level="asInvoker"', text):
        problems.append("no manifest with requestedExecutionLevel asInvoker (%d manifests)" % len(manifests))
    info = version_info(path)[1]
    names = {"file name": os.path.basename(path)}
    names.update((k, info.get(k, "")) for k in ("FileDescription", "ProductName", "InternalName", "OriginalFilename"))
    for key, name in names.items():
        if INSTALLER_WORDS.search(name):
            problems.append("%s %r holds a word of installer detection" % (key, name))
    return problems


if __name__ == "__main__":
    # pe_version.py elevation FILE: one line per problem, exit code 1 when there is one.
    if len(sys.argv) != 3 or sys.argv[1] != "elevation":
        print("usage: pe_version.py elevation FILE", file=sys.stderr)
        sys.exit(2)
    try:
        found = elevation_problems(sys.argv[2])
    except (PEError, OSError) as e:
        found = [str(e)]
    for line in found:
        print(line)
    sys.exit(1 if found else 0)
