#!/usr/bin/env python3
"""Reads a report of the report engine back the way its readers do and
prints what a reader sees, one line per table row, cells joined by tabs.

usage: read_output.py KIND FILE
KIND is html, csv, pdf or xlsx. Prints the rows and exits 0, or prints the
fault and exits 1. A reader that fails, an HTML page whose tags do not nest
(or that grew a script element), a CSV record of another length or a cell a
spreadsheet would take for a formula, a damaged PDF or workbook: each is a
fault.

html: "title\\t<title>", then "caption\\t<text>" per div caption and the cells
of every table row ("th" and "td" alike).
csv: the fields of every record.
pdf: the text of pdftotext -layout.
xlsx: "sheet\\t<name>" per sheet in order, then "<sheet>!<row>\\t<col>=<text>..."
per row, "charts\\t<sheet>\\t<n>" and "props\\t<title>".
"""
import csv
import html.parser
import io
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile


class Page(html.parser.HTMLParser):
    VOID = {"meta", "br", "hr", "img", "input", "link", "col", "area", "base", "param"}
    # HTML 4.01 lets a row, a cell and a paragraph end where the next begins.
    OPTIONAL_END = {"tr", "td", "th", "p", "li"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors, self.lines = [], [], []
        self.row, self.cell, self.caption, self.title = None, None, None, None

    def close_optional(self, tag):
        # A new row ends the open cell and row; a new cell ends the open cell.
        ends = {"tr": ("td", "th", "tr"), "td": ("td", "th"), "th": ("td", "th"), "table": ("td", "th", "tr")}
        while self.stack and self.stack[-1] in ends.get(tag, ()):
            self.end(self.stack.pop())

    def end(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append("".join(self.cell).strip())
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.lines.append("\t".join(self.row))
            self.row = None

    def handle_starttag(self, tag, attrs):
        if tag == "script":
            self.errors.append("a text became a <script> element")
        if tag in ("tr", "td", "th"):
            self.close_optional(tag)
        if tag == "tr":
            self.row = []
        elif tag in ("td", "th"):
            self.cell = []
        elif tag == "div" and ("class", "caption") in attrs:
            self.caption = []
        elif tag == "title":
            self.title = []
        if tag not in self.VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag == "table":
            self.close_optional("table")
        if tag == "div" and self.caption is not None:
            self.lines.append("caption\t" + "".join(self.caption).strip())
            self.caption = None
        if tag == "title" and self.title is not None:
            self.lines.append("title\t" + "".join(self.title))
            self.title = None
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("unbalanced </%s> (open: %s)" % (tag, self.stack[-3:]))
            return
        self.end(self.stack.pop())

    def handle_data(self, data):
        for part in (self.cell, self.caption, self.title):
            if part is not None:
                part.append(data)


def read_html(path):
    data = open(path, "rb").read().decode("utf-8")
    if not data.startswith('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN"'):
        raise ValueError("no HTML 4.01 Transitional doctype")
    page = Page()
    page.feed(data)
    page.close()
    if page.errors:
        raise ValueError(page.errors[0])
    if page.stack:
        raise ValueError("unclosed tags %s" % page.stack)
    return page.lines


def read_csv(path):
    text = open(path, "rb").read().decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline=""), skipinitialspace=True))
    if len({len(r) for r in rows}) > 1:
        raise ValueError("records of different lengths")
    for row in rows:
        for field in row:
            if field[:1] in ("=", "+", "-", "@"):
                raise ValueError("formula not neutralised: %r" % field)
    return ["\t".join(r) for r in rows]


def read_pdf(path):
    run = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, check=True)
    if b"Syntax Error" in run.stderr or b"Error" in run.stderr:
        raise ValueError("damaged PDF: %s" % run.stderr.decode(errors="replace").splitlines()[0])
    return run.stdout.decode("utf-8").splitlines()


def read_xlsx(path):
    book = zipfile.ZipFile(path)
    if book.testzip() is not None:
        raise ValueError("damaged archive")
    m = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    r = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
    workbook = ET.fromstring(book.read("xl/workbook.xml"))
    rels = ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))
    targets = {rel.get("Id"): rel.get("Target") for rel in rels}
    strings = []
    if "xl/sharedStrings.xml" in book.namelist():
        for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall(m + "si"):
            strings.append("".join(t.text or "" for t in si.iter(m + "t")))
    lines = []
    sheets = [(s.get("name"), targets[s.get(r + "id")]) for s in workbook.find(m + "sheets")]
    names = [n.lower() for n, _ in sheets]
    if len(set(names)) != len(names):
        raise ValueError("sheet names equal without case: %s" % names)
    for name, _ in sheets:
        if len(name) > 31 or re.search(r"[\[\]:*?/\\]", name):
            raise ValueError("sheet name a spreadsheet refuses: %r" % name)
        lines.append("sheet\t" + name)
    for name, target in sheets:
        part = "xl/" + target
        sheet = ET.fromstring(book.read(part))
        for row in sheet.iter(m + "row"):
            cells = []
            for c in row.findall(m + "c"):
                col = re.match(r"[A-Z]+", c.get("r")).group(0)
                v = c.find(m + "v")
                text = "" if v is None else v.text
                if c.get("t") == "s":
                    text = strings[int(text)]
                cells.append("%s=%s" % (col, text))
            lines.append("%s!%s\t%s" % (name, row.get("r"), "\t".join(cells)))
        rels_part = "xl/worksheets/_rels/" + target.split("/")[-1] + ".rels"
        charts = 0
        if rels_part in book.namelist():
            drawing_rels = [t.get("Target") for t in ET.fromstring(book.read(rels_part))]
            for d in drawing_rels:
                dpart = "xl/drawings/_rels/" + d.split("/")[-1] + ".rels"
                if dpart in book.namelist():
                    charts += sum(1 for t in ET.fromstring(book.read(dpart)) if "chart" in t.get("Target"))
        lines.append("charts\t%s\t%d" % (name, charts))
    core = ET.fromstring(book.read("docProps/core.xml"))
    title = core.find("{http://purl.org/dc/elements/1.1/}title")
    lines.append("props\t%s" % ("" if title is None else title.text))
    return lines


def main():
    kind, path = sys.argv[1:3]
    readers = {"html": read_html, "csv": read_csv, "pdf": read_pdf, "xlsx": read_xlsx}
    for line in readers[kind](path):
        print(line)


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a reader that fails is the fault itself
        print("FAULT %s: %s" % (type(e).__name__, e))
        sys.exit(1)
