/*
 * Creates a two-level temporary folder and removes it again from the inside out, since rmdir takes
 * only an empty folder.
 */
#include "SnapImageFolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

SnapImageFolder::SnapImageFolder()
{
    // mkdtemp makes the folder with mode 0700 under a name nobody can guess.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kalvio-snap-XXXXXX"));
    // mkdtemp replaces the X's in place, so pattern then holds the real name; on failure both
    // paths stay empty.
    if (!mkdtemp(pattern.data()))
        return;
    m_parent = QFile::decodeName(pattern);
    if (QDir(m_parent).mkdir(QStringLiteral("SnapImg")))
        m_path = m_parent + QStringLiteral("/SnapImg/");
}

void SnapImageFolder::remove()
{
    if (!m_path.isEmpty())
        QDir().rmdir(m_path);
    if (!m_parent.isEmpty())
        QDir().rmdir(m_parent);
    m_path.clear();
}
