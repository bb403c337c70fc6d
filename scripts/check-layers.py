#!/usr/bin/env python3
# Checks that every source file includes only what its layer may see: the
# engine and the shells the portable headers (platform/include) and no
# operating-system header; the saver's shared units (saver/) the portable
# headers alone, the shells those units too; the portable half of the
# platform no OS header; a backend no other backend's files or OS headers.
# Reads the sources only.
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# Headers of an operating system or window system, by who may include them.
OS_HEADERS = {
    "win32": re.compile(r"^(windows|win[a-z0-9]*|commctrl|uxtheme|shellapi|shlobj|objbase|process|dwmapi|powrprof|"
                        r"shellscalingapi|io|direct)\.h$", re.I),
    "x11": re.compile(r"^X11/"),
    "wayland": re.compile(r"^(wayland-|xkbcommon/)"),
    "posix": re.compile(r"^(unistd|pthread|fcntl|dlfcn|poll|signal|semaphore|dirent|termios|spawn)\.h$|^sys/"),
}
BACKENDS = ("win32", "headless", "x11", "wayland")
# What each backend may include of the OS headers: its own system, and POSIX on POSIX.
BACKEND_OS = {"win32": {"win32"}, "headless": {"posix"}, "x11": {"x11", "posix"}, "wayland": {"wayland", "posix"}}

def layer_of(path):
    """The layer of a file, by its path relative to the root."""
    parts = path.split("/")
    if parts[0] in ("engine", "saver"):
        return parts[0]
    if parts[0] == "shell" or parts[0].startswith("shell-"):
        return "shell"
    if parts[0] == "platform" and len(parts) > 2:
        if parts[1] == "include":
            return "portable"
        if parts[1] in ("common", "posix") or parts[1] in BACKENDS:
            return parts[1]
    return None


def resolve(path, header):
    """The file a quoted include names, relative to the root (or None)."""
    here = os.path.dirname(path)
    for base in (here, "platform/include", "engine", "saver", "platform"):
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def os_kind(header):
    for kind, pattern in OS_HEADERS.items():
        if pattern.search(header):
            return kind
    return None


def problems(path, text):
    layer = layer_of(path)
    shell_dir = path.split("/")[0]
    for bracket, header in INCLUDE.findall(text):
        kind = os_kind(header) if bracket == "<" else None
        if bracket == "<":
            if kind is None:
                continue
            allowed = BACKEND_OS.get(layer, {"posix"} if layer == "posix" else set())
            if kind not in allowed:
                yield f"{path}: includes <{header}>, a {kind} header, which the {layer} layer may not see"
            continue
        target = resolve(path, header)
        if target is None:
            continue  # generated or third-party files: the compiler checks those
        to = layer_of(target)
        if layer == "engine":
            ok = to in ("engine", "portable")
        elif layer == "shell":
            # A program's shell: its own folder, the engine, the saver's units.
            ok = to in ("engine", "portable", "saver") or target.startswith(shell_dir + "/")
        elif layer == "saver":
            ok = to in ("saver", "portable")
        elif layer == "portable":
            ok = to == "portable"
        elif layer == "common":
            ok = to in ("common", "portable")
        elif layer == "posix":
            ok = to in ("posix", "common", "portable")
        else:  # a backend
            ok = to in (layer, "common", "portable") or (to == "posix" and layer != "win32")
        if not ok:
            yield f'{path}: includes "{header}" ({target}), which the {layer} layer may not see'


def main():
    found = []
    for top in ("engine", "saver", "platform") + tuple(sorted(d for d in os.listdir(ROOT) if d == "shell" or d.startswith("shell-"))):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), ROOT).replace(os.sep, "/")
                if layer_of(path) is None:
                    continue
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    found.extend(problems(path, f.read()))
    for line in found:
        print(line)
    if found:
        print(f"check-layers: {len(found)} include(s) across layers")
        return 1
    print("check-layers: every include stays in its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
