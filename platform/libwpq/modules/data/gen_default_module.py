#!/usr/bin/env python3
"""Writes the default classification module from the freedesktop shared MIME
database (shared-mime-info's freedesktop.org.xml).

Every MIME type with at least one file-name glob becomes one class, named by
its English description; the type's media type and generic icon choose the
group. Simple "*.ext" globs become extensions, every other glob a file-name
pattern. An extension claimed by several types goes to the glob of the highest
weight (the database's own tie-breaker), the first one on a tie, so that every
extension belongs to exactly one class as the module loader requires.

The module's Linux form (LINUX_TYPES and LINUX_CLASSES) adds what a Linux
system holds and the database does not name by file name: versioned shared
objects (libz.so.1.2.13), compressed manual pages (ls.1.gz), executables by
their execute bit or ELF header, time zone and terminal data by their magic
numbers, and extensions common in a Debian /usr. Version suffixes are never
extensions (the module loader strips them). The Executables group comes first
because patterns are tried in file order: "*.so.[0-9]*" must claim
"libz.so.1" before the manual pages' "*.[1-9]" does.

Usage: gen_default_module.py freedesktop.org.xml output.vcm version
"""
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.freedesktop.org/standards/shared-mime-info}"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

# Group paths in the order the module lists them (and tries their patterns).
GROUPS = [
    ("Executables",),
    ("Documents", "Office Documents"),
    ("Documents", "Spreadsheets"),
    ("Documents", "Presentations"),
    ("Documents", "Web Pages"),
    ("Documents", "Text Files"),
    ("Images",),
    ("Audio",),
    ("Video",),
    ("Archives",),
    ("Source Code",),
    ("Fonts",),
    ("Data Files",),
]

DOCUMENT_TYPES = {
    "application/pdf", "application/postscript", "application/epub+zip",
    "image/vnd.djvu", "application/oxps", "application/vnd.ms-xpsdocument",
}
WEB_TYPES = {"text/html", "application/xhtml+xml", "text/css", "application/x-mozilla-bookmarks"}
EXECUTABLE_TYPES = {
    "application/x-executable", "application/x-sharedlib", "application/x-object",
    "application/x-msdownload", "application/x-ms-dos-executable",
    "application/vnd.microsoft.portable-executable", "application/x-msi",
}


# What the database's types lack on Linux: more globs, and the kind and magic
# numbers ("kind executable": a regular file with an execute bit; magic: the
# first bytes, in hexadecimal) of files that no name claims.
LINUX_TYPES = {
    # libz.so.1, libz.so.1.2.13
    "application/x-sharedlib": {"patterns": ["*.so.[0-9]*"]},
    # ls.1.gz, openssl.1ssl.gz, Foo::Bar.3pm.gz, and their bzip2, xz and zstd forms
    "application/x-troff-man-compressed": {
        "patterns": ["*.[1-9].%s" % z for z in ("gz", "bz2", "xz", "zst")] +
                    ["*.[1-9][a-z]*.%s" % z for z in ("gz", "bz2", "xz", "zst")]},
    # programs without an extension (an execute bit, or ELF for one without)
    "application/x-executable": {"kind": "executable", "magic": ["7f454c46"]},
    # Free Pascal sources
    "text/x-pascal": {"extensions": ["pp"]},
    # compiled units of Free Pascal
    "application/x-object": {"extensions": ["ppu"]},
}

# Classes the database has no type for: (name, group, extensions, magic numbers).
LINUX_CLASSES = [
    ("Configuration file", ("Documents", "Text Files"), ["conf", "cfg", "cnf"], []),
    ("Vim script", ("Source Code",), ["vim"], []),
    ("Include file", ("Source Code",), ["inc", "inl"], []),
    ("pkg-config metadata", ("Data Files",), ["pc"], []),
    ("Ada library information", ("Data Files",), ["ali"], []),
    ("LLVM bitcode", ("Executables",), ["bc"], ["4243c0de"]),
    ("Time zone data", ("Data Files",), [], ["545a6966"]),
    # compiled terminfo entries, 16-bit and 32-bit number formats
    ("Terminal description", ("Data Files",), [], ["1a01", "1e02"]),
]


def choose_group(mime, icon, comment):
    media = mime.split("/", 1)[0]
    lower = comment.lower()
    if mime in DOCUMENT_TYPES:
        return ("Documents", "Office Documents")
    if mime in WEB_TYPES:
        return ("Documents", "Web Pages")
    if mime in EXECUTABLE_TYPES or icon == "application-x-executable":
        return ("Executables",)
    if media == "image" or icon == "image-x-generic":
        return ("Images",)
    if media == "audio" or icon == "audio-x-generic":
        return ("Audio",)
    if media == "video" or icon == "video-x-generic":
        return ("Video",)
    if media == "font" or icon == "font-x-generic":
        return ("Fonts",)
    if icon == "package-x-generic":
        return ("Archives",)
    if icon == "text-x-script" or "source code" in lower or lower.endswith(" script") or \
            lower.endswith(" header"):
        return ("Source Code",)
    if icon == "x-office-spreadsheet":
        return ("Documents", "Spreadsheets")
    if icon == "x-office-presentation":
        return ("Documents", "Presentations")
    if icon == "x-office-document":
        return ("Documents", "Office Documents")
    if icon == "text-html":
        return ("Documents", "Web Pages")
    if media == "text" or icon in ("text-x-generic", "text-x-generic-template"):
        return ("Documents", "Text Files")
    return ("Data Files",)


def english_comment(node):
    for c in node.findall(NS + "comment"):
        if c.get(XML_LANG) is None and c.text:
            return " ".join(c.text.split())
    return None


def is_simple_extension(pattern):
    if not pattern.startswith("*.") or len(pattern) < 3:
        return False
    rest = pattern[2:]
    return not any(ch in rest for ch in "*?[]\\ \t")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: gen_default_module.py freedesktop.org.xml output.vcm version")
    version = sys.argv[3]
    root = ET.parse(sys.argv[1]).getroot()

    classes = {}        # class name -> {"group", "types", "extensions", "patterns"}
    order = []          # class names in database order
    ext_owner = {}      # extension -> (weight, class name)
    for node in root.findall(NS + "mime-type"):
        mime = node.get("type")
        linux = LINUX_TYPES.get(mime, {})
        globs = node.findall(NS + "glob")
        comment = english_comment(node)
        if not (globs or linux) or not comment:
            continue
        icon_node = node.find(NS + "generic-icon")
        icon = icon_node.get("name") if icon_node is not None else ""
        name = comment[0].upper() + comment[1:]
        if name not in classes:
            classes[name] = {"group": choose_group(mime, icon, comment), "types": [],
                             "extensions": [], "patterns": [], "kind": None, "magic": []}
            order.append(name)
        entry = classes[name]
        entry["types"].append(mime)
        entry["patterns"] += [p for p in linux.get("patterns", []) if p not in entry["patterns"]]
        for ext in linux.get("extensions", []):
            ext_owner[ext] = (1000, name)  # above any weight of the database
        entry["kind"] = entry["kind"] or linux.get("kind")
        entry["magic"] += linux.get("magic", [])
        for g in globs:
            pattern = g.get("pattern")
            weight = int(g.get("weight", "50"))
            case_sensitive = g.get("case-sensitive") == "true"
            if is_simple_extension(pattern) and case_sensitive and pattern != pattern.lower():
                # Extensions are matched without regard to case; a glob that
                # exists only to tell "*.C" from "*.c" cannot be kept apart.
                continue
            if is_simple_extension(pattern):
                ext = pattern[2:].lower()
                owner = ext_owner.get(ext)
                if owner is None or weight > owner[0]:
                    ext_owner[ext] = (weight, name)
            elif pattern not in entry["patterns"]:
                entry["patterns"].append(pattern)
    for name, group, extensions, magic in LINUX_CLASSES:
        classes[name] = {"group": group, "types": [], "extensions": [], "patterns": [], "kind": None,
                         "magic": magic}
        order.append(name)
        for ext in extensions:
            ext_owner[ext] = (1000, name)
    for ext, (_, name) in ext_owner.items():
        classes[name]["extensions"].append(ext)

    out = []
    out.append("# Vandra classification module: sorts files into groups and classes by type.")
    out.append("# Generated at build time from the freedesktop shared MIME database")
    out.append("# (freedesktop.org.xml of shared-mime-info). To change it, copy it into the")
    out.append("# modules folder of your configuration and edit the copy; see docs/MODULES.md.")
    out.append("module Default File Classification Plugin")
    out.append("id 1")
    out.append("version " + version)
    out.append("platform-version " + version)
    out.append("author Vandra")
    out.append("status Released")
    out.append("icon plugin_default.png")
    out.append("platform all")
    out.append("mode manual")
    out.append("protected yes")
    out.append("")

    def emit_classes(path, indent):
        for name in order:
            entry = classes[name]
            if entry["group"] != path or not (entry["extensions"] or entry["patterns"] or entry["kind"] or
                                              entry["magic"]):
                continue
            out.append(indent + "class " + name)
            if entry["types"]:
                out.append(indent + "  # " + " ".join(entry["types"]))
            if entry["extensions"]:
                out.append(indent + "  extensions " + " ".join(sorted(entry["extensions"])))
            if entry["patterns"]:
                out.append(indent + "  patterns " + " ".join(entry["patterns"]))
            if entry["kind"]:
                out.append(indent + "  kind " + entry["kind"])
            if entry["magic"]:
                out.append(indent + "  magic " + " ".join(entry["magic"]))
            out.append(indent + "end")

    top_seen = []
    for path in GROUPS:
        if path[0] in top_seen:
            continue
        top_seen.append(path[0])
        out.append("group " + path[0])
        subs = [p for p in GROUPS if p[0] == path[0] and len(p) == 2]
        if subs:
            for sub in subs:
                out.append("  group " + sub[1])
                emit_classes(sub, "    ")
                out.append("  end")
        else:
            emit_classes(path, "  ")
        out.append("end")
        out.append("")

    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
