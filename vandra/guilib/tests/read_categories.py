#!/usr/bin/env python3
"""Reads the category rows of an exported category report with the format's
own reader and prints them: name TAB files TAB bytes (bytes "-" where the
format writes only a size text: text and PDF).

usage: read_categories.py KIND FILE
KIND: html, text, csv, xml, pdf, xlsx. Exits 1 when the file does not read.
"""
import csv
import html.parser
import io
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile


class Rows(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.row, self.cell = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.row = []
        elif tag == "td" and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_html(data):
    parser = Rows()
    parser.feed(data.decode("utf-8"))
    # name, files, size text, bytes, percent, bar
    return [(r[0], r[1], r[3]) for r in parser.rows if len(r) == 6 and r[1].isdigit() and r[3].isdigit()]


def read_csv(data):
    rows = csv.reader(io.StringIO(data.decode("utf-8"), newline=""))
    return [(r[2], r[4], r[5]) for r in rows if r and r[0] == "Category"]


def read_xml(data):
    root = ET.fromstring(data)
    return [(c.get("name"), c.get("files"), c.get("space")) for c in root.iter("Category")]


def read_text(data):
    out, inside = [], False
    for line in data.decode("utf-8").splitlines():
        if line.strip() == "Categories":
            inside = True
            continue
        if inside:
            m = re.match(r"^\s*(\d+)\s+.*?\s+[\d.]+\s+\[[#\s]*\]\s(.*)$", line)
            if m:
                out.append((m.group(2), m.group(1), "-"))
            elif out:
                break
    return out


def read_pdf(path):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, check=True).stdout.decode()
    out, inside = [], False
    for line in text.splitlines():
        if re.match(r"^Name\s+Files\s+Space\s+Share", line):
            inside = True
            continue
        if inside:
            m = re.match(r"^(.*\S)\s{2,}(\d+)\s{2,}\S.*%$", line)
            if m:
                out.append((m.group(1), m.group(2), "-"))
            elif line.strip():
                break
    return out


def read_xlsx(data):
    book = zipfile.ZipFile(io.BytesIO(data))
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    strings = ["".join(t.text or "" for t in si.iter("{%s}t" % ns["m"]))
               for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", ns)]
    out = []
    for row in ET.fromstring(book.read("xl/worksheets/sheet1.xml")).iter("{%s}row" % ns["m"]):
        cells = {}
        for c in row.findall("m:c", ns):
            v = c.find("m:v", ns)
            if v is None:
                continue
            col = re.match(r"[A-Z]+", c.get("r")).group(0)
            cells[col] = strings[int(v.text)] if c.get("t") == "s" else v.text
        # Name, level, type "Category", files, bytes.
        if cells.get("C") == "Category" and "D" in cells and "E" in cells:
            out.append((cells["A"], cells["D"], cells["E"]))
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    rows = {"html": read_html, "csv": read_csv, "xml": read_xml, "text": read_text, "xlsx": read_xlsx}.get(kind)
    rows = read_pdf(path) if kind == "pdf" else rows(data)
    if not rows:
        print("no category rows read", file=sys.stderr)
        return 1
    for name, files, size in rows:
        sys.stdout.write("%s\t%s\t%s\n" % (name, files, size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
