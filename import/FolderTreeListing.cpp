/*
 * Reads a folder tree once into an index keyed by case-folded entry name, so that many look-ups
 * need no new walk. The constructor's recursion numbers the folders depth first, and find picks
 * the hit with the lowest folder number, which is where a walk would have stopped. Only names
 * directly in the root are still checked on disk at each call.
 */
#include "FolderTreeListing.h"

#include "ImagePathSearch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

FolderTreeListing::FolderTreeListing(const QString &root) : m_root(ImagePathWithSlashes(root))
{
    // A root of "/" is chopped to nothing, so no tree is listed and find returns false.
    while (m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
    if (!m_root.isEmpty())
        list(m_root);
}

void FolderTreeListing::list(const QString &folder)
{
    // Taken before any subfolder is entered, so a parent's number is lower than those of the
    // folders below it.
    const int index = int(m_folders.size());
    m_folders.append(folder);
    // One read of the folder gives both orders: the file system's for the folders to
    // enter, and the one sorted by name without case in which a name is matched.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<qsizetype> byName(entries.size());
    std::iota(byName.begin(), byName.end(), 0);
    QStringList lowered;
    lowered.reserve(entries.size());
    for (const QFileInfo &entry : entries)
        lowered.append(entry.fileName().toLower());
    std::stable_sort(byName.begin(), byName.end(), [&](qsizetype a, qsizetype b) { return lowered[a] < lowered[b]; });
    for (qsizetype order = 0; order < byName.size(); ++order) {
        const QFileInfo &entry = entries[byName[order]];
        // The whole folder is filed before the recursion below, so a bucket keeps each folder's
        // entries side by side and folder numbers ascending. The grouping loop in find relies on
        // this.
        m_byFoldedName[entry.fileName().toCaseFolded()].append(
            Entry{index, int(order), entry.fileName(), entry.exists()});
    }
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            list(entry.filePath());
    }
}

const FolderTreeListing::Entry *FolderTreeListing::hitIn(const QList<const Entry *> &sameFolder, const QString &name)
{
    for (const Entry *entry : sameFolder) {
        if (entry->name == name && entry->exists)
            return entry;
    }
    const Entry *first = nullptr;
    for (const Entry *entry : sameFolder) {
        if (entry->name.compare(name, Qt::CaseInsensitive) == 0 && (!first || entry->nameOrder < first->nameOrder))
            first = entry;
    }
    // When the first name in order is a dangling link, the result is no hit, even if a later
    // spelling exists.
    return first && first->exists ? first : nullptr;
}

bool FolderTreeListing::find(const QStringList &names, QString &out) const
{
    if (m_root.isEmpty())
        return false;
    for (const QString &name : names) {
        const QString found = ExistingImagePath(m_root + QLatin1Char('/') + name);
        if (!found.isEmpty()) {
            out = found;
            return true;
        }
    }
    // The walk stops in the first folder below the root, depth first, where a name hits:
    // the hit in the lowest folder position, and in that folder the first name.
    int bestFolder = -1;
    QString bestPath;
    for (const QString &name : names) {
        const auto bucket = m_byFoldedName.constFind(name.toCaseFolded());
        if (bucket == m_byFoldedName.constEnd())
            continue;
        const QList<Entry> &entries = bucket.value();
        for (qsizetype i = 0; i < entries.size();) {
            const int folder = entries[i].folder;
            QList<const Entry *> sameFolder;
            for (; i < entries.size() && entries[i].folder == folder; ++i)
                sameFolder.append(&entries[i]);
            // Folder 0 is the root, already checked on disk above. On a tie the earlier name
            // stays: with a.jpg found in folder 5, a.png replaces it from folder 3 but not from
            // folder 5.
            if (folder == 0 || (bestFolder >= 0 && folder >= bestFolder))
                continue;
            if (const Entry *hit = hitIn(sameFolder, name)) {
                bestFolder = folder;
                bestPath = m_folders[folder] + QLatin1Char('/') + hit->name;
                break;
            }
        }
    }
    if (bestFolder < 0)
        return false;
    out = bestPath;
    return true;
}
