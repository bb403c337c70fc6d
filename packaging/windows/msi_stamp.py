#!/usr/bin/python3
# Gives a built MSI the summary information that makes it reproducible: its
# package code (revision number) derived from what it is built from, and its
# creation and save times from SOURCE_DATE_EPOCH; also derives the product
# code of a version. Uses msitools' libmsi (GObject introspection) only.
"""usage: msi_stamp.py product-code UPGRADE_CODE VERSION ARCH
       msi_stamp.py stamp MSI EPOCH TEXT INPUT...

product-code prints the product code of VERSION for ARCH, the same in every
build of that version. stamp sets MSI's package code to one derived from TEXT
(version and architecture) and the INPUT files (payload and sources of the
package), its times to EPOCH (seconds since 1970), and prints the code."""
import hashlib
import sys
import uuid


def product_code(upgrade_code, version, arch):
    return "{%s}" % str(uuid.uuid5(uuid.UUID(upgrade_code), f"product {version} {arch}")).upper()


def package_code(text, inputs):
    digest = hashlib.sha256(text.encode())
    for path in inputs:
        with open(path, "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    return "{%s}" % str(uuid.UUID(bytes=digest.digest()[:16], version=4)).upper()


def filetime(epoch):
    """FILETIME: 100 ns units since 1601-01-01."""
    return (epoch + 11644473600) * 10_000_000


def stamp(msi, epoch, code):
    import gi
    gi.require_version("Libmsi", "1.0")
    from gi.repository import Libmsi

    db = Libmsi.Database.new(msi, Libmsi.DbFlags.TRANSACT, None)
    info = Libmsi.SummaryInfo.new(db, 3)
    info.set_string(Libmsi.Property.UUID, code)
    info.set_filetime(Libmsi.Property.CREATED_TM, filetime(epoch))
    info.set_filetime(Libmsi.Property.LASTSAVED_TM, filetime(epoch))
    info.persist()
    db.commit()


def main(argv):
    if len(argv) == 4 and argv[0] == "product-code":
        print(product_code(*argv[1:]))
        return 0
    if len(argv) >= 5 and argv[0] == "stamp" and argv[2].isdigit():
        code = package_code(argv[3], argv[4:])
        stamp(argv[1], int(argv[2]), code)
        print(code)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
