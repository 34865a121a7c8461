#!/usr/bin/env python3
"""Draws the small pictures of the report, settings and help pages of the web
interface with the drawing helpers of make_page_icons.py:

    make_report_icons.py OUTPUT_FOLDER

Report tools          save (a disk), details (a sheet with lines)
Settings menu         periodic_jobs (a calendar clock), console (a screen),
                      actions (a list), vandra (the product's sign), login (a
                      key), ports (a plug), email (a letter), database (a drum)
Help                  bullet (a small arrow)
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing is left in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_page_icons import (DARK, GREY, PAPER, SKY, WARN, icon, lines, page, polygon, rect, ring,  # noqa: E402
                             rounded)
from make_web_images import ACCENT, GOOD, WHITE, circle, png, sign, thick_line, write  # noqa: E402


def drum(colour, top):
    """A cylinder seen from the side: the body and its lighter top."""
    body = lambda x, y: (0.14 <= x <= 0.86 and 0.2 <= y <= 0.82) or \
        ((x - 0.5) ** 2 / 0.1296 + (y - 0.82) ** 2 / 0.0144 <= 1)
    lid = lambda x, y: (x - 0.5) ** 2 / 0.1296 + (y - 0.2) ** 2 / 0.0144 <= 1
    return [(colour, body), (top, lid)]


ICONS = {
    'save_16px.png': lambda: icon((ACCENT, rounded(0.06, 0.06, 0.94, 0.94, 0.1)),
                                  (WHITE, rect(0.24, 0.06, 0.76, 0.4)), (DARK, rect(0.58, 0.12, 0.7, 0.34)),
                                  (SKY, rect(0.22, 0.56, 0.78, 0.94))),
    'details_16px.png': lambda: page(*lines(ACCENT, [0.4, 0.55, 0.7])),
    'bullet_16px.png': lambda: icon((ACCENT, polygon([(0.3, 0.2), (0.78, 0.5), (0.3, 0.8)]))),
    'periodic_jobs_16px.png': lambda: icon((GREY, rounded(0.04, 0.1, 0.8, 0.84, 0.08)),
                                           (WHITE, rect(0.1, 0.3, 0.74, 0.78)), (ACCENT, rect(0.04, 0.1, 0.8, 0.26)),
                                           (WHITE, circle(0.7, 0.72, 0.28)), (GOOD, circle(0.7, 0.72, 0.23)),
                                           (WHITE, thick_line([(0.7, 0.58), (0.7, 0.73), (0.81, 0.8)], 0.07))),
    'console_16px.png': lambda: icon((DARK, rounded(0.04, 0.1, 0.96, 0.78, 0.08)), (GREY, rect(0.36, 0.78, 0.64, 0.9)),
                                     (GREY, rect(0.24, 0.88, 0.76, 0.96)),
                                     (WHITE, thick_line([(0.2, 0.3), (0.34, 0.44), (0.2, 0.58)], 0.08)),
                                     (WHITE, thick_line([(0.44, 0.6), (0.68, 0.6)], 0.08))),
    'actions_16px.png': lambda: icon(*[(ACCENT, circle(0.16, y, 0.08)) for y in (0.2, 0.5, 0.8)],
                                     *[(DARK, thick_line([(0.34, y), (0.92, y)], 0.12)) for y in (0.2, 0.5, 0.8)]),
    'login_16px.png': lambda: icon((WARN, ring(0.3, 0.5, 0.26, 0.12)),
                                   (WARN, thick_line([(0.52, 0.5), (0.94, 0.5)], 0.14)),
                                   (WARN, thick_line([(0.8, 0.5), (0.8, 0.7)], 0.12)),
                                   (WARN, thick_line([(0.92, 0.5), (0.92, 0.66)], 0.1))),
    'ports_16px.png': lambda: icon((DARK, rounded(0.2, 0.3, 0.8, 0.72, 0.1)),
                                   (GREY, rect(0.32, 0.06, 0.42, 0.32)), (GREY, rect(0.58, 0.06, 0.68, 0.32)),
                                   (ACCENT, thick_line([(0.5, 0.72), (0.5, 0.96)], 0.14))),
    'email_16px.png': lambda: icon((ACCENT, rounded(0.04, 0.18, 0.96, 0.82, 0.06)),
                                   (WHITE, rect(0.1, 0.26, 0.9, 0.74)),
                                   (ACCENT, thick_line([(0.12, 0.28), (0.5, 0.56), (0.88, 0.28)], 0.09))),
    'database_16px.png': lambda: icon(*drum(ACCENT, SKY),
                                      (WHITE, lambda x, y: 0.14 <= x <= 0.86 and abs(y - 0.42) < 0.025),
                                      (WHITE, lambda x, y: 0.14 <= x <= 0.86 and abs(y - 0.62) < 0.025)),
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, draw in ICONS.items():
        write(folder, name, draw())
    write(folder, 'vandra_16px.png', png(sign(16)))


if __name__ == '__main__':
    main()
