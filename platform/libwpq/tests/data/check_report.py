#!/usr/bin/env python3
"""Reads an exported report back the way its readers do and checks it.

usage: check_report.py KIND FILE TOTAL_FILES TOTAL_BYTES [NAME...]
KIND is html, xml, csv, pdf, xlsx or zip:KIND. Every NAME (given as a
Python bytes literal) must appear among the file names read back in the
printable form the writers use (odd bytes and the backslash as \\xHH).
Prints OK and exits 0, or prints the fault and exits 1.
"""
import ast
import csv
import html.parser
import io
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile


def printable_strict(raw: bytes) -> str:
    out = []
    i = 0
    while i < len(raw):
        done = False
        for n in (1, 2, 3, 4):
            chunk = raw[i:i + n]
            if len(chunk) < n:
                break
            try:
                ch = chunk.decode("utf-8")
            except UnicodeDecodeError:
                continue
            if len(ch) != 1:
                break
            cp = ord(ch)
            if cp < 0x20 or cp == 0x7F or 0x80 <= cp <= 0x9F or cp in (0xFFFE, 0xFFFF) or ch == "\\":
                break
            out.append(ch)
            i += n
            done = True
            break
        if not done:
            out.append("\\x%02X" % raw[i])
            i += 1
    return "".join(out)


class StrictHtml(html.parser.HTMLParser):
    VOID = {"meta", "br", "hr", "img", "input", "link", "col", "area", "base", "param"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.texts = []
        self.tags = set()
        self.errors = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag not in self.VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("unbalanced </%s> (open: %s)" % (tag, self.stack[-3:]))
        else:
            self.stack.pop()

    def handle_data(self, data):
        self.texts.append(data)


def check_html(data: bytes, total_files, total_bytes, names):
    text = data.decode("utf-8")
    if not text.startswith('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN"'):
        return "no HTML 4.01 doctype"
    parser = StrictHtml()
    parser.feed(text)
    parser.close()
    if parser.errors:
        return parser.errors[0]
    if parser.stack:
        return "unclosed tags %s" % parser.stack
    if "script" in parser.tags:
        return "a name became a <script> element"
    body = "\n".join(parser.texts)
    if str(total_files) not in body or str(total_bytes) not in body:
        return "totals missing"
    for name in names:
        if printable_strict(name) not in parser.texts:
            return "name missing: %r" % printable_strict(name)
    return None


def check_xml(data: bytes, total_files, total_bytes, names):
    root = ET.fromstring(data)
    totals = root.find("Info/Totals")
    if totals is None or totals.get("files") != str(total_files) or totals.get("space") != str(total_bytes):
        return "totals wrong"
    found = {f.get("name") for f in root.iter("File")}
    for name in names:
        if printable_strict(name) not in found:
            return "name missing: %r" % printable_strict(name)
    return None


def check_csv(data: bytes, total_files, total_bytes, names):
    text = data.decode("utf-8")  # strict: a UTF-8 reader must take the whole file
    rows = list(csv.reader(io.StringIO(text, newline="")))
    widths = {len(r) for r in rows}
    if len(widths) != 1:
        return "records of different lengths %s" % widths
    info = {r[2]: r[3] for r in rows if r[0] == "Info"}
    if info.get("Total Files") != str(total_files) or not info.get("Total Space", "").startswith(str(total_bytes)):
        return "totals wrong: %r" % info
    files = {r[2] for r in rows if r[0] == "File"}
    for row in rows:
        for field in row:
            if field[:1] in ("=", "+", "-", "@") and not field.lstrip("-").replace(".", "").isdigit():
                return "formula not neutralised: %r" % field
    for name in names:
        want = printable_strict(name)
        if want[:1] in ("=", "+", "-", "@"):
            want = "'" + want
        if want not in files:
            return "name missing: %r" % want
    return None


def check_pdf(data: bytes, total_files, total_bytes, names, path):
    run = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, check=True)
    out = run.stdout.decode()
    if b"Syntax Error" in run.stderr:
        return "the PDF is damaged: %s" % run.stderr.decode(errors="replace").splitlines()[0]
    if "Total Files" not in out or str(total_files) not in out or str(total_bytes) not in out:
        return "totals missing from the text"
    return None


def check_xlsx(data: bytes, total_files, total_bytes, names):
    book = zipfile.ZipFile(io.BytesIO(data))
    if book.testzip() is not None:
        return "damaged archive"
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    wb = ET.fromstring(book.read("xl/workbook.xml"))
    sheets = [s.get("name") for s in wb.find("m:sheets", ns)]
    strings = []
    if "xl/sharedStrings.xml" in book.namelist():
        for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", ns):
            strings.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["m"])))
    numbers = set()
    for n in range(1, len(sheets) + 1):
        sheet = ET.fromstring(book.read("xl/worksheets/sheet%d.xml" % n))
        for v in sheet.iter("{%s}v" % ns["m"]):
            numbers.add(v.text)
    if sheets[0] != "Summary" or sheets[-1] != "Users":
        return "sheets %s" % sheets
    if not any(n.split(".")[0] == str(total_bytes) for n in numbers):
        return "total bytes not among the numbers"
    if str(total_files) not in strings:
        return "total files missing"
    if "xl/charts/chart1.xml" not in book.namelist():
        return "no chart"
    for name in names:
        if printable_strict(name) not in strings:
            return "name missing: %r" % printable_strict(name)
    return None


def main():
    kind, path, total_files, total_bytes = sys.argv[1:5]
    names = [ast.literal_eval(n) for n in sys.argv[5:]]
    with open(path, "rb") as f:
        data = f.read()
    if kind.startswith("zip:"):
        kind = kind[4:]
        archive = zipfile.ZipFile(io.BytesIO(data))
        entries = archive.namelist()
        if len(entries) != 1:
            return "archive entries %s" % entries
        data = archive.read(entries[0])
        if kind == "pdf":
            path = path + ".unpacked.pdf"
            with open(path, "wb") as f:
                f.write(data)
    checks = {"html": check_html, "xml": check_xml, "csv": check_csv, "xlsx": check_xlsx}
    if kind == "pdf":
        return check_pdf(data, total_files, total_bytes, names, path)
    return checks[kind](data, total_files, total_bytes, names)


if __name__ == "__main__":
    try:
        fault = main()
    except Exception as e:  # a reader that fails is the fault itself
        fault = "%s: %s" % (type(e).__name__, e)
    print(fault or "OK")
    sys.exit(1 if fault else 0)
