"""Reads a grid export back with Python's own parsers and prints its rows as JSON.

Usage: read_export.py <file>; the format follows the extension. The first row is the header
(the XML export names each value's column instead, so its rows are lists of [name, value]).
"""
import csv
import html.parser
import json
import sys
import xml.etree.ElementTree as ET
import zipfile


def read_txt(path):
    with open(path, newline="", encoding="utf-8") as f:
        return [row for row in csv.reader(f, delimiter=",", quotechar='"', strict=True)]


class TableParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_html(path):
    p = TableParser()
    with open(path, encoding="utf-8") as f:
        p.feed(f.read())
    p.close()
    return p.rows


def read_xml(path):
    root = ET.parse(path).getroot()
    return [[[f.get("Name"), f.text or ""] for f in row] for row in root]


def read_xlsx(path):
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    with zipfile.ZipFile(path) as z:
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", ns):
                shared.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["m"])))
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    rows = []
    for row in sheet.find("m:sheetData", ns).findall("m:row", ns):
        cells = {}
        for c in row.findall("m:c", ns):
            ref = c.get("r")
            col = 0
            for ch in ref:
                if ch.isalpha():
                    col = col * 26 + ord(ch) - 64
            v = c.find("m:v", ns)
            if c.get("t") == "s":
                cells[col - 1] = shared[int(v.text)]
            else:
                cells[col - 1] = {"number": float(v.text)}
        width = max(cells) + 1 if cells else 0
        rows.append([cells.get(i, "") for i in range(width)])
    return rows


ext = sys.argv[1].rsplit(".", 1)[-1].lower()
reader = {"txt": read_txt, "htm": read_html, "html": read_html, "xml": read_xml, "xlsx": read_xlsx}[ext]
print(json.dumps(reader(sys.argv[1]), ensure_ascii=False))
