#!/usr/bin/python3
# Checks the package-manager manifests of a release (dist/manifests) against
# the published JSON schemas carried in third_party/ (winget 1.6.0, Scoop) and
# against the release's own files: hashes, product codes, scope, URLs. Also
# shows that the schemas reject manifests with the faults that matter.
# Needs python3-jsonschema, python3-yaml and msitools; nothing of the build.
import copy
import glob
import hashlib
import json
import os
import subprocess
import sys

import jsonschema
import yaml

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
WINGET_SCHEMAS = os.path.join(ROOT, "third_party", "winget-cli", "schemas", "JSON", "manifests", "v1.6.0")
SCOOP_SCHEMA = os.path.join(ROOT, "third_party", "scoop", "schema.json")


def load_schema(path):
    with open(path, encoding="utf-8") as f:
        schema = json.load(f)
    # The installer schema names its draft as ".../draft/2020-12/schema#", which
    # jsonschema does not recognise by that spelling.
    cls = jsonschema.Draft202012Validator if "2020-12" in schema["$schema"] else jsonschema.Draft7Validator
    cls.check_schema(schema)
    return cls(schema, format_checker=cls.FORMAT_CHECKER)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def msi_product_code(msi):
    out = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, capture_output=True, text=True,
                         timeout=60).stdout
    return dict(line.split("\t", 1) for line in out.splitlines() if "\t" in line)["ProductCode"]


def errors(validator, document):
    return [f"{'/'.join(map(str, e.path)) or '(top)'}: {e.message}" for e in validator.iter_errors(document)]


def main(dist):
    problems = []
    validators = {kind: load_schema(os.path.join(WINGET_SCHEMAS, f"manifest.{kind}.1.6.0.json"))
                  for kind in ("version", "installer", "defaultLocale")}
    scoop_validator = load_schema(SCOOP_SCHEMA)

    documents = {}
    for path in sorted(glob.glob(os.path.join(dist, "manifests", "winget", "**", "*.yaml"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            document = yaml.safe_load(f)
        kind = document.get("ManifestType")
        if kind not in validators:
            problems.append(f"{path}: unknown ManifestType {kind!r}")
            continue
        documents[kind] = document
        problems += [f"{os.path.basename(path)}: {e}" for e in errors(validators[kind], document)]
    if sorted(documents) != sorted(validators):
        problems.append(f"winget: manifests {sorted(documents)}, expected {sorted(validators)}")
        return problems
    with open(os.path.join(dist, "manifests", "scoop", "corvane.json"), encoding="utf-8") as f:
        scoop = json.load(f)
    problems += [f"corvane.json: {e}" for e in errors(scoop_validator, scoop)]

    # What the schemas cannot know: the manifests name this release's files.
    versions = {d["PackageVersion"] for d in documents.values()} | {scoop["version"]}
    if len(versions) != 1:
        problems.append(f"the manifests name several versions: {sorted(versions)}")
    installer = documents["installer"]
    if installer.get("Scope") != "user" or installer.get("InstallerType") != "msi":
        problems.append("winget: the installer must be the per-user MSI (Scope user, InstallerType msi)")
    for entry in installer["Installers"]:
        msi = os.path.join(dist, entry["InstallerUrl"].rsplit("/", 1)[-1])
        if not os.path.isfile(msi):
            problems.append(f"winget: {entry['InstallerUrl']} names no file of the release")
            continue
        if entry["InstallerSha256"].lower() != sha256(msi):
            problems.append(f"winget: InstallerSha256 of {msi} is not its hash")
        if entry["ProductCode"] != msi_product_code(msi):
            problems.append(f"winget: ProductCode of {msi} is not the MSI's")
    for arch, entry in scoop["architecture"].items():
        archive = os.path.join(dist, entry["url"].rsplit("/", 1)[-1])
        if not os.path.isfile(archive) or entry["hash"] != sha256(archive):
            problems.append(f"scoop {arch}: {entry['url']} is not a file of the release with that hash")

    # The schemas reject what would break an install.
    def without(document, key):
        broken = copy.deepcopy(document)
        del broken[key]
        return broken

    def with_value(document, path, value):
        broken = copy.deepcopy(document)
        target = broken
        for key in path[:-1]:
            target = target[key]
        target[path[-1]] = value
        return broken

    faults = [
        ("winget installer without Installers", validators["installer"], without(installer, "Installers")),
        ("winget installer with a short hash", validators["installer"],
         with_value(installer, ["Installers", 0, "InstallerSha256"], "ABC")),
        ("winget installer with scope 'everyone'", validators["installer"], with_value(installer, ["Scope"], "everyone")),
        ("winget installer with a URL that is not http(s)", validators["installer"],
         with_value(installer, ["Installers", 0, "InstallerUrl"], "ftp://example.org/x.msi")),
        ("winget version without PackageIdentifier", validators["version"], without(documents["version"], "PackageIdentifier")),
        ("winget default locale without License", validators["defaultLocale"], without(documents["defaultLocale"], "License")),
        ("Scoop manifest without version", scoop_validator, without(scoop, "version")),
        ("Scoop manifest with a short hash", scoop_validator, with_value(scoop, ["architecture", "64bit", "hash"], "abc")),
        ("Scoop manifest with an unknown field", scoop_validator, with_value(scoop, ["persistence"], "Corvane.ini")),
    ]
    for name, validator, document in faults:
        if not errors(validator, document):
            problems.append(f"the schema accepts a fault: {name}")
    return problems


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: validate_manifests.py DIST", file=sys.stderr)
        sys.exit(2)
    found = main(sys.argv[1])
    for problem in found:
        print("FAILED: " + problem)
    if not found:
        print("manifests: valid against the winget 1.6.0 and Scoop schemas, and they name this release's files")
    sys.exit(1 if found else 0)
