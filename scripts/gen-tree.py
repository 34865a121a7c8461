#!/usr/bin/env python3
"""Generates a file tree for the scanner and classification benchmarks.

usage: gen-tree.py TARGET [--files N] [--dirs D] [--seed S] [--sparse]

D directories (a tree of fan-out 8 under TARGET) share N files round robin.
Names carry a mix of common extensions; sizes follow a skewed distribution
(most files small, a few large) and are real bytes up to 64 KiB, sparse above.
With --sparse every file gets its size without data (a hole), so that trees
of millions of files fit on a small disk; a walk reads the same metadata.
The same seed gives the same tree. TARGET must not exist yet.
"""
import argparse
import os
import random
import sys

EXTENSIONS = ["txt", "jpg", "png", "pdf", "doc", "docx", "xls", "mp3", "mp4", "c", "h", "cpp",
              "py", "html", "css", "js", "json", "xml", "zip", "gz", "tar", "log", "csv", "md",
              "iso", "bin", "dat", "o", "so", "java"]
CHUNK = b"v" * 65536


def pick_size(rng):
    r = rng.random()
    if r < 0.05:
        return 0
    if r < 0.70:
        return rng.randint(1, 4096)
    if r < 0.95:
        return rng.randint(4097, 65536)
    if r < 0.995:
        return rng.randint(65537, 4 << 20)
    return rng.randint(4 << 20, 64 << 20)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("target")
    ap.add_argument("--files", type=int, default=500000)
    ap.add_argument("--dirs", type=int, default=25000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--sparse", action="store_true", help="sizes without data blocks")
    args = ap.parse_args()
    if os.path.exists(args.target):
        sys.exit("gen-tree: %s exists" % args.target)
    rng = random.Random(args.seed)
    dirs = [args.target]
    os.makedirs(args.target)
    for i in range(1, args.dirs):
        parent = dirs[(i - 1) // 8]
        d = os.path.join(parent, "d%05d" % i)
        os.mkdir(d)
        dirs.append(d)
    total = 0
    for i in range(args.files):
        d = dirs[i % len(dirs)]
        name = "f%07d.%s" % (i, rng.choice(EXTENSIONS))
        size = pick_size(rng)
        fd = os.open(os.path.join(d, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            if size <= len(CHUNK) and not args.sparse:
                os.write(fd, CHUNK[:size])
            else:
                os.ftruncate(fd, size)
        finally:
            os.close(fd)
        total += size
    print("gen-tree: %d files, %d directories, %d bytes in %s" % (args.files, len(dirs), total, args.target))


if __name__ == "__main__":
    main()
