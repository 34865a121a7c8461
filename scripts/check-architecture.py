#!/usr/bin/env python3
"""Checks the folder tables of docs/ARCHITECTURE.md against the build.

    check-architecture.py SOURCE-DIR LAYERING-DIR [--self-test]

LAYERING-DIR holds one <library>.folders file per library built from folders
(vandra_folder_manifest in cmake/Vandra.cmake writes them at configure time;
wpq.folders is libwpq's, vdrg.folders libvdrg's, whatever its source folder;
a program's folders name the program):

    source platform/libwpq
    name <program>          (only for a program: its table is "<program>'s folders")
    folder <name> <the folders it may use ...>
    outside <name>          (a folder beside them that is not the library's)

For each, the section of ARCHITECTURE.md whose heading names "<libname>'s
folders" (or "<program>'s folders") must hold a table
"| folder | ... | may use |" with one row per folder whose "may use" cell
lists exactly the folders the build lets it use (a cell may also name the
layers below, "libzrk", "libwpq"). Every folder of
the library's source folder that holds C or C++ files must be a folder of the
build or declared outside it. Exit code 0 when all agree, else 1 with one
line per disagreement.

--self-test checks the checker: a row dropped, a folder added on disk without
a row and a changed "may use" cell must each be reported.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".hpp")


def read_manifest(path):
    manifest = {"source": None, "name": None, "folders": {}, "outside": set()}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "source":
                manifest["source"] = words[1]
            elif words[0] == "name":
                manifest["name"] = words[1]
            elif words[0] == "folder":
                manifest["folders"][words[1]] = set(words[2:])
            elif words[0] == "outside":
                manifest["outside"].add(words[1])
    return manifest


def folders_on_disk(root):
    """The sub-folders of root that hold C or C++ sources of their own."""
    found = set()
    for entry in sorted(os.listdir(root)):
        path = os.path.join(root, entry)
        if os.path.isdir(path) and any(name.endswith(SOURCE_SUFFIXES) for name in os.listdir(path)):
            found.add(entry)
    return found


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def folder_tables(doc):
    """{library or program name: {folder: may-use tokens}} from the sections
    whose heading names "<name>'s folders"."""
    tables = {}
    library = None
    columns = None
    for line in doc.splitlines():
        heading = re.match(r"^#+ .*?\b(\w+)'s folders", line)
        if line.startswith("#"):
            library = heading.group(1) if heading else None
            columns = None
            continue
        if library is None or not line.startswith("|"):
            columns = None if not line.startswith("|") else columns
            continue
        row = cells(line)
        if columns is None:
            if row and row[0] == "folder" and "may use" in row:
                columns = row
                tables.setdefault(library, {})
            continue
        if set(row[0]) <= set("-: "):
            continue  # the separator row
        folder = row[0].strip("`/")
        uses = row[columns.index("may use")]
        tables[library][folder] = {t.strip().strip("`/") for t in uses.split(",") if t.strip()}
    return tables


def check(doc, manifests, disk):
    """Disagreements between the doc text, the manifests and the folders on
    disk ({source: set of folders}), one text each."""
    errors = []
    tables = folder_tables(doc)
    for manifest in manifests:
        source = manifest["source"]
        library = manifest["library"]
        declared = manifest["folders"]
        for folder in sorted(disk[source] - set(declared) - manifest["outside"]):
            errors.append(f"{source}/{folder}: a folder of sources that the build does not declare "
                          "(vandra_folder, or OUTSIDE of vandra_folder_manifest)")
        for folder in sorted(set(declared) - disk[source]):
            errors.append(f"{source}/{folder}: declared by the build but not on disk")
        table = tables.get(library)
        if table is None:
            errors.append(f"docs/ARCHITECTURE.md: no table \"| folder | ... | may use |\" under a heading "
                          f"naming \"{library}'s folders\"")
            continue
        for folder in sorted(set(declared) - set(table)):
            errors.append(f"docs/ARCHITECTURE.md: {library}'s table has no row for {folder}/")
        for folder in sorted(set(table) - set(declared)):
            errors.append(f"docs/ARCHITECTURE.md: {library}'s table has a row for {folder}/, "
                          "which the build does not declare")
        for folder in sorted(set(table) & set(declared)):
            listed = {t for t in table[folder] if t in declared}
            others = {t for t in table[folder] if t not in declared and not re.fullmatch(r"lib\w+", t)}
            if listed != declared[folder] or others:
                errors.append(f"docs/ARCHITECTURE.md: {library}'s {folder}/ may use "
                              f"{', '.join(sorted(table[folder])) or 'nothing'}; the build says "
                              f"{', '.join(sorted(declared[folder])) or 'no folder'}")
    return errors


def self_test(doc, manifests, disk):
    """The checker reports each kind of drift; returns the failures."""
    failures = []
    baseline = set(check(doc, manifests, disk))

    def reported(doc, manifests, disk):
        return bool(set(check(doc, manifests, disk)) - baseline)

    # The first table where a folder can be given one more folder to use.
    subject = next(m for m in manifests if len(m["folders"]) > 2)
    others = [m for m in manifests if m is not subject]
    folders = {k: set(v) for k, v in subject["folders"].items()}
    first = sorted(folders)[0]
    row = next((line for line in doc.splitlines() if line.startswith(f"| {first} |")), None)
    if row is None or not reported(doc.replace(row + "\n", "", 1), manifests, disk):
        failures.append("a dropped row is not reported")
    source = subject["source"]
    if not reported(doc, manifests, dict(disk, **{source: disk[source] | {"newconcern"}})):
        failures.append("a folder added on disk without its row is not reported")
    name, uses = next((k, v) for k, v in sorted(folders.items()) if v)
    folders[name] = uses | {next(f for f in sorted(folders) if f != name and f not in uses)}
    if not reported(doc, [dict(subject, folders=folders)] + others, disk):
        failures.append("a changed \"may use\" is not reported")
    return failures


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    source_dir, layering_dir = sys.argv[1], sys.argv[2]
    manifests = []
    for name in sorted(os.listdir(layering_dir)):
        if name.endswith(".folders"):
            manifest = read_manifest(os.path.join(layering_dir, name))
            manifest["library"] = manifest["name"] or "lib" + name[:-len(".folders")]
            manifests.append(manifest)
    if not manifests:
        print(f"check-architecture: no manifests in {layering_dir}", file=sys.stderr)
        return 1
    disk = {m["source"]: folders_on_disk(os.path.join(source_dir, m["source"])) for m in manifests}
    with open(os.path.join(source_dir, "docs/ARCHITECTURE.md"), encoding="utf-8") as f:
        doc = f.read()
    problems = self_test(doc, manifests, disk) if "--self-test" in sys.argv[3:] else check(doc, manifests, disk)
    for problem in problems:
        print(problem)
    if not problems:
        print(f"check-architecture: {', '.join(m['library'] for m in manifests)} agree")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
