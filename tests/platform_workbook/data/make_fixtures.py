#!/usr/bin/python3
# Makes the fixture workbooks of this folder with other producers: openpyxl and xlwt
# (Debian packages python3-openpyxl, python3-xlwt) and LibreOffice Calc
# (libreoffice-calc-nogui). Run it in this folder; see README.md. With the argument
# "import" it makes only the Excel import's workbook (tests/import/data), which needs
# no LibreOffice.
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

def import_workbook(path):
    # The Excel import's sheets: the size pass, numbers with and without a format,
    # booleans, and headers the matching grid filters.
    wb = openpyxl.Workbook()
    size = wb.active
    size.title = "Size"
    for row in range(1, 11):
        for column in range(1, 4):
            size.cell(row=row, column=column, value=f"r{row}c{column}")
    size["F2"].number_format = "0.00"  # formatted but empty, above the last data row
    size["H12"].number_format = "0.00"  # formatted but empty, below it
    values = wb.create_sheet("Values")
    for column, header in enumerate(["Name", "Amount", "Plain", "Flag", "When"], start=1):
        values.cell(row=1, column=column, value=header)
    for row, (name, amount, flag) in enumerate([("Ann", 1234.5, True), ("Bo", 3, False)], start=2):
        values.cell(row=row, column=1, value=name)
        values.cell(row=row, column=2, value=amount).number_format = "#,##0.00"
        values.cell(row=row, column=3, value=amount)
        values.cell(row=row, column=4, value=flag)
        values.cell(row=row, column=5, value=44927 + row).number_format = "yyyy-mm-dd"
    staff = wb.create_sheet("Staff")
    for column, header in enumerate(["Name", "Photo", "PRTMARK", "Photo_CONFIG", "PRTINFO", ""], start=1):
        staff.cell(row=1, column=column, value=header or None)
    staff.append(["Ann", "ann.png", "*", "cfg-a", "info-a"])
    wb.active = 1  # the Excel add reads the active sheet
    wb.save(path)

if sys.argv[1:] == ["import"]:
    # Only the import's workbook, which needs no LibreOffice.
    import_workbook(os.path.join(here, "..", "..", "import", "data", "import-sheets.xlsx"))
    shutil.rmtree(work)
    sys.exit(0)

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
import_workbook(os.path.join(here, "..", "..", "import", "data", "import-sheets.xlsx"))
shutil.rmtree(work)
