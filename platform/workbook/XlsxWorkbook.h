#pragma once

// An .xlsx workbook read into memory: its sheets in workbook order, whether it has a
// workbook view, and which sheet is active. A damaged file or one that is not a
// workbook is a failed result, never a crash.

#include "foundation/Result.h"
#include "platform/workbook/XlsxSheet.h"

#include <QStringList>

#include <vector>

struct XlsxLimits
{
    // A part that unpacks to more than this is refused (zip bombs).
    qint64 maxPartSize = qint64(512) << 20;
    // All parts read together, and the size of the file itself.
    qint64 maxTotalSize = qint64(2) << 30;
    // Above 0: a sheet that spans or holds more cells than this is kept refused (its title
    // and the reason, no cells), judged by its dimension before its part is unpacked, or
    // by counting as its cells are read.
    qint64 maxSheetCells = 0;
};

class XlsxWorkbook
{
public:
    static Result<XlsxWorkbook> load(const QString &path, const XlsxLimits &limits = {});
    static Result<XlsxWorkbook> fromBytes(const QByteArray &bytes, const XlsxLimits &limits = {});

    bool hasView() const { return m_hasView; }
    int activeSheetIndex() const { return m_activeSheet; }
    const XlsxSheet *activeSheet() const { return sheetByIndex(m_activeSheet); }

    int sheetCount() const { return int(m_sheets.size()); }
    QStringList sheetTitles() const;
    const XlsxSheet *sheetByIndex(int index) const;
    const XlsxSheet *sheetByTitle(const QString &title) const;

private:
    std::vector<XlsxSheet> m_sheets;
    bool m_hasView = false;
    int m_activeSheet = 0;
};
