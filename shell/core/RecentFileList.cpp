/*
 * Keeps the recent paths in memory, newest first, and moves them to and from numbered profile
 * values. The order carries the meaning: trimming from the end drops the oldest path, and the
 * first project found is the latest one. Changes reach the profile only through a write, and a
 * read discards what was in memory.
 */
#include "RecentFileList.h"

#include <QDir>

namespace {

QString valueName(int index) { return QStringLiteral("File%1").arg(index + 1); }

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

// Length of the volume part: "c:", "\\server\share", or nothing for a rooted path.
qsizetype volumeLength(const QString &path)
{
    if (path.size() >= 2 && path[1] == u':')
        return 2;
    // In \\server\share\a the scan starts behind the two leading separators and stops at the
    // second one after them, giving length 14; a share with nothing behind it is all volume.
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        qsizetype separators = 0;
        for (qsizetype i = 2; i < path.size(); ++i) {
            if (isSeparator(path[i]) && ++separators == 2)
                return i;
        }
        return path.size();
    }
    return 0;
}

} // namespace

RecentFileList::RecentFileList(int size, int displayLength)
    : m_size(size), m_displayLength(displayLength)
{
}

void RecentFileList::add(const QString &path)
{
    if (path.isEmpty())
        return;
    // Linux file names are case-sensitive: two spellings are two files.
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > m_size)
        m_entries.removeLast();
}

void RecentFileList::remove(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

QString RecentFileList::displayName(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QString();
    return abbreviate(m_entries[index], m_displayLength);
}

QString RecentFileList::abbreviate(const QString &path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    qsizetype nameStart = path.size();
    while (nameStart > 0 && !isSeparator(path[nameStart - 1]))
        --nameStart;
    const QString fileName = path.mid(nameStart);
    const qsizetype volume = volumeLength(path);
    // Volume, "\...\" and the file name must fit, or the file name stands alone.
    if (maxLength < volume + 5 + fileName.size())
        return fileName;
    // Drop leading folders until the rest fits behind "volume\...".
    qsizetype rest = volume + 1;
    while (rest < path.size() && !isSeparator(path[rest]))
        ++rest;
    // With a limit of 20, c:\projects\cards\demo.vdq has already lost \projects and measures 2 + 4
    // + 15 = 21, so \cards goes too and c:\...\demo.vdq remains. The length check above guarantees
    // that the loop ends at the last separator at the latest.
    while (volume + 4 + (path.size() - rest) > maxLength) {
        ++rest;
        while (rest < path.size() && !isSeparator(path[rest]))
            ++rest;
    }
    const QChar separator = volume < path.size() && isSeparator(path[volume]) ? path[volume] : QChar(u'\\');
    return path.left(volume) + separator + QStringLiteral("...") + path.mid(rest);
}

QString RecentFileList::lastProjectPath() const
{
    for (const QString &entry : m_entries) {
        if (entry.contains(u".vdq"))
            return entry;
    }
    return QString();
}

void RecentFileList::read(QSettings &profile)
{
    m_entries.clear();
    profile.beginGroup(Section);
    for (int i = 0; i < m_size; ++i) {
        const QString entry = profile.value(valueName(i)).toString();
        // Gaps close up here: with File2 empty, File3 becomes the second entry.
        if (!entry.isEmpty())
            m_entries.append(entry);
    }
    profile.endGroup();
}

void RecentFileList::write(QSettings &profile) const
{
    // Without this, a list that shrank from five entries to three would leave File4 and File5
    // behind to be read again.
    profile.remove(Section);
    profile.beginGroup(Section);
    for (int i = 0; i < m_entries.size(); ++i)
        profile.setValue(valueName(i), m_entries[i]);
    profile.endGroup();
}
