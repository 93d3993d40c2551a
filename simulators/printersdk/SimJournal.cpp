/*
 * Builds one timestamped line per call and appends it to the file at the set path, creating
 * missing folders; an empty path turns the journal off. The mutex covers the path and the write,
 * so lines from several threads do not mix.
 */
#include "SimJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void SimJournal::setPath(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_path = path;
}

void SimJournal::record(const QString &exportName, const QString &device, const QString &details, int32_t result)
{
    // The cast to unsigned makes a negative result print as eight hex digits: -1 becomes
    // 0xffffffff.
    const QString line = QStringLiteral("%1 | %2 | %3 | %4 | 0x%5\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                  exportName, device, details)
                             .arg(static_cast<uint32_t>(result), 8, 16, QChar(u'0'));
    std::lock_guard lock(m_mutex);
    if (m_path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8());
}
