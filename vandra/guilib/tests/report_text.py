#!/usr/bin/python3
"""Reads a report file back with a reader of its format and prints its texts.

usage: report_text.py FILE FORMAT     (FORMAT: html, csv, txt, xlsx, pdf, zip)

html: the texts of the table cells (html.parser), one a line;
csv:  the fields of every record (csv), one a line;
txt:  the lines;
xlsx: the cell texts of every sheet in order (zipfile and the workbook's XML);
pdf:  the text pdftotext finds;
zip:  the names of the archive's members (zipfile).
Exit code 1 when the file does not read as its format.
"""
import csv
import html.parser
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.depth = 0
        self.cells = []

    def handle_starttag(self, tag, attrs):
        if tag in ("td", "th"):
            self.depth += 1
            self.cells.append("")

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.depth:
            self.depth -= 1

    def handle_data(self, data):
        if self.depth:
            self.cells[-1] += data


def xlsx_cells(path):
    ns = {"s": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    with zipfile.ZipFile(path) as book:
        shared = []
        if "xl/sharedStrings.xml" in book.namelist():
            for item in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("s:si", ns):
                shared.append("".join(t.text or "" for t in item.iter("{%s}t" % ns["s"])))
        sheets = sorted(n for n in book.namelist() if n.startswith("xl/worksheets/sheet"))
        for sheet in sheets:
            for cell in ET.fromstring(book.read(sheet)).iter("{%s}c" % ns["s"]):
                value = cell.find("s:v", ns)
                inline = cell.find("s:is", ns)
                if cell.get("t") == "s" and value is not None:
                    yield shared[int(value.text)]
                elif inline is not None:
                    yield "".join(t.text or "" for t in inline.iter("{%s}t" % ns["s"]))
                elif value is not None:
                    yield value.text


def main():
    path, kind = sys.argv[1], sys.argv[2]
    if kind == "html":
        parser = Cells()
        with open(path, encoding="utf-8") as f:
            parser.feed(f.read())
        lines = [c.strip() for c in parser.cells]
    elif kind == "csv":
        with open(path, newline="", encoding="utf-8") as f:
            lines = [field for record in csv.reader(f) for field in record]
    elif kind == "txt":
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    elif kind == "xlsx":
        lines = list(xlsx_cells(path))
    elif kind == "pdf":
        lines = subprocess.run(["pdftotext", "-layout", path, "-"], check=True, capture_output=True,
                               text=True).stdout.splitlines()
    elif kind == "zip":
        with zipfile.ZipFile(path) as archive:
            lines = archive.namelist()
    else:
        sys.exit("unknown format " + kind)
    for line in lines:
        print(line)


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # a file that does not read is the failure shown
        print("cannot read: %s" % error, file=sys.stderr)
        sys.exit(1)
