#!/usr/bin/env python3
"""Reads an exported report back with standard readers and prints it as JSON:
{"titles": [...], "rows": [[cell, ...], ...]}; the header row is rows[0].

  read_export.py text FILE TITLES   code page 1251, CR LF lines, TITLES plain lines, then CSV
  read_export.py html FILE          code page 1251 page as written by the program
  read_export.py dom FILE           a browser's UTF-8 dump of that page
  read_export.py xlsx FILE          the first worksheet through openpyxl, with each cell's type
                                    ("s", "n", "d") and number format, and whether the workbook
                                    is a template: {..., "types", "formats", "template"}
  read_export.py calc FILE [COL]    the first worksheet as LibreOffice shows it (its CSV export of
                                    the shown texts, in a Russian locale); with COL (a letter) also
                                    "sum": what the sheet shows for a SUM over COL's data rows,
                                    formatted [h]:mm, put below them in a copy of the workbook

A file that a real reader would misread fails here: malformed quoting, a tag that the program did
not mean to write."""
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
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows, types, formats = [], [], []
    for row in sheet.iter_rows():
        rows.append(["" if c.value is None else str(c.value) for c in row])
        types.append(["" if c.value is None else c.data_type for c in row])
        formats.append([c.number_format for c in row])
    # Titles fill column A of the first three rows.
    return {"titles": [r[0] if r else "" for r in rows[:3]], "rows": rows[3:],
            "types": types[3:], "formats": formats[3:], "template": book.template}


def calc_csv(path, workdir):
    """The sheet's shown texts as LibreOffice converts them, cell by cell."""
    import os
    import subprocess
    env = dict(os.environ, LC_ALL="ru_RU.UTF-8", HOME=workdir)
    out = os.path.join(workdir, "out")
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + workdir + "/profile",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
                    "--outdir", out, path], env=env, check=True, capture_output=True, timeout=120)
    name = os.path.splitext(os.path.basename(path))[0] + ".csv"
    with open(os.path.join(out, name), encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    os.remove(os.path.join(out, name))
    return rows


def read_calc(path, column):
    import os
    import shutil
    import tempfile
    workdir = tempfile.mkdtemp(prefix="read-export-")
    try:
        rows = calc_csv(path, workdir)
        result = {"titles": [r[0] if r else "" for r in rows[:3]], "rows": rows[3:]}
        if column:
            import openpyxl
            book = openpyxl.load_workbook(path)
            sheet = book.worksheets[0]
            last = sheet.max_row
            # The data start below the titles and the header row.
            cell = sheet["%s%d" % (column, last + 1)]
            cell.value = "=SUM(%s5:%s%d)" % (column, column, last)
            cell.number_format = "[h]:mm"
            copy = os.path.join(workdir, "sum.xlsx")
            book.save(copy)
            summed = calc_csv(copy, workdir)
            index = openpyxl.utils.column_index_from_string(column) - 1
            result["sum"] = summed[last][index]
        return result
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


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
    elif mode == "calc":
        result = read_calc(path, sys.argv[3] if len(sys.argv) > 3 else "")
    else:
        fail("unknown mode " + mode)
    print(json.dumps(result, ensure_ascii=False))


main()
