#!/usr/bin/env python3
"""Reads an exported report back with standard readers and prints it as JSON:
{"titles": [...], "rows": [[cell, ...], ...]}; the header row is rows[0].

  read_export.py text FILE TITLES   code page 1251, CR LF lines, TITLES plain lines, then CSV
  read_export.py html FILE          code page 1251 page as written by the program
  read_export.py dom FILE           a browser's UTF-8 dump of that page
  read_export.py xlsx FILE          the first worksheet; fails on any cell that is not text

A file that a real reader would misread fails here: malformed quoting, a tag that the program did
not mean to write, a cell stored as a number."""
import csv
import io
import json
import sys
from html.parser import HTMLParser


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def read_text(path, title_count):
    data = open(path, "rb").read()
    text = data.decode("cp1251")
    if text and not text.endswith("\r\n"):
        fail("the last line has no CR LF")
    if "\n" in text.replace("\r\n", ""):
        fail("a line ends without CR")
    lines = text.split("\r\n")
    titles = lines[:title_count]
    body = "\r\n".join(lines[title_count:])
    reader = csv.reader(io.StringIO(body, newline=""), delimiter=",", quotechar='"',
                        doublequote=True, skipinitialspace=True, strict=True)
    rows = []
    for row in reader:
        rows.append(row)
    return {"titles": titles, "rows": rows}


class PageParser(HTMLParser):
    ALLOWED = {"html", "head", "title", "meta", "body", "p", "table", "tbody", "tr", "th", "td"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.titles, self.rows, self.stack = [], [], []
        self.text = None
        self.charset = None

    def handle_starttag(self, tag, attrs):
        if tag not in self.ALLOWED:
            fail("unexpected tag <%s>" % tag)
        attrs = dict(attrs)
        if tag == "meta":
            content = attrs.get("content") or ""
            if "charset=" in content:
                self.charset = content.split("charset=")[1]
        if tag == "tr":
            self.rows.append([])
        if tag in ("p", "th", "td"):
            self.text = ""
        self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in ("p", "th", "td") and self.text is not None:
            # A cell that shows nothing (&nbsp;) reads as empty.
            value = "" if self.text == "\xa0" else self.text
            if tag == "p":
                self.titles.append(value)
            else:
                self.rows[-1].append(value)
            self.text = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


def read_html(path, encoding):
    data = open(path, "rb").read().decode(encoding)
    parser = PageParser()
    parser.feed(data)
    parser.close()
    if encoding == "cp1251" and parser.charset != "windows-1251":
        fail("the page does not declare windows-1251")
    return {"titles": parser.titles, "rows": parser.rows}


def read_xlsx(path):
    import openpyxl
    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            if cell.value is not None and cell.data_type != "s":
                fail("cell %s is not text: %r" % (cell.coordinate, cell.value))
            cells.append("" if cell.value is None else cell.value)
        rows.append(cells)
    # Titles fill column A of the first three rows.
    return {"titles": [r[0] if r else "" for r in rows[:3]], "rows": rows[3:]}


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "text":
        result = read_text(path, int(sys.argv[3]))
    elif mode == "html":
        result = read_html(path, "cp1251")
    elif mode == "dom":
        result = read_html(path, "utf-8")
    elif mode == "xlsx":
        result = read_xlsx(path)
    else:
        fail("unknown mode " + mode)
    print(json.dumps(result, ensure_ascii=False))


main()
