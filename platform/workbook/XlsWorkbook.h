#pragma once

// An .xls (Excel 97-2003, BIFF8) workbook read into memory: its worksheets in order,
// their cells with the types the import distinguishes. 8-bit strings, sheet names
// included, are Latin-1 as the file format defines them. A damaged file, a record
// that runs past its end, or an older format is a failed result, never a crash.

#include "foundation/Result.h"
#include "platform/workbook/XlsSheet.h"

#include <QStringList>

class XlsWorkbook
{
public:
    static Result<XlsWorkbook> load(const QString &path);
    static Result<XlsWorkbook> fromBytes(const QByteArray &bytes);

    int sheetCount() const { return int(m_sheets.size()); }
    QStringList sheetNames() const;
    const XlsSheet *sheet(int index) const;
    const XlsSheet *sheetByName(const QString &name) const;
    // The CODEPAGE record's value (1200 for BIFF8 files); 8-bit strings are read as
    // Latin-1 whatever it says.
    int codePage() const { return m_codePage; }

private:
    Status readSheet(const QByteArray &stream, qint64 offset, XlsSheet &sheet) const;

    std::vector<XlsSheet> m_sheets;
    std::vector<QString> m_sharedStrings;
    std::vector<bool> m_sharedStringWide;
    int m_codePage = 1200;
};
