#pragma once

// Writing files the program names itself inside a folder it owns (a project's Backup,
// PrintLog and ImageTmp folders, the project file): the owning folder, and anything
// above it, may be reached through links, but nothing below it may be one. A link
// planted there by someone else would otherwise make the program write its bytes into
// whatever file the link names. Every folder on the way is opened without following
// links and the file is opened or replaced relative to its folder's descriptor, so a
// link swapped in after a check is refused as well.

#include <QByteArray>
#include <QString>

class QFile;

namespace NoLinkFile {

// Opens the folder holding `path`, which must lie below `root`, creating missing folders
// when `create` is set. The descriptor (or -1 with errno: ELOOP for a link on the way,
// EXDEV for a path outside root) and the file's own name.
int openFolder(const QString &root, const QString &path, bool create, QString *fileName);

// Whether path names something below root (not root itself).
bool isBelow(const QString &root, const QString &path);

// Opens a regular file below root for reading under the same rule.
bool openRead(QFile &file, const QString &root, const QString &path);

// Opens the file for writing, emptied, creating it (and missing folders) when needed.
bool openTruncated(QFile &file, const QString &root, const QString &path);

// Opens the file for appending, creating it (and missing folders) when needed; false
// with errno set when a link lies on the way or the file cannot be opened.
bool openAppend(QFile &file, const QString &root, const QString &path);

// A file replaced whole: bytes go to a temporary file beside it, and commit() renames
// that over the file in one step, so the file is always either the old or the new one.
// A target that is a link or not a regular file is refused; the new file keeps the old
// one's permissions.
class Replacement
{
public:
    Replacement(QString root, QString path);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    bool open(bool createFolders = false);
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    bool commit();
    void cancel();
    // errno of the first failure (ELOOP when a link was refused).
    int error() const { return m_error; }

private:
    bool fail(int error);

    QString m_root;
    QString m_path;
    QByteArray m_name;
    QByteArray m_tempName;
    int m_folder = -1;
    int m_fd = -1;
    int m_error = 0;
};

// The whole file replaced by the bytes through a Replacement; false with errno set.
bool replace(const QString &root, const QString &path, const QByteArray &bytes, bool createFolders = false);

} // namespace NoLinkFile
