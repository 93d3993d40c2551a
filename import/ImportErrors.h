#pragma once

// The problems one import run met: every problem is counted and logged whole, the
// first hundred are kept (shortened for the report), and the report's two texts are
// built from them.

#include <QString>

#include <vector>

struct ImportError
{
    int row = 0; // source-grid row, 1 for the first data row
    QString field;
    QString input;
    QString reason;
    QString detail;

    bool operator==(const ImportError &other) const = default;
};

// The fixed reasons a problem names.
namespace ImportReason {
inline const QString ImageResizeFailed = QStringLiteral("image_resize_failed");
inline const QString ImageOnlyOtherExtension =
    QStringLiteral("image_file_not_found(only_different_extension_file_exists)");
inline const QString ImageNotFound = QStringLiteral("image_file_not_found");
inline const QString SourceIndexNotFound = QStringLiteral("source_index_not_found");
inline const QString BlobSaveFailed = QStringLiteral("blob_save_failed");
inline const QString BlobBytesUnknown = QStringLiteral("blob_bytes_unknown");
inline const QString DbInsertFailed = QStringLiteral("db_insert_failed");
} // namespace ImportReason

// What a finished run kept: the rows of its committed batches.
struct ImportCommitted
{
    int records = 0;       // rows written in committed batches
    int lastSourceRow = 0; // source row of the last committed record, 0 for none
};

class ImportErrorLog
{
public:
    static constexpr int kKeptEntries = 100;
    static constexpr int kShownEntries = 10;

    // logTag names the import's dialog class ("CImportExcelDlg").
    explicit ImportErrorLog(QString logTag = QStringLiteral("CImport")) : m_logTag(std::move(logTag)) {}

    void clear();
    void AddImportError(int row, const QString &field, const QString &input, const QString &reason,
                        const QString &detail);
    int count() const { return m_count; }
    const std::vector<ImportError> &entries() const { return m_entries; }

    // The report: the completion text and the problem count, then the first ten
    // problems and how many more there were (empty without problems).
    QString summaryText(const QString &completionText) const;
    QString detailText() const;

private:
    QString m_logTag;
    int m_count = 0;
    std::vector<ImportError> m_entries;
};

// The text kept for a report: line breaks become blanks and a text over 120
// characters is cut to 117 followed by "...".
QString shortenedImportText(const QString &text);
