#!/usr/bin/python3
"""
Writes the same small table with the spreadsheet programs and libraries users save batches from,
then reads every file back with a reader of its own kind (openpyxl for XLSX, odfpy for ODS, the
XML's own values for flat ODS) and records each cell in expected.json. The unit tests read the
committed files and compare; they need none of these programs.

Made once, on Debian 12, with: libreoffice-calc 7.4, gnumeric 1.12 (ssconvert), python3-openpyxl
3.0, python3-xlsxwriter 3.0, python3-pandas 1.5 (with python3-odf 1.4 for ODS).
Run from this folder: /usr/bin/python3 make.py
"""
import datetime as dt
import json
import os
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
import pandas as pd
import xlsxwriter
from odf import opendocument, table, text as odftext

HERE = os.path.dirname(os.path.abspath(__file__))
SHEET = "كشف 'أ' & R"
HEADER = ["Payee", "Amount", "Date", "Memo", "Ref"]
ROWS = [
    ["شركة النيل للتجارة", 1500, dt.datetime(2025, 3, 16), "فاتورة 12", 1001],
    ["Smith & Sons", 1234.5, dt.datetime(2025, 3, 16, 12, 0), "R&D <north>", 1002],
    ["O'Brien", 0.3, dt.datetime(1999, 12, 31, 23, 59, 59), "line one\nline two", "A-3"],
    ["مؤسسة الأمل", "1,500.00", dt.datetime(2024, 2, 29), None, 1004],
    ["  Nile  Co  ", 99999999.99, dt.datetime(1900, 3, 1, 18, 30), "x < y > z", 1005],
]
OTHER = "Other"


def openpyxl_book(path, iso_dates):
    book = openpyxl.Workbook()
    book.iso_dates = iso_dates
    sheet = book.active
    sheet.title = SHEET
    sheet.append(HEADER)
    for row in ROWS:
        sheet.append(row)
    for r in range(2, len(ROWS) + 2):
        sheet.cell(r, 2).number_format = "#,##0.00"
        sheet.cell(r, 3).number_format = "dd/mm/yyyy hh:mm"
    book.create_sheet(OTHER).append(["elsewhere"])
    book.save(path)


def xlsxwriter_book(path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet(SHEET)
    money = book.add_format({"num_format": "#,##0.00"})
    day = book.add_format({"num_format": "dd/mm/yyyy"})
    sheet.write_row(0, 0, HEADER)
    for r, row in enumerate(ROWS, start=1):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, dt.datetime):
                sheet.write_datetime(r, c, value, day)
            elif c == 1 and not isinstance(value, str):
                sheet.write_number(r, c, value, money)
            else:
                sheet.write(r, c, value)
    book.add_worksheet(OTHER).write(0, 0, "elsewhere")
    book.close()


def pandas_book(path, engine):
    frame = pd.DataFrame(ROWS, columns=HEADER)
    with pd.ExcelWriter(path, engine=engine) as writer:
        frame.to_excel(writer, sheet_name=SHEET, index=False)
        pd.DataFrame([["elsewhere"]]).to_excel(writer, sheet_name=OTHER, index=False, header=False)


def convert(tool, source, target, work):
    if tool == "soffice":
        out = os.path.join(work, "out")
        os.makedirs(out, exist_ok=True)
        ext = os.path.splitext(target)[1][1:]
        fmt = {"xlsx": "xlsx:Calc MS Excel 2007 XML", "ods": "ods", "fods": "fods", "xls": "xls:MS Excel 97"}[ext]
        subprocess.run(
            ["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless", "--convert-to", fmt, "--outdir", out, source],
            check=True,
            capture_output=True,
        )
        shutil.move(os.path.join(out, os.path.splitext(os.path.basename(source))[0] + "." + ext), target)
    else:
        subprocess.run(["ssconvert", source, target], check=True, capture_output=True)


# Expected cells: ["text", str] | ["number", float] | ["date", "YYYY-MM-DD"] | None.
def cell_value(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return ["bool", value]
    if isinstance(value, dt.datetime):
        return ["date", value.date().isoformat()]
    if isinstance(value, dt.date):
        return ["date", value.isoformat()]
    if isinstance(value, (int, float)):
        return ["number", float(value)]
    stripped = str(value).strip()
    return ["text", stripped] if stripped else None


def trimmed(rows):
    rows = [list(row) for row in rows]
    while rows and all(cell is None for cell in rows[-1]):
        rows.pop()
    width = max((i + 1 for row in rows for i, cell in enumerate(row) if cell is not None), default=0)
    return [(row + [None] * width)[:width] for row in rows]


def read_xlsx(path):
    book = openpyxl.load_workbook(path, data_only=True)
    sheet = book.worksheets[0]
    rows = [[cell_value(cell.value) for cell in row] for row in sheet.iter_rows()]
    return {"sheets": book.sheetnames, "cells": trimmed(rows)}


def ods_cell(value_type, value, date_value, boolean_value, paragraphs):
    if value_type in ("float", "currency", "percentage"):
        return ["number", float(value)]
    if value_type == "date":
        return ["date", date_value[:10]]
    if value_type == "boolean":
        return ["bool", boolean_value == "true"]
    text = "\n".join(paragraphs).strip()
    return ["text", text] if text else None


def odf_text(node):
    out = ""
    for child in node.childNodes:
        if child.nodeType == child.TEXT_NODE:
            out += child.data
        elif child.qname == (odftext.TEXTNS, "s"):
            out += " " * int(child.getAttribute("c") or 1)
        elif child.qname == (odftext.TEXTNS, "tab"):
            out += "\t"
        elif child.qname == (odftext.TEXTNS, "line-break"):
            out += "\n"
        else:
            out += odf_text(child)
    return out


def read_ods(path):
    doc = opendocument.load(path)
    tables = doc.getElementsByType(table.Table)
    rows = []
    for row in tables[0].getElementsByType(table.TableRow):
        cells = []
        for cell in row.childNodes:
            if getattr(cell, "qname", None) not in ((table.TABLENS, "table-cell"), (table.TABLENS, "covered-table-cell")):
                continue
            paragraphs = [odf_text(p) for p in cell.getElementsByType(odftext.P)]
            value = ods_cell(
                cell.getAttribute("valuetype"), cell.getAttribute("value"), cell.getAttribute("datevalue") or "",
                cell.getAttribute("booleanvalue"), paragraphs,
            )
            cells += [value] * min(64, int(cell.getAttribute("numbercolumnsrepeated") or 1))
        rows += [cells] * min(200, int(row.getAttribute("numberrowsrepeated") or 1))
        if len(rows) > 100:
            break
    return {"sheets": [t.getAttribute("name") for t in tables], "cells": trimmed(rows)}


NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}


def etree_text(node):
    out = node.text or ""
    for child in node:
        tag = child.tag.split("}")[1]
        if tag == "s":
            out += " " * int(child.get(f"{{{NS['text']}}}c", "1"))
        elif tag == "tab":
            out += "\t"
        elif tag == "line-break":
            out += "\n"
        elif tag != "annotation":
            out += etree_text(child)
        out += child.tail or ""
    return out


def read_fods(path):
    root = ET.parse(path).getroot()
    tables = root.findall(".//table:table", NS)
    rows = []
    office = lambda name: f"{{{NS['office']}}}{name}"
    for row in tables[0].iter(f"{{{NS['table']}}}table-row"):
        cells = []
        for cell in row:
            if cell.tag.split("}")[1] not in ("table-cell", "covered-table-cell"):
                continue
            paragraphs = [etree_text(p) for p in cell.findall("text:p", NS)]
            value = ods_cell(cell.get(office("value-type")), cell.get(office("value")), cell.get(office("date-value")) or "",
                             cell.get(office("boolean-value")), paragraphs)
            cells += [value] * min(64, int(cell.get(f"{{{NS['table']}}}number-columns-repeated", "1")))
        rows += [cells] * min(200, int(row.get(f"{{{NS['table']}}}number-rows-repeated", "1")))
        if len(rows) > 100:
            break
    return {"sheets": [t.get(f"{{{NS['table']}}}name") for t in tables], "cells": trimmed(rows)}


def main():
    made = {}
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "source.xlsx")
        openpyxl_book(source, False)
        steps = [
            ("openpyxl.xlsx", lambda p: openpyxl_book(p, False), "openpyxl"),
            ("openpyxl-iso-dates.xlsx", lambda p: openpyxl_book(p, True), "openpyxl, iso_dates (t=\"d\" cells)"),
            ("xlsxwriter.xlsx", xlsxwriter_book, "xlsxwriter"),
            ("pandas.xlsx", lambda p: pandas_book(p, "openpyxl"), "pandas to_excel (openpyxl)"),
            ("pandas.ods", lambda p: pandas_book(p, "odf"), "pandas to_excel (odf)"),
            ("libreoffice.xlsx", lambda p: convert("soffice", source, p, work), "LibreOffice Calc 7.4, from openpyxl.xlsx"),
            ("libreoffice.ods", lambda p: convert("soffice", source, p, work), "LibreOffice Calc 7.4, from openpyxl.xlsx"),
            ("libreoffice.fods", lambda p: convert("soffice", source, p, work), "LibreOffice Calc 7.4, from openpyxl.xlsx"),
            ("gnumeric.xlsx", lambda p: convert("ssconvert", source, p, work), "gnumeric 1.12 ssconvert, from openpyxl.xlsx"),
            ("gnumeric.ods", lambda p: convert("ssconvert", source, p, work), "gnumeric 1.12 ssconvert, from openpyxl.xlsx"),
        ]
        for name, make, how in steps:
            path = os.path.join(HERE, name)
            make(path)
            reader = read_xlsx if name.endswith(".xlsx") else read_ods if name.endswith(".ods") else read_fods
            made[name] = {"madeBy": how, "readBy": reader.__name__, **reader(path)}
    with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8") as out:
        json.dump(made, out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
