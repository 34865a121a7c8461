#!/usr/bin/env python3
"""Fails when the code or a classification module asks for an icon that
icons.map does not make.

usage: check_icons.py <icons.map> <stamp file> <source folder>...

Names asked for: every ":/images/NAME" text in C++ sources, every quoted
"..._NNpx.png" text (the engines' status tables hand such names out), and the
"icon NAME" lines of module files (.vcm) and of the generators that write
module files at build time (.py)."""
import re
import sys
from pathlib import Path

def mapped(map_file):
    names = set()
    for line in Path(map_file).read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            names.add(line.split()[0])
    return names

def asked(folders):
    found = {}
    resource = re.compile(r':/images/([A-Za-z0-9_.-]+\.png)')
    quoted = re.compile(r'"([A-Za-z0-9_]+_\d+px\.png)"')
    module_icon = re.compile(r'^\s*icon\s+(\S+)\s*$', re.M)
    generated_icon = re.compile(r'"icon ([A-Za-z0-9_.-]+\.png)"')
    for folder in folders:
        for path in Path(folder).rglob("*"):
            if path.suffix in (".cpp", ".h"):
                text = path.read_text(errors="replace")
                for m in resource.finditer(text):
                    found.setdefault(m.group(1), str(path))
                for m in quoted.finditer(text):
                    found.setdefault(m.group(1), str(path))
            elif path.suffix == ".vcm":
                for m in module_icon.finditer(path.read_text(errors="replace")):
                    found.setdefault(m.group(1), str(path))
            elif path.suffix == ".py":
                # Module files written at build time by a generator.
                for m in generated_icon.finditer(path.read_text(errors="replace")):
                    found.setdefault(m.group(1), str(path))
    return found

def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    have = mapped(sys.argv[1])
    missing = {n: p for n, p in asked(sys.argv[3:]).items() if n not in have}
    for name, path in sorted(missing.items()):
        print(f"check_icons: {path} asks for ':/images/{name}', which icons.map does not make", file=sys.stderr)
    if missing:
        return 1
    Path(sys.argv[2]).write_text("ok\n")
    return 0

if __name__ == "__main__":
    sys.exit(main())
