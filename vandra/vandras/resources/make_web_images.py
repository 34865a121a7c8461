#!/usr/bin/env python3
"""Draws the pictures of the web interface (no image library needed):

    make_web_images.py OUTPUT_FOLDER

vandra_64px.png, vandra_32px.png  the product's sign (a disk in three slices)
favicon.ico                       the same sign at 16 and 32 pixels
job_completed.png                 a finished background task (a check mark)
job_active.gif                    a running background task (a turning ring of dots)
"""
import math
import os
import struct
import sys
import zlib

ACCENT = (0x2F, 0x6F, 0xB0)
SLICES = [(0x1D, 0x35, 0x57), (0x2F, 0x6F, 0xB0), (0x7F, 0xB3, 0xE0)]
GOOD = (0x2E, 0x7D, 0x32)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per axis: 16 samples per pixel smooth the edges


class Canvas:
    """RGBA pixels with values from 0 to 1, painted with coverage functions."""

    def __init__(self, size):
        self.size = size
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def paint(self, colour, inside):
        """Paints colour over every pixel by the share of its samples inside."""
        n = self.size
        step = 1.0 / SAMPLES
        for y in range(n):
            for x in range(n):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside((x + (sx + 0.5) * step) / n, (y + (sy + 0.5) * step) / n):
                            hits += 1
                if not hits:
                    continue
                alpha = hits / (SAMPLES * SAMPLES)
                p = self.pixels[y * n + x]
                out_a = alpha + p[3] * (1 - alpha)
                for i in range(3):
                    c = colour[i] / 255.0
                    p[i] = (c * alpha + p[i] * p[3] * (1 - alpha)) / out_a
                p[3] = out_a

    def rgba_rows(self):
        n = self.size
        for y in range(n):
            row = bytearray()
            for x in range(n):
                p = self.pixels[y * n + x]
                row += bytes(int(round(v * 255)) for v in p)
            yield bytes(row)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring_slice(cx, cy, r, start, end):
    """A pie slice from angle start to end (degrees, clockwise from the top)."""
    def inside(x, y):
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return False
        angle = math.degrees(math.atan2(x - cx, cy - y)) % 360
        return start <= angle < end
    return inside


def thick_line(points, width):
    half = width / 2

    def distance(px, py, ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - (ax + t * dx), py - (ay + t * dy))

    def inside(x, y):
        return any(distance(x, y, *points[i], *points[i + 1]) <= half for i in range(len(points) - 1))
    return inside


def png(canvas):
    raw = b"".join(b"\x00" + row for row in canvas.rgba_rows())

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", canvas.size, canvas.size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def sign(size):
    c = Canvas(size)
    bounds = [(0, 200), (200, 300), (300, 360)]
    for (start, end), colour in zip(bounds, SLICES):
        c.paint(colour, ring_slice(0.5, 0.5, 0.47, start, end))
    c.paint(WHITE, circle(0.5, 0.5, 0.16))
    return c


def check(size):
    c = Canvas(size)
    c.paint(GOOD, circle(0.5, 0.5, 0.47))
    c.paint(WHITE, thick_line([(0.28, 0.52), (0.44, 0.68), (0.74, 0.35)], 0.11))
    return c


def ico(images):
    """An icon file holding PNG images (size, bytes)."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return head + entries + data


def gif_frames(size, frames, delay):
    """An endless animated GIF of RGBA canvases, blended over white; pixels
    under 5% cover are transparent."""
    levels = 32
    palette = [(0, 0, 0)]  # 0: transparent
    for level in range(1, levels + 1):
        a = level / levels
        palette.append(tuple(int(round(ACCENT[i] * a + 255 * (1 - a))) for i in range(3)))
    palette += [(0, 0, 0)] * (256 - len(palette))
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF7, 0, 0))
    for colour in palette:
        out += bytes(colour)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for canvas in frames:
        indexes = bytearray()
        for p in canvas.pixels:
            indexes.append(0 if p[3] < 0.05 else max(1, min(levels, int(round(p[3] * levels)))))
        out += b"\x21\xF9\x04" + bytes([(2 << 2) | 1]) + struct.pack("<H", delay) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        out += b"\x08" + sub_blocks(literal_lzw(indexes))
    out += b"\x3B"
    return bytes(out)


def literal_lzw(indexes):
    """GIF image data with 8-bit literal codes only: a clear code before the
    decoder's table would grow past 9-bit codes, so no table is ever used."""
    clear, end, width = 256, 257, 9
    codes = []
    for i, value in enumerate(indexes):
        if i % 250 == 0:
            codes.append(clear)
        codes.append(value)
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out += bytes([len(block)]) + block
    return bytes(out + b"\x00")


def spinner_frame(frame, dots, size):
    """One frame of the ring: each dot's cover is its shade, so the GIF
    palette (the accent over white by cover) draws the fading trail."""
    c = Canvas(size)
    for dot in range(dots):
        age = (frame - dot) % dots
        shade = 0.25 + 0.75 * (1 - age / dots)
        angle = 2 * math.pi * dot / dots
        cx, cy = 0.5 + 0.34 * math.sin(angle), 0.5 - 0.34 * math.cos(angle)
        inside = circle(cx, cy, 0.085)
        n = size
        step = 1.0 / SAMPLES
        for y in range(n):
            for x in range(n):
                hits = sum(1 for sy in range(SAMPLES) for sx in range(SAMPLES)
                           if inside((x + (sx + 0.5) * step) / n, (y + (sy + 0.5) * step) / n))
                if hits:
                    p = c.pixels[y * n + x]
                    p[3] = max(p[3], shade * hits / (SAMPLES * SAMPLES))
    return c


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, "vandra_64px.png", png(sign(64)))
    write(folder, "vandra_32px.png", png(sign(32)))
    write(folder, "favicon.ico", ico([(16, png(sign(16))), (32, png(sign(32)))]))
    write(folder, "job_completed.png", png(check(48)))
    write(folder, "job_active.gif", gif_frames(48, [spinner_frame(f, 8, 48) for f in range(8)], 10))


if __name__ == "__main__":
    main()
