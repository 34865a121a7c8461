#!/usr/bin/env python3
"""Counts the files of a tree by category, independently of the program.

usage: results_counts.py KIND ROOT
KIND: ext, size, owner, myear, top, custom, attr, all. Walks ROOT with
os.scandir (links not followed; every entry that is not a folder is a file,
of its own size; a file with several names counts under the first one met,
as the walk hands it on once) and prints one line per category: text TAB
files TAB bytes, with the category texts the results pane shows. attr puts a
file in one category for each Linux attribute it has (none for a plain file).
KIND files prints one line per file instead: its path, its size and its
category of each kind above, in that order, separated by TABs.
"""
import fcntl
import os
import pwd
import stat
import struct
import sys
import time

SIZES = [
    (0, "Zero-Length Files"),
    (1023, "Tiny Files (1 Byte ... 1 KB)"),
    (102399, "Small Files (1 KB ... 100 KB)"),
    (10485759, "Medium-Sized Files (100 KB ... 10 MB)"),
    (104857599, "Large Files (10 MB ... 100 MB)"),
    (1073741823, "Very Large Files (100 MB ... 1 GB)"),
]


def ascii_upper(text):
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in text)


def extension(name):
    dot = name.rfind(".")
    if dot <= 0 or dot == len(name) - 1:
        return "NOEXT"
    return ascii_upper(name[dot + 1:])


def size_class(size):
    for last, text in SIZES:
        if size <= last:
            return text
    return "Huge Files (More Than 1 GB)"


def owner(uid):
    try:
        return pwd.getpwuid(uid).pw_name
    except KeyError:
        return str(uid)


def files(root):
    stack, seen = [root], set()
    while stack:
        folder = stack.pop()
        with os.scandir(folder) as entries:
            for entry in entries:
                if entry.is_dir(follow_symlinks=False):
                    stack.append(entry.path)
                    continue
                st = entry.stat(follow_symlinks=False)
                if st.st_nlink > 1:
                    if (st.st_dev, st.st_ino) in seen:
                        continue
                    seen.add((st.st_dev, st.st_ino))
                yield folder, entry.name, st


FS_IOC_GETFLAGS = 0x80086601
FS_COMPR_FL, FS_IMMUTABLE_FL, FS_APPEND_FL = 0x4, 0x10, 0x20


def fs_flags(path):
    """The file system's flags of a regular file (chattr's), 0 where it keeps none."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except OSError:
        return 0
    try:
        return struct.unpack("i", fcntl.ioctl(fd, FS_IOC_GETFLAGS, struct.pack("i", 0)))[0]
    except OSError:
        return 0
    finally:
        os.close(fd)


def attributes(folder, name, st):
    """The Linux attributes of "Categorize By File Attributes" that a file has."""
    mode = st.st_mode
    regular = stat.S_ISREG(mode)
    found = []
    if not mode & stat.S_IWUSR:
        found.append("Read-only")
    if name.startswith("."):
        found.append("Hidden")
    if regular and st.st_blocks * 512 < st.st_size:
        found.append("Sparse")
    if stat.S_ISLNK(mode):
        found.append("Symbolic Link")
    flags = fs_flags(os.path.join(folder, name)) if regular else 0
    if flags & FS_COMPR_FL:
        found.append("Compressed")
    if regular and mode & 0o111:
        found.append("Executable")
    if regular and mode & (stat.S_ISUID | stat.S_ISGID):
        found.append("Set-ID")
    if st.st_nlink > 1:
        found.append("Hard-Linked")
    if flags & FS_IMMUTABLE_FL:
        found.append("Immutable")
    if flags & FS_APPEND_FL:
        found.append("Append-Only")
    return found


def category(kind, root, folder, name, st):
    if kind == "ext":
        return extension(name)
    if kind == "size":
        return size_class(st.st_size)
    if kind == "owner":
        return owner(st.st_uid)
    if kind == "myear":
        return "Last Modified %04d" % time.localtime(st.st_mtime).tm_year
    if kind == "top":
        rel = os.path.relpath(folder, root)
        return os.path.basename(root.rstrip("/")) if rel == "." else rel.split(os.sep)[0]
    if kind == "custom":
        if extension(name) in ("PDF", "TXT"):
            return "Documents"
        if st.st_size >= 1048576:
            return "Big Files"
        return "Unknown Files"
    return "All"


KINDS = ["ext", "size", "owner", "myear", "top", "custom"]


def main():
    kind, root = sys.argv[1], sys.argv[2]
    if kind == "files":
        for folder, name, st in files(root):
            fields = [os.path.join(folder, name), str(st.st_size)]
            fields += [category(k, root, folder, name, st) for k in KINDS]
            sys.stdout.write("\t".join(fields) + "\n")
        return
    counts = {}
    for folder, name, st in files(root):
        keys = attributes(folder, name, st) if kind == "attr" else [category(kind, root, folder, name, st)]
        for key in keys:
            f, b = counts.get(key, (0, 0))
            counts[key] = (f + 1, b + st.st_size)
    for key in sorted(counts):
        sys.stdout.write("%s\t%d\t%d\n" % (key, counts[key][0], counts[key][1]))


if __name__ == "__main__":
    main()
