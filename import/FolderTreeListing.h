#pragma once

// A folder tree listed once, for many look-ups of pictures by name: a search gives the
// file that the depth-first tree search (SearchTreeOtherExt) would find in the tree as
// it was listed. Folders are taken in the order the file system lists them, symbolic
// links to folders are not entered, a name that does not exist as written matches
// without case as the single look-up does, and a folder that cannot be listed ends only
// its own branch.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class FolderTreeListing
{
public:
    explicit FolderTreeListing(const QString &root);

    // The first folder, depth first, holding one of the names, the names tried in order
    // in each folder; the root's own names are looked up as they are now.
    bool find(const QStringList &names, QString &out) const;
    int folderCount() const { return int(m_folders.size()); }

private:
    struct Entry
    {
        int folder;    // position of its folder in depth-first order
        int nameOrder; // position in its folder's listing sorted by name without case
        QString name;
        bool exists; // a link that leads nowhere does not
    };
    void list(const QString &folder);
    // The entry the name finds in the folder: the name as written when it exists, else the
    // first name that equals it without case, if that exists.
    static const Entry *hitIn(const QList<const Entry *> &sameFolder, const QString &name);

    QString m_root;
    QStringList m_folders;
    QHash<QString, QList<Entry>> m_byFoldedName; // in folder order, then name order
};
