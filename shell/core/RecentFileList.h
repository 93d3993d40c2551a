#pragma once

// The recent-file list of the profile: the 32 files opened last, newest first, kept in
// section "Recent File List" as values "File1" … "File32", shown with at most 30
// characters. The first project (".vdq") in it is the last project.

#include <QSettings>
#include <QString>
#include <QStringList>

class RecentFileList
{
public:
    static constexpr int DefaultSize = 32;
    static constexpr int DefaultDisplayLength = 30;
    static inline const QString Section = QStringLiteral("Recent File List");

    explicit RecentFileList(int size = DefaultSize, int displayLength = DefaultDisplayLength);

    const QStringList &entries() const { return m_entries; }
    int size() const { return m_size; }

    // Puts the path first. A path already in the list moves up instead of appearing
    // twice; the oldest entry drops off a full list.
    void add(const QString &path);
    void remove(int index);

    // The menu text of an entry: the whole path when it fits the display length,
    // otherwise the volume, "\..." and as many trailing folders as fit before the file
    // name; a file name that alone is too long is shown whole.
    QString displayName(int index) const;
    static QString abbreviate(const QString &path, int maxLength);

    // The first entry that names a project file (contains ".vdq"); empty when none.
    QString lastProjectPath() const;

    // Reads the list from the profile (empty values are skipped) and writes it back,
    // replacing the section.
    void read(QSettings &profile);
    void write(QSettings &profile) const;

private:
    int m_size;
    int m_displayLength;
    QStringList m_entries;
};
