#pragma once

// An .xlsx workbook: its sheets' titles in workbook order, whether it has a workbook
// view, and which sheet is active. A sheet is read when it is asked for, with the shared
// strings its cells use, within the limits; the other sheets stay packed. A damaged file
// or one that is not a workbook is a failed result, never a crash.

#include "foundation/Result.h"
#include "platform/workbook/XlsxSheet.h"

#include <QStringList>

#include <memory>
#include <vector>

class ZipPackage;

struct XlsxLimits
{
    // A part that unpacks to more than this is refused (zip bombs).
    qint64 maxPartSize = qint64(512) << 20;
    // All parts read together, and the size of the file itself.
    qint64 maxTotalSize = qint64(2) << 30;
    // Above 0: a sheet that spans or holds more cells than this is refused (its title and
    // the reason, no cells), judged by its dimension before its part is unpacked when the
    // part can hold that many cells, or else by counting its cells as it is unpacked,
    // before one is kept. The shared strings its cells use are read with it, at most
    // maxPartSize bytes of text.
    qint64 maxSheetCells = 0;
};

class XlsxWorkbook
{
public:
    static Result<XlsxWorkbook> load(const QString &path, const XlsxLimits &limits = {});
    static Result<XlsxWorkbook> fromBytes(const QByteArray &bytes, const XlsxLimits &limits = {});

    XlsxWorkbook(XlsxWorkbook &&) noexcept;
    XlsxWorkbook &operator=(XlsxWorkbook &&) noexcept;
    ~XlsxWorkbook();

    bool hasView() const { return m_hasView; }
    int activeSheetIndex() const { return m_activeSheet; }
    const XlsxSheet *activeSheet(QString *failure = nullptr) const { return sheetByIndex(m_activeSheet, failure); }

    int sheetCount() const { return int(m_entries.size()); }
    QStringList sheetTitles() const;
    // The sheet read now, kept by the caller alone.
    Result<XlsxSheet> readSheet(int index) const;
    // The sheet read the first time it is asked for and kept with the workbook; null (the
    // reason in failure) when it cannot be read.
    const XlsxSheet *sheetByIndex(int index, QString *failure = nullptr) const;
    const XlsxSheet *sheetByTitle(const QString &title) const;

private:
    XlsxWorkbook();

    struct Entry
    {
        QString title;
        QString part;
    };
    std::shared_ptr<ZipPackage> m_package;
    XlsxLimits m_limits;
    qint64 m_workbookBytes = 0; // unpacked for the workbook part, its relationships and styles
    std::shared_ptr<const XlsxStyles> m_styles;
    QString m_sharedStringsPart;
    std::vector<Entry> m_entries;
    mutable std::vector<std::unique_ptr<XlsxSheet>> m_kept;
    bool m_hasView = false;
    int m_activeSheet = 0;
};
