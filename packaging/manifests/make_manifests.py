#!/usr/bin/python3
# Writes the package-manager manifests of a release from its files in dist/:
# a winget manifest set (version, installer, default locale; manifest version
# 1.6.0) for the per-user MSIs and a Scoop manifest for the zips. Reads only
# the release's files (msiinfo for the MSIs' product codes), not the build.
import argparse
import hashlib
import json
import os
import subprocess
import sys

PACKAGE_ID = "Corvane.CorvaneXE"
MANIFEST_VERSION = "1.6.0"
LOCALE = "en-US"
PUBLISHER = "Corvane"
NAME = "Corvane XE"
LICENSE = "Proprietary"
SHORT_DESCRIPTION = "A screen saver: an animated, colour-cycling field pattern computed afresh for every pixel."
DESCRIPTION = ("Corvane XE fills the screen with an animated, colour-cycling field pattern computed afresh "
               "for every pixel of every frame in 80-bit extended arithmetic. The installer needs no "
               "administrator rights and makes Corvane XE your screen saver.")
# The release workflow names the download location; until then, a place holder.
DEFAULT_URL = "https://corvane.invalid/releases/{version}/{file}"
# Windows builds: the file suffix, winget's and Scoop's names of the architecture.
ARCHES = [("win32", "x86", "32bit"), ("win64", "x64", "64bit")]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def product_code(msi):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, capture_output=True,
                           text=True, timeout=60).stdout
    for line in table.splitlines():
        name, _, value = line.partition("\t")
        if name == "ProductCode":
            return value.strip()
    raise SystemExit(f"make_manifests.py: {msi} has no ProductCode")


def yaml_scalar(value):
    # A JSON string is a YAML double-quoted scalar.
    return json.dumps(value, ensure_ascii=False)


def yaml_document(schema, fields):
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{schema}.{MANIFEST_VERSION}.schema.json", ""]
    for key, value in fields:
        if isinstance(value, list):
            lines.append(f"{key}:")
            for item in value:
                if not isinstance(item, dict):
                    lines.append(f"- {yaml_scalar(item)}")
                    continue
                first = True
                for k, v in item.items():
                    lines.append(f"{'- ' if first else '  '}{k}: {yaml_scalar(v)}")
                    first = False
        else:
            lines.append(f"{key}: {yaml_scalar(value)}")
    return "\n".join(lines) + "\n"


def winget(dist, version, url):
    common = [("PackageIdentifier", PACKAGE_ID), ("PackageVersion", version)]
    installers = []
    for suffix, arch, _ in ARCHES:
        msi = f"Corvane-{version}-{suffix}.msi"
        path = os.path.join(dist, msi)
        installers.append({"Architecture": arch, "InstallerUrl": url.format(version=version, file=msi),
                           "InstallerSha256": sha256(path).upper(), "ProductCode": product_code(path)})
    documents = {
        f"{PACKAGE_ID}.yaml": yaml_document("version", common + [
            ("DefaultLocale", LOCALE), ("ManifestType", "version"), ("ManifestVersion", MANIFEST_VERSION)]),
        f"{PACKAGE_ID}.installer.yaml": yaml_document("installer", common + [
            ("InstallerType", "msi"), ("Scope", "user"), ("InstallModes", ["silent", "silentWithProgress", "interactive"]),
            ("UpgradeBehavior", "install"), ("MinimumOSVersion", "6.1.7601.0"),
            ("Installers", installers), ("ManifestType", "installer"), ("ManifestVersion", MANIFEST_VERSION)]),
        f"{PACKAGE_ID}.locale.{LOCALE}.yaml": yaml_document("defaultLocale", common + [
            ("PackageLocale", LOCALE), ("Publisher", PUBLISHER), ("PackageName", NAME), ("License", LICENSE),
            ("ShortDescription", SHORT_DESCRIPTION), ("Description", DESCRIPTION),
            ("ManifestType", "defaultLocale"), ("ManifestVersion", MANIFEST_VERSION)]),
    }
    return documents


def scoop(dist, version, url):
    architecture = {}
    for suffix, _, scoop_arch in ARCHES:
        zip_name = f"Corvane-{version}-{suffix}.zip"
        architecture[scoop_arch] = {"url": url.format(version=version, file=zip_name),
                                    "hash": sha256(os.path.join(dist, zip_name)),
                                    "extract_dir": f"Corvane-{version}-{suffix}"}
    return {
        "version": version,
        "description": SHORT_DESCRIPTION,
        "license": LICENSE,
        "architecture": architecture,
        # The settings file lives beside Corvane.scr; Scoop keeps it across
        # updates when it exists before the first install links it.
        "pre_install": "if (!(Test-Path \"$persist_dir\\Corvane.ini\")) { New-Item -ItemType File \"$dir\\Corvane.ini\" | Out-Null }",
        "persist": "Corvane.ini",
        "notes": [
            "To make Corvane XE your screen saver, right-click Corvane.scr in",
            "$dir",
            "and choose Install, or run: rundll32.exe desktop.cpl,InstallScreenSaver $dir\\Corvane.scr",
        ],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--url", default="", help="download URL with {version} and {file}")
    args = parser.parse_args()
    url = args.url or DEFAULT_URL
    if "{file}" not in url or not url.startswith("https://"):
        print(f"make_manifests.py: the download URL must start with https:// and hold {{file}}: {url}",
              file=sys.stderr)
        return 2
    if not args.url:
        print(f"manifests: no CORVANE_RELEASE_URL, so they name the place holder {DEFAULT_URL}")
    out = os.path.join(args.dist, "manifests")
    wdir = os.path.join(out, "winget", "manifests", "c", *PACKAGE_ID.split("."), args.version)
    os.makedirs(wdir, exist_ok=True)
    for name, text in winget(args.dist, args.version, url).items():
        with open(os.path.join(wdir, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    os.makedirs(os.path.join(out, "scoop"), exist_ok=True)
    with open(os.path.join(out, "scoop", "corvane.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(scoop(args.dist, args.version, url), f, indent=4)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
