/*
 * Collects the problems of an import run and turns them into report text. The count rises with
 * every problem while the list stops growing at kKeptEntries, so after a long run the two differ
 * and totals have to come from the count.
 */
#include "ImportErrors.h"

#include "foundation/ProgramLog.h"

#include <algorithm>

QString shortenedImportText(const QString &text)
{
    constexpr qsizetype kLimit = 120;
    constexpr qsizetype kKept = 117;
    QString flat = text;
    // Each break character becomes one blank, so "\r\n" leaves two and the length tested below is
    // unchanged.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (flat.size() > kLimit)
        flat = flat.left(kKept) + QStringLiteral("...");
    return flat;
}

void ImportErrorLog::clear()
{
    m_count = 0;
    m_entries.clear();
}

void ImportErrorLog::AddImportError(int row, const QString &field, const QString &input, const QString &reason,
                                    const QString &detail)
{
    Utils::WriteLog(QString(m_logTag + QStringLiteral("::AddImportError")),
                    u"Import error row=%d field=%s reason=%s detail=%s", row, field, reason, detail);
    ++m_count;
    if (m_entries.size() < size_t(kKeptEntries))
        m_entries.push_back({row, shortenedImportText(field), shortenedImportText(input), shortenedImportText(reason),
                             shortenedImportText(detail)});
}

QString ImportErrorLog::summaryText(const QString &completionText) const
{
    return completionText + QStringLiteral("\r\nImage import issues: %1").arg(m_count);
}

QString ImportErrorLog::detailText() const
{
    if (m_count == 0)
        return QString();
    QString text;
    const int shown = std::min<int>(kShownEntries, int(m_entries.size()));
    for (int i = 0; i < shown; ++i) {
        const ImportError &e = m_entries[size_t(i)];
        // The three texts go in with one arg() call, so a "%4" inside a field or input is not
        // taken for a placeholder.
        text += QStringLiteral("\r\nrow=%1 field=%2 input=%3 reason=%4").arg(e.row).arg(e.field, e.input, e.reason);
    }
    // Counted from all problems, not from the kept ones: 130 problems keep 100, show 10 and report
    // 120 more.
    if (m_count > shown)
        text += QStringLiteral("\r\n... %1 more issue(s).").arg(m_count - shown);
    return text;
}
