#!/usr/bin/env python3
"""Checks the folder tables of docs/ARCHITECTURE.md against the build, and
the callers column of docs/LIBWPQG.md against the sources.

    check-architecture.py SOURCE-DIR LAYERING-DIR [--self-test]
    check-architecture.py SOURCE-DIR --callers [--self-test]

LAYERING-DIR holds one <library>.folders file per library built from folders
(vandra_folder_manifest in cmake/Vandra.cmake writes them at configure time;
wpq.folders is libwpq's, vdrg.folders libvdrg's, whatever its source folder;
a program's folders name the program):

    source platform/libwpq
    name <program>          (only for a program: its table is "<program>'s folders")
    folder <name> <the folders it may use ...>
    links <name> <the libraries of the tree it links: libzrk ...>
    outside <name>          (a folder beside them that is not the library's)

For each, the section of ARCHITECTURE.md whose heading names "<libname>'s
folders" (or "<program>'s folders") must hold a table
"| folder | ... | may use |" with exactly one row per folder (a folder listed
twice is an error, whatever its rows say) whose "may use" cell lists exactly
the folders the build lets it use, and the libraries of the tree ("libzrk",
"libwpq", ...) it links: the libraries named must be libraries of the build,
and together with those they rest on (what their folders link) they must be
what the folder's links reach, no more and no less. Every folder of
the library's source folder that holds C or C++ files must be a folder of the
build or declared outside it. Exit code 0 when all agree, else 1 with one
line per disagreement.

--callers checks docs/LIBWPQG.md: every class its tables name in a "callers"
cell must be a class of platform/ or vandra/ whose sources (its header, its
.cpp and the .cpp parts it is written in, comments and texts left out) name
the row's class, so that a caller that stopped using it, or moved away,
fails the check instead of staying in the table.

--self-test checks the checker: a row dropped, a folder added on disk without
a row, a changed "may use" cell, a library that does not exist, one dropped
and one in place of another in a "may use" cell, and a folder listed twice
(with the build's row last, so that a dictionary would keep it, and as an
exact copy) must each be reported; with --callers, a caller that does not use
the class and a caller that is no class must be.

    check-architecture.py SOURCE-DIR --includes [--self-test]

--includes refuses an include whose path climbs with ".." in the sources of
platform/ and vandra/ outside the folders of tests, benchmarks and fuzz
targets (tests, bench, fuzz, testsupport): a file finds its own folder's
headers by their names and another folder's as "folder/X.h", which the build
allows only where the layering does, while "../window/X.h" is found beside the
including file whatever the layering says. With --self-test: planted includes
of that kind are each reported, and the same in a tests folder is not.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".hpp")


def read_manifest(path):
    manifest = {"source": None, "name": None, "folders": {}, "links": {}, "outside": set()}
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
            elif words[0] == "links":
                manifest["links"][words[1]] = set(words[2:])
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
    """({library or program name: {folder: may-use tokens}}, [(name, folder)
    of every row after the first of its folder]) from the sections whose
    heading names "<name>'s folders"."""
    tables = {}
    doubled = []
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
        if folder in tables[library]:
            doubled.append((library, folder))
        tables[library][folder] = {t.strip().strip("`/") for t in uses.split(",") if t.strip()}
    return tables, doubled


LIBRARY = re.compile(r"lib\w+")


def library_closures(manifests):
    """{library: the libraries it rests on, itself included}: a library built
    from folders rests on what its folders link (and on what those rest on);
    one that is not (libzrk) on nothing else."""
    direct = {}
    for manifest in manifests:
        if manifest["name"] is None:
            direct[manifest["library"]] = set().union(*manifest["links"].values())
        for links in manifest["links"].values():
            for library in links:
                direct.setdefault(library, set())

    def closure(library, seen):
        if library in seen:
            return set()
        seen.add(library)
        reached = {library}
        for below in direct.get(library, ()):
            reached |= closure(below, seen)
        return reached

    return {library: closure(library, set()) for library in direct}


def library_errors(library, folder, named, links, closures):
    """What is wrong with the libraries a "may use" cell names against the
    ones the folder links, one text each."""
    unknown = sorted(n for n in named if n not in closures)
    if unknown:
        return [f"docs/ARCHITECTURE.md: {library}'s {folder}/ may use {', '.join(unknown)}, "
                f"which the build has no library of"]
    reach = lambda libraries: set().union(set(), *(closures[l] for l in libraries))
    if reach(named) != reach(links):
        return [f"docs/ARCHITECTURE.md: {library}'s {folder}/ may use the libraries "
                f"{', '.join(sorted(named)) or 'none'}; the build links {', '.join(sorted(links)) or 'none'}"]
    return []


def check(doc, manifests, disk):
    """Disagreements between the doc text, the manifests and the folders on
    disk ({source: set of folders}), one text each."""
    errors = []
    closures = library_closures(manifests)
    tables, doubled = folder_tables(doc)
    for library, folder in doubled:
        errors.append(f"docs/ARCHITECTURE.md: {library}'s table lists {folder}/ more than once "
                      "(one row per folder)")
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
            named = {t for t in table[folder] if t not in declared and LIBRARY.fullmatch(t)}
            others = table[folder] - listed - named
            if listed != declared[folder] or others:
                errors.append(f"docs/ARCHITECTURE.md: {library}'s {folder}/ may use "
                              f"{', '.join(sorted(table[folder])) or 'nothing'}; the build says "
                              f"{', '.join(sorted(declared[folder])) or 'no folder'}")
            errors += library_errors(library, folder, named, manifest["links"].get(folder, set()), closures)
    return errors


def table_rows(doc, library):
    """The lines of the rows of library's folder table, the header and the
    separator left out."""
    rows = []
    inside = False
    for line in doc.splitlines():
        if line.startswith("#"):
            heading = re.match(r"^#+ .*?\b(\w+)'s folders", line)
            inside = bool(heading) and heading.group(1) == library
        elif inside and line.startswith("|"):
            first = cells(line)[0]
            if first != "folder" and not set(first) <= set("-: "):
                rows.append(line)
    return rows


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
    row = next(iter(table_rows(doc, subject["library"])), None)
    if row is None or not reported(doc.replace(row + "\n", "", 1), manifests, disk):
        failures.append("a dropped row is not reported")
    source = subject["source"]
    if not reported(doc, manifests, dict(disk, **{source: disk[source] | {"newconcern"}})):
        failures.append("a folder added on disk without its row is not reported")
    name, uses = next((k, v) for k, v in sorted(folders.items()) if v)
    folders[name] = uses | {next(f for f in sorted(folders) if f != name and f not in uses)}
    if not reported(doc, [dict(subject, folders=folders)] + others, disk):
        failures.append("a changed \"may use\" is not reported")
    failures += self_test_libraries(doc, manifests, reported, disk)
    # A folder listed twice, in every table: a stale row before the build's
    # one (so that a reader keeping the last row would see agreement), and an
    # exact copy.
    for manifest in manifests:
        library = manifest["library"]
        for row in table_rows(doc, library)[:1]:
            stale = row.rsplit("|", 2)[0] + "| " + ", ".join(sorted(manifest["folders"]) + ["libzrk"]) + " |"
            if not reported(doc.replace(row, stale + "\n" + row, 1), manifests, disk):
                failures.append(f"{library}: a folder listed twice, its build's row last, is not reported")
            if not reported(doc.replace(row, row + "\n" + row, 1), manifests, disk):
                failures.append(f"{library}: a folder listed twice alike is not reported")
    return failures

def with_may_use(row, cell):
    """The row line with its last cell ("may use") replaced by cell."""
    return row.rstrip().rstrip("|").rsplit("|", 1)[0] + "| " + cell + " |"


def self_test_libraries(doc, manifests, reported, disk):
    """The library names of the "may use" cells are checked: one that does
    not exist, one dropped, and one in place of another it rests on are each
    reported; returns the failures."""
    failures = []
    closures = library_closures(manifests)
    rows = [(row, cells(row)[-1]) for m in manifests for row in table_rows(doc, m["library"])]
    naming = [(row, cell) for row, cell in rows if any(LIBRARY.fullmatch(t.strip()) for t in cell.split(","))]
    if not naming:
        return ["no \"may use\" cell names a library: the library check is not tried"]
    row, cell = rows[0]
    if not reported(doc.replace(row, with_may_use(row, cell + ", libnothing"), 1), manifests, disk):
        failures.append("a library that does not exist (libnothing) is not reported")
    row, cell = naming[0]
    kept = ", ".join(t.strip() for t in cell.split(",") if not LIBRARY.fullmatch(t.strip()))
    if not reported(doc.replace(row, with_may_use(row, kept), 1), manifests, disk):
        failures.append("a library dropped from a \"may use\" is not reported")
    # A library named in place of one it rests on: libwpqg's folders link
    # libwpq, which a cell naming libwpqg also reaches.
    swapped = False
    for row, cell in naming:
        tokens = [t.strip() for t in cell.split(",")]
        for i, token in enumerate(tokens):
            lower = sorted(closures.get(token, set()) - {token})
            if not lower:
                continue
            changed = with_may_use(row, ", ".join(tokens[:i] + [lower[0]] + tokens[i + 1:]))
            swapped = True
            if not reported(doc.replace(row, changed, 1), manifests, disk):
                failures.append(f"{lower[0]} in place of {token} in a \"may use\" is not reported")
            break
        if swapped:
            break
    if not swapped:
        failures.append("no \"may use\" cell names a library that rests on another: the swap is not tried")
    return failures


CALLER_ROOTS = ("platform", "vandra")
SKIPPED_FOLDERS = {"tests", "bench", "fuzz"}
COMMENT_OR_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
CLASS_DEFINED = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{]")
MEMBER_DEFINED = re.compile(r"^(?:[\w:<>*&,]+\s+)*[*&]?(\w+)::~?\w+\s*\(", re.M)


INCLUDED = re.compile(r'^\s*#\s*include\s*"(?:[\w./-]*/)?(\w+)\.h"', re.M)


def code_of(path):
    """The text of a C++ source without its comments and quoted texts, and the
    names of the headers it includes (an include is a use)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    return COMMENT_OR_TEXT.sub(" ", text) + "\n" + " ".join(INCLUDED.findall(text))


def class_sources(source_dir):
    """{class: {path: code}}: the files that define each class of platform/
    and vandra/ (its body, or members written at the start of a line), tests,
    benchmarks, fuzz targets and build trees left out."""
    classes = {}
    for top in CALLER_ROOTS:
        for root, dirs, files in os.walk(os.path.join(source_dir, top)):
            dirs[:] = [d for d in dirs if d not in SKIPPED_FOLDERS and not d.startswith(".")
                       and not os.path.exists(os.path.join(root, d, "CMakeCache.txt"))]
            for name in files:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(root, name)
                code = code_of(path)
                for cls in set(CLASS_DEFINED.findall(code)) | set(MEMBER_DEFINED.findall(code)):
                    classes.setdefault(cls, {})[path] = code
    return classes


def caller_rows(doc):
    """(line number, the row's classes, the classes its "callers" cell names)
    of every table of docs/LIBWPQG.md with a "callers" column."""
    rows = []
    columns = None
    for number, line in enumerate(doc.splitlines(), 1):
        if not line.startswith("|"):
            columns = None
            continue
        row = cells(line)
        if columns is None:
            columns = row if "callers" in row else None
            continue
        if set(row[0]) <= set("-: ") or len(row) != len(columns):
            continue
        names = re.findall(r"`(\w+)`", row[0])
        callers = re.findall(r"`(\w+)`", row[columns.index("callers")])
        if names:
            rows.append((number, names, callers))
    return rows


def check_callers(doc, classes):
    """Callers named in docs/LIBWPQG.md that are no class of the tree or
    whose sources do not name the row's class, one text each."""
    errors = []
    for number, names, callers in caller_rows(doc):
        for caller in callers:
            files = classes.get(caller)
            if not files:
                errors.append(f"docs/LIBWPQG.md:{number}: caller {caller} of {names[0]} is no class "
                              "of platform/ or vandra/")
                continue
            used = re.compile(r"\b(?:" + "|".join(map(re.escape, names)) + r")\b")
            if not any(used.search(code) for code in files.values()):
                errors.append(f"docs/LIBWPQG.md:{number}: caller {caller} does not use {names[0]} "
                              f"(its sources: {', '.join(sorted(os.path.basename(p) for p in files))})")
    return errors


def self_test_callers(doc, classes):
    """The callers check reports a caller that does not use the class and a
    caller that is no class; returns the failures."""
    failures = []
    baseline = set(check_callers(doc, classes))
    rows = caller_rows(doc)
    lines = doc.splitlines()
    number, names, callers = next(r for r in rows if r[2])
    line = lines[number - 1]
    stranger = next((c for _, _, cs in rows for c in cs if c in classes and
                     not any(re.search(r"\b" + re.escape(n) + r"\b", code)
                             for n in names for code in classes[c].values())), None)
    for caller, what in ((stranger, "a caller that does not use the class"),
                         ("ZRK_NoSuchCaller", "a caller that is no class")):
        changed = line.replace(f"`{callers[0]}`", f"`{caller}`", 1) if caller else line
        lines[number - 1] = changed
        if caller is None or not set(check_callers("\n".join(lines), classes)) - baseline:
            failures.append(f"{what} is not reported")
        lines[number - 1] = line
    return failures


TEST_SIDE_FOLDERS = {"tests", "bench", "fuzz", "testsupport"}
INCLUDE_LINE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">\n]*)[">]', re.M)


def tree_sources(source_dir):
    """{path relative to source_dir: text} of every C or C++ source of
    platform/ and vandra/, build trees and hidden folders left out."""
    texts = {}
    for top in CALLER_ROOTS:
        for root, dirs, files in os.walk(os.path.join(source_dir, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                             and not os.path.exists(os.path.join(root, d, "CMakeCache.txt")))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        texts[os.path.relpath(path, source_dir)] = f.read()
    return texts


def check_includes(texts):
    """Includes that climb with ".." outside the test side, one text each."""
    errors = []
    for path, text in sorted(texts.items()):
        if TEST_SIDE_FOLDERS & set(path.split(os.sep)[:-1]):
            continue
        for match in INCLUDE_LINE.finditer(text):
            if ".." in match.group(2).split("/"):
                line = text.count("\n", 0, match.start()) + 1
                quoted = match.group(1) + match.group(2) + (">" if match.group(1) == "<" else '"')
                errors.append(f"{path}:{line}: #include {quoted} climbs out of its folder; name the folder "
                              "(\"folder/X.h\"), as the layering allows")
    return errors


def self_test_includes(texts):
    """Planted climbing includes are each reported, and not in a tests
    folder; returns the failures."""
    failures = []
    baseline = set(check_includes(texts))
    subject = os.path.join("vandra", "client", "session", "ZRK_ClnSession.cpp")
    if subject not in texts:
        subject = next(p for p in sorted(texts) if not TEST_SIDE_FOLDERS & set(p.split(os.sep)))
    planted = ('#include "../window/ZRK_VandraCln.h"',
               '#  include <../window/window/ZRK_VandraCln.h>',
               '#include "session/../../client/window/ZRK_VandraCln.h"')
    for include in planted:
        changed = dict(texts, **{subject: texts[subject] + "\n" + include + "\n"})
        if not set(check_includes(changed)) - baseline:
            failures.append(f"{include} in {subject} is not reported")
    beside = os.path.join(os.path.dirname(os.path.dirname(subject)), "tests", "Planted_test.cpp")
    if set(check_includes(dict(texts, **{beside: planted[0] + "\n"}))) - baseline:
        failures.append(f"{planted[0]} in {beside} is reported, which a test may include")
    return failures


def read_doc(source_dir, name):
    with open(os.path.join(source_dir, "docs", name), encoding="utf-8") as f:
        return f.read()


def finish(problems, passed):
    """Prints the problems, or passed when there are none; the exit code."""
    for problem in problems:
        print(problem)
    if not problems:
        print(passed)
    return 1 if problems else 0


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    source_dir = sys.argv[1]
    testing = "--self-test" in sys.argv[3:]
    if sys.argv[2] == "--includes":
        texts = tree_sources(source_dir)
        if testing:
            return finish(self_test_includes(texts),
                          "check-architecture --includes --self-test: includes that climb with \"..\" are each "
                          "reported, and not in a tests folder")
        return finish(check_includes(texts),
                      f"check-architecture: no include of the {len(texts)} sources climbs with \"..\" "
                      "outside tests")
    if sys.argv[2] == "--callers":
        doc = read_doc(source_dir, "LIBWPQG.md")
        classes = class_sources(source_dir)
        if testing:
            return finish(self_test_callers(doc, classes),
                          "check-architecture --callers --self-test: a caller that does not use its "
                          "class and a caller that is no class are each reported")
        return finish(check_callers(doc, classes),
                      f"check-architecture: the callers of docs/LIBWPQG.md "
                      f"({sum(len(r[2]) for r in caller_rows(doc))} named) use their classes")
    layering_dir = sys.argv[2]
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
    doc = read_doc(source_dir, "ARCHITECTURE.md")
    if testing:
        return finish(self_test(doc, manifests, disk),
                      "check-architecture --self-test: a dropped row, a folder without a row, a changed "
                      "\"may use\", a library that does not exist, one dropped and one in place of another, "
                      "and a folder listed twice (in every table) are each reported")
    return finish(check(doc, manifests, disk),
                  f"check-architecture: {', '.join(m['library'] for m in manifests)} agree")


if __name__ == "__main__":
    sys.exit(main())
