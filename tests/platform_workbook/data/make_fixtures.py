#!/usr/bin/python3
# Makes the fixture workbooks of this folder with other producers: openpyxl and xlwt
# (Debian packages python3-openpyxl, python3-xlwt) and LibreOffice Calc
# (libreoffice-calc-nogui). Run it in this folder; see README.md.
import io, re, subprocess, sys, tempfile, zipfile, os, shutil
import openpyxl, xlwt

here = os.path.dirname(os.path.abspath(__file__))
work = tempfile.mkdtemp()

def libreoffice(source, target_format, filter_name=None):
    fmt = target_format if filter_name is None else f"{target_format}:{filter_name}"
    out = os.path.join(work, "converted")
    subprocess.run(["soffice", "--headless", "--convert-to", fmt, "--outdir", out, source],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = os.path.splitext(os.path.basename(source))[0]
    return os.path.join(out, base + "." + target_format)

def types_workbook(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Types"
    ws["A1"] = "Name"; ws["B1"] = "Value"; ws["C1"] = "Note"
    rows = [
        ("plain number", 44927, None),
        ("decimal", 3.5, None),
        ("negative thousands", -1234.5, "#,##0.00"),
        ("iso date", 44927, "yyyy-mm-dd"),
        ("short date", 45000, "d-mmm-yy"),
        ("date time", 44927.75, "m/d/yyyy h:mm"),
        ("time am pm", 0.75, "h:mm AM/PM"),
        ("elapsed", 1.5, "[h]:mm:ss"),
        ("percent", 0.256, "0%"),
        ("boolean true", True, None),
        ("boolean false", False, None),
        ("error", "=1/0", None),
        ("number formula", "=B3*2", None),
        ("text formula", '=A1&"!"', None),
        ("long date", 45000, "dddd, mmmm d, yyyy"),
        ("unicode", "\u00c4 \u00f6 \u65e5\u672c\u8a9e", None),
        ("leading space", "  padded", None),
        ("builtin 14", 44927, "mm-dd-yy"),
    ]
    for i, (name, value, fmt) in enumerate(rows, start=2):
        ws.cell(row=i, column=1, value=name)
        cell = ws.cell(row=i, column=2, value=value)
        if fmt:
            cell.number_format = fmt
    ws["F2"].number_format = "0.00"  # formatted but empty
    second = wb.create_sheet("Second")
    second["A1"] = "on second"
    wb.active = 1
    wb.save(path)

def strip_references(source, target):
    # The same package with every r="..." position removed from rows and cells.
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename.startswith("xl/worksheets/sheet"):
                data = re.sub(rb' r="[A-Z]*[0-9]+"', b"", data)
            zout.writestr(item, data)

def many_strings_workbook(path):
    # Enough distinct text for the shared string table to need CONTINUE records, and
    # runs of whole numbers in a row, which .xls writers store as MULRK.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Strings"
    for i in range(1, 401):
        ws.cell(row=i, column=1, value=f"string number {i:04d} \u00e9")
        for c in range(2, 6):
            ws.cell(row=i, column=c, value=i * 10 + c)
    ws.cell(row=1, column=7, value=2.5)
    wb.save(path)

def xlwt_workbook(path):
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Caf\u00e9")
    ws.write(0, 0, "Name")
    ws.write(0, 1, "Value")
    ws.write(1, 0, "na\u00efve r\u00e9sum\u00e9")   # Latin-1: 8-bit string
    ws.write(1, 1, 12.5)
    ws.write(2, 0, "\u65e5\u672c")                   # needs 16-bit characters
    ws.write(2, 1, 3)
    ws.write(3, 0, True)
    ws.write(3, 1, xlwt.Formula("B2*2"))
    ws.write(4, 0, -7)
    wb.add_sheet("Second").write(0, 0, "x")
    wb.save(path)

types = os.path.join(work, "openpyxl-types.xlsx")
types_workbook(types)
shutil.copy(libreoffice(types, "xlsx"), os.path.join(here, "lo-types.xlsx"))
shutil.copy(types, os.path.join(here, "openpyxl-types.xlsx"))
strip_references(types, os.path.join(here, "openpyxl-no-references.xlsx"))
shutil.copy(libreoffice(os.path.join(here, "lo-rich.fods"), "xlsx"), os.path.join(here, "lo-rich.xlsx"))
many = os.path.join(work, "many-strings.xlsx")
many_strings_workbook(many)
shutil.copy(libreoffice(many, "xls", "MS Excel 97"), os.path.join(here, "lo-many-strings.xls"))
shutil.copy(libreoffice(types, "xls", "MS Excel 97"), os.path.join(here, "lo-types.xls"))
xlwt_workbook(os.path.join(here, "xlwt-latin1.xls"))
shutil.rmtree(work)
