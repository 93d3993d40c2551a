#pragma once

// Finding the picture file a cell value names. Values may use '\' or '/' as the
// separator; names and extensions compare without case. A name that does not exist as
// written falls back to a case-insensitive match in its folder (values were written for
// a file system that ignores case). Folder trees are searched depth first; symbolic
// links to folders are never entered, so a link that loops back ends nothing.

#include <QHash>
#include <QString>
#include <QStringList>

// The names of folders read once, while one import run looks its pictures up: a name
// missing as written is matched without case against its folder as first read, not
// read again for every value (a folder of thousands of pictures, a value missing on
// every row).
class FolderNames
{
public:
    // While it lives, ExistingImagePath on this thread reads folders through the names.
    class Use
    {
    public:
        explicit Use(FolderNames &names);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        FolderNames *m_previous;
    };

    void clear() { m_entries.clear(); }
    // The folder's entry that equals the name without case, the first by name.
    QString entryWithoutCase(const QString &folder, const QString &name);
    int foldersRead() const { return m_foldersRead; }
    // The names in use on this thread; nullptr when none are.
    static FolderNames *current();

private:
    QHash<QString, QHash<QString, QString>> m_entries; // folder -> folded name -> entry
    int m_foldersRead = 0;
};

// The path with '\' turned into '/'.
QString ImagePathWithSlashes(const QString &path);
// The existing file or folder the path names, matched without case where needed;
// empty when there is none.
QString ExistingImagePath(const QString &path);

// The extension of the path's file name, lower-cased; empty without a '.'.
QString GetFileNameExt(const QString &path);
bool IsImageFileName(const QString &path);
void AddUniqueName(const QString &name, QStringList &list);
// The name itself; for a JPEG name also the name as .jpg, .jpeg and .jpe.
void AddSameNameCandidates(const QString &name, QStringList &list);
// The base name with each of jpg, jpeg, jpe, png, gif, bmp other than its own.
void AddOtherExtCandidates(const QString &name, QStringList &list);

// The value looked for in a chosen image folder; a path that does not exist when
// nothing matches.
QString ResolveInImageFolder(const QString &folder, const QString &value);
bool FindSameNameVariant(const QString &path, QString &out);
bool FindOtherExtVariant(const QString &path, QString &out);
bool SearchTreeSameName(const QString &folder, const QString &name, QString &out);
bool SearchTreeOtherExt(const QString &folder, const QString &name, QString &out);
