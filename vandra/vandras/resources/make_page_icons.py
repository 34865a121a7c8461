#!/usr/bin/env python3
"""Draws the small pictures of the status, command and rule pages of the web
interface with the drawing helpers of make_web_images.py:

    make_page_icons.py OUTPUT_FOLDER

Status of a command   error, ready, idle, pending, warning, ask (16 px PNG),
                      active_16px.gif; active_64px.gif and pending_64px.gif
                      for the command page
Tools of a command    start, stop, options (edit), delete (16 px PNG)
Kinds of rules        profiles (nested rules), name, extension, size, time,
                      attr, bin, text, plugin, date, image, user, folder
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing is left in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_web_images import (ACCENT, GOOD, WHITE, Canvas, circle, gif_frames, png,  # noqa: E402
                             spinner_frame, thick_line, write)

BAD = (0xB3, 0x26, 0x1E)
WARN = (0xE0, 0x92, 0x14)
GREY = (0x8A, 0x94, 0xA3)
DARK = (0x1D, 0x35, 0x57)
PAPER = (0xF4, 0xF6, 0xF9)
SKY = (0x7F, 0xB3, 0xE0)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    """Inside by the even-odd rule."""
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def arc(cx, cy, r, start, end, steps=12):
    """Points of an arc (degrees clockwise from the top)."""
    return [(cx + r * math.sin(math.radians(start + (end - start) * i / steps)),
             cy - r * math.cos(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def icon(*layers, size=16):
    c = Canvas(size)
    for colour, shape in layers:
        c.paint(colour, shape)
    return png(c)


def disc_with(colour, *marks):
    return icon((colour, circle(0.5, 0.5, 0.47)), *[(WHITE, m) for m in marks])


STATUS = {
    'error_16px.png': lambda: disc_with(BAD, thick_line([(0.32, 0.32), (0.68, 0.68)], 0.14),
                                        thick_line([(0.68, 0.32), (0.32, 0.68)], 0.14)),
    'ready_16px.png': lambda: disc_with(GOOD, thick_line([(0.27, 0.52), (0.44, 0.69), (0.74, 0.34)], 0.14)),
    'idle_16px.png': lambda: icon((GREY, ring(0.5, 0.5, 0.45, 0.31)), (GREY, circle(0.5, 0.5, 0.12))),
    'pending_16px.png': lambda: disc_with(WARN, thick_line([(0.5, 0.22), (0.5, 0.52), (0.7, 0.64)], 0.12)),
    'warning_16px.png': lambda: icon((WARN, polygon([(0.5, 0.04), (0.98, 0.92), (0.02, 0.92)])),
                                     (WHITE, thick_line([(0.5, 0.34), (0.5, 0.6)], 0.13)),
                                     (WHITE, circle(0.5, 0.76, 0.075))),
    'ask_16px.png': lambda: disc_with(ACCENT, thick_line(arc(0.5, 0.4, 0.16, 280, 480) + [(0.5, 0.62)], 0.12),
                                      circle(0.5, 0.78, 0.07)),
}

TOOLS = {
    'start_16px.png': lambda: icon((GOOD, polygon([(0.24, 0.12), (0.88, 0.5), (0.24, 0.88)]))),
    'stop_16px.png': lambda: icon((BAD, rounded(0.16, 0.16, 0.84, 0.84, 0.12))),
    'options_16px.png': lambda: icon((ACCENT, polygon([(0.66, 0.1), (0.9, 0.34), (0.36, 0.88), (0.12, 0.64)])),
                                     (DARK, polygon([(0.12, 0.64), (0.36, 0.88), (0.06, 0.94)])),
                                     (WHITE, thick_line([(0.58, 0.24), (0.76, 0.42)], 0.05))),
    'delete_16px.png': lambda: icon((BAD, thick_line([(0.2, 0.2), (0.8, 0.8)], 0.17)),
                                    (BAD, thick_line([(0.8, 0.2), (0.2, 0.8)], 0.17))),
}


def page(*marks, band=None):
    """A sheet of paper with a folded corner and marks on it."""
    layers = [(GREY, polygon([(0.16, 0.04), (0.64, 0.04), (0.86, 0.26), (0.86, 0.96), (0.16, 0.96)])),
              (WHITE, polygon([(0.23, 0.1), (0.6, 0.1), (0.8, 0.3), (0.8, 0.9), (0.23, 0.9)])),
              (GREY, polygon([(0.6, 0.04), (0.86, 0.3), (0.6, 0.3)]))]
    if band:
        layers.append(band)
    return icon(*layers, *marks)


def lines(colour, ys, x0=0.32, x1=0.7):
    return [(colour, thick_line([(x0, y), (x1, y)], 0.08)) for y in ys]


RULES = {
    'profiles_16px.png': lambda: icon((ACCENT, rounded(0.04, 0.08, 0.72, 0.34, 0.06)),
                                      (SKY, rounded(0.2, 0.38, 0.88, 0.64, 0.06)),
                                      (SKY, rounded(0.2, 0.68, 0.88, 0.94, 0.06))),
    'name_16px.png': lambda: page(*lines(ACCENT, [0.45, 0.6, 0.75])),
    'extension_16px.png': lambda: page(band=(ACCENT, rect(0.06, 0.56, 0.7, 0.86))),
    'size_16px.png': lambda: icon((SKY, rect(0.08, 0.6, 0.3, 0.94)), (ACCENT, rect(0.39, 0.36, 0.61, 0.94)),
                                  (DARK, rect(0.7, 0.08, 0.92, 0.94))),
    'time_16px.png': lambda: icon((ACCENT, circle(0.5, 0.5, 0.47)), (WHITE, circle(0.5, 0.5, 0.36)),
                                  (DARK, thick_line([(0.5, 0.24), (0.5, 0.52), (0.7, 0.62)], 0.1))),
    'attr_16px.png': lambda: icon((GREY, rounded(0.06, 0.06, 0.94, 0.94, 0.12)), (WHITE, rect(0.14, 0.14, 0.86, 0.86)),
                                  (GOOD, thick_line([(0.22, 0.5), (0.42, 0.7), (0.78, 0.3)], 0.14))),
    'bin_16px.png': lambda: icon(*[(ACCENT if (i + j) % 2 else DARK, rect(0.06 + 0.31 * i, 0.06 + 0.31 * j,
                                                                        0.3 + 0.31 * i, 0.3 + 0.31 * j))
                                   for i in range(3) for j in range(3) if (i * 3 + j) % 4 != 1]),
    'text_16px.png': lambda: icon((DARK, rect(0.14, 0.1, 0.86, 0.26)), (DARK, rect(0.41, 0.1, 0.59, 0.92))),
    'plugin_16px.png': lambda: icon((ACCENT, rect(0.1, 0.3, 0.7, 0.9)), (ACCENT, circle(0.4, 0.2, 0.13)),
                                    (ACCENT, circle(0.8, 0.6, 0.13))),
    'date_16px.png': lambda: icon((GREY, rounded(0.06, 0.12, 0.94, 0.94, 0.1)), (WHITE, rect(0.14, 0.36, 0.86, 0.86)),
                                  (BAD, rect(0.06, 0.12, 0.94, 0.32)),
                                  *[(ACCENT, rect(0.22 + 0.22 * i, 0.46 + 0.2 * j, 0.34 + 0.22 * i, 0.58 + 0.2 * j))
                                    for i in range(3) for j in range(2)]),
    'image_16px.png': lambda: icon((GREY, rect(0.04, 0.12, 0.96, 0.88)), (PAPER, rect(0.12, 0.2, 0.88, 0.8)),
                                   (GOOD, polygon([(0.12, 0.8), (0.42, 0.4), (0.66, 0.8)])),
                                   (ACCENT, polygon([(0.44, 0.8), (0.66, 0.52), (0.88, 0.8)])),
                                   (WARN, circle(0.7, 0.36, 0.09))),
    'user_16px.png': lambda: icon((ACCENT, circle(0.5, 0.3, 0.2)),
                                  (ACCENT, lambda x, y: y >= 0.55 and (x - 0.5) ** 2 / 0.16 + (y - 0.98) ** 2 / 0.2 <= 1)),
    'folder_16px.png': lambda: icon((WARN, polygon([(0.04, 0.16), (0.38, 0.16), (0.48, 0.28), (0.96, 0.28),
                                                    (0.96, 0.88), (0.04, 0.88)])),
                                    ((0xF2, 0xB8, 0x4B), rect(0.04, 0.38, 0.96, 0.88))),
}


def small_spinner_frame(frame, dots, size):
    """A frame of the running ring drawn bolder, for a 16 pixel picture."""
    c = Canvas(size)
    n = size
    step = 1.0 / 4
    for dot in range(dots):
        shade = 0.3 + 0.7 * (1 - ((frame - dot) % dots) / dots)
        angle = 2 * math.pi * dot / dots
        inside = circle(0.5 + 0.33 * math.sin(angle), 0.5 - 0.33 * math.cos(angle), 0.13)
        for y in range(n):
            for x in range(n):
                hits = sum(1 for sy in range(4) for sx in range(4)
                           if inside((x + (sx + 0.5) * step) / n, (y + (sy + 0.5) * step) / n))
                if hits:
                    p = c.pixels[y * n + x]
                    p[3] = max(p[3], shade * hits / 16)
    return c


def clock_frame(frame, frames, size):
    """One frame of a waiting clock: the face and a hand going round."""
    c = Canvas(size)
    c.paint(WHITE, ring(0.5, 0.5, 0.44, 0.37))
    angle = 2 * math.pi * frame / frames
    c.paint(WHITE, thick_line([(0.5, 0.5), (0.5 + 0.28 * math.sin(angle), 0.5 - 0.28 * math.cos(angle))], 0.07))
    c.paint(WHITE, circle(0.5, 0.5, 0.06))
    return c


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for table in (STATUS, TOOLS, RULES):
        for name, draw in table.items():
            write(folder, name, draw())
    write(folder, 'active_16px.gif', gif_frames(16, [small_spinner_frame(f, 8, 16) for f in range(8)], 10))
    write(folder, 'active_64px.gif', gif_frames(64, [spinner_frame(f, 12, 64) for f in range(12)], 8))
    write(folder, 'pending_64px.gif', gif_frames(64, [clock_frame(f, 12, 64) for f in range(12)], 15))


if __name__ == '__main__':
    main()
