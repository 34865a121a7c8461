#!/usr/bin/env python3
"""Reads a saved classification report with its format's own reader and
prints what it says of the results, one fact a line:

usage: report_contents.py KIND FILE [NAME_PATTERN]
KIND is html, xml, csv, text, pdf or xlsx. Prints
  files N                      the report's total files
  owner NAME FILES SPACE       one line per owner; SPACE as the format writes it
                               (bytes, or a size such as "17 B")
  listed NAME                  one line per file the report lists
A PDF keeps no structure a reader could tell file names by: there, every
word of its text (pdftotext) that matches NAME_PATTERN counts as listed.
Exits 1 with the fault when the file cannot be read.
"""
import csv
import html.parser
import io
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile


class Tables(html.parser.HTMLParser):
    """The tables of an HTML report, each under the last heading before it."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.heading = ""
        self.in_heading = False
        self.tables = []  # (heading, rows of cell texts)
        self.rows = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag in ("h2", "h3"):
            self.in_heading = True
            self.heading = ""
        elif tag == "table":
            self.rows = []
        elif tag == "tr" and self.rows is not None:
            self.rows.append([])
        elif tag in ("td", "th") and self.rows:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("h2", "h3"):
            self.in_heading = False
        elif tag == "table" and self.rows is not None:
            self.tables.append((self.heading, self.rows))
            self.rows = None
        elif tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.in_heading:
            self.heading += data
        elif self.cell is not None:
            self.cell += data


def read_html(data):
    parser = Tables()
    parser.feed(data.decode("utf-8"))
    parser.close()
    info, owners, listed = {}, [], []
    for heading, rows in parser.tables:
        if not heading:
            info = {r[0]: r[1] for r in rows if len(r) == 2}
        elif heading == "Owners":
            owners = [(r[0], r[1], r[2]) for r in rows[1:]]
        elif heading.startswith("/"):
            listed += [r[0] for r in rows[1:]]
    return info["Total Files"], owners, listed


def read_text(data):
    lines = data.decode("utf-8").split("\n")
    files, owners, listed = None, [], []
    section = ""
    for line in lines:
        if line.startswith("Total Files"):
            files = line.split(":", 1)[1].strip()
        elif line.startswith("Files of ") or line == "Owners":
            section = line
        elif not line:
            section = ""
        elif section == "Owners":
            m = re.match(r"^\s*(\d+)\s+(.+?)\s+(\d+\.\d+)\s+\[[# ]*\]\s(.*)$", line)
            owners.append((m.group(4), m.group(1), m.group(2)))
        elif section.startswith("Files of "):
            listed.append(line.rsplit("/", 1)[1])
    return files, owners, listed


def read_csv(data):
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    info = {r[2]: r[3] for r in rows if r[0] == "Info"}
    owners = [(r[2], r[4], r[5]) for r in rows if r[0] == "User"]
    listed = [r[2] for r in rows if r[0] == "File"]
    return info["Total Files"], owners, listed


def read_xml(data):
    root = ET.fromstring(data)
    owners = [(u.get("name"), u.get("files"), u.get("space")) for u in root.iter("User")]
    listed = [f.get("name") for f in root.iter("File")]
    return root.find("Info/Totals").get("files"), owners, listed


def read_xlsx(data):
    book = zipfile.ZipFile(io.BytesIO(data))
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
          "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
    strings = []
    if "xl/sharedStrings.xml" in book.namelist():
        for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", ns):
            strings.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["m"])))
    rels = ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels}
    sheets = {}
    for sheet in ET.fromstring(book.read("xl/workbook.xml")).find("m:sheets", ns):
        target = targets[sheet.get("{%s}id" % ns["r"])]
        rows = []
        for row in ET.fromstring(book.read("xl/" + target.lstrip("/").replace("xl/", "", 1))).iter(
                "{%s}row" % ns["m"]):
            cells = {}
            for c in row.findall("m:c", ns):
                column = re.match(r"[A-Z]+", c.get("r")).group(0)
                v = c.find("m:v", ns)
                text = "" if v is None else v.text
                if c.get("t") == "s":
                    text = strings[int(text)]
                elif c.get("t") == "inlineStr":
                    text = "".join(t.text or "" for t in c.iter("{%s}t" % ns["m"]))
                elif text and re.fullmatch(r"\d+\.0", text):
                    text = text[:-2]
                cells[column] = text
            rows.append(cells)
        sheets[sheet.get("name")] = rows
    info = {r.get("A"): r.get("B") for r in sheets["Summary"]}
    owners = [(r["A"], r["B"], r["C"]) for r in sheets["Users"][1:]]
    listed = [r["B"] for r in sheets.get("Files", [])[1:] if "B" in r]
    return info["Total Files"], owners, listed


def read_pdf(path, pattern):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, check=True).stdout.decode()
    files = re.search(r"Total Files\s+(\d+)", text).group(1)
    owners = []
    lines = text.split("\n")
    start = [i for i, line in enumerate(lines) if line.strip() == "Owners"]
    for line in lines[start[-1] + 1:] if start else []:
        m = re.match(r"^\s*(\S+)\s+(\d+)\s+(\d+(?:\.\d+)? [KMGTPE]?B)\b", line)
        if m and m.group(1) != "Owner":
            owners.append((m.group(1), m.group(2), m.group(3)))
    listed = re.findall(pattern, text) if pattern else []
    return files, owners, listed


def main():
    kind, path = sys.argv[1], sys.argv[2]
    pattern = sys.argv[3] if len(sys.argv) > 3 else None
    with open(path, "rb") as f:
        data = f.read()
    readers = {"html": read_html, "text": read_text, "csv": read_csv, "xml": read_xml, "xlsx": read_xlsx}
    try:
        files, owners, listed = read_pdf(path, pattern) if kind == "pdf" else readers[kind](data)
    except Exception as fault:  # any fault of the file is the test's finding
        print("cannot read the %s report: %r" % (kind, fault))
        return 1
    print("files %s" % files)
    for name, count, space in owners:
        print("owner %s %s %s" % (name, count, space))
    for name in listed:
        print("listed %s" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
