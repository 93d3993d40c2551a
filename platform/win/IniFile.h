#pragma once

// An INI file read and written with the Windows profile functions' rules
// (GetPrivateProfileString / WritePrivateProfileString): section and key names
// compared without case, the first of duplicate sections or keys wins, values
// trimmed of surrounding blanks and of one pair of enclosing quotes, the caller's
// buffer size cuts the result, and a missing file, section or key gives the default.
//
// Every call reads the file afresh. A write changes only the lines it must; the other
// lines are written back byte for byte, in the file's own encoding (UTF-16 with its
// mark, UTF-8 with or without its mark, or the ANSI code page) and line endings. New files
// are UTF-8 without a mark, with CR LF. A write goes to a temporary file in the same
// folder that then replaces the file, so a failed write never loses the file; a
// process-wide lock and an advisory lock on the folder keep concurrent writers, in this
// process or another instance, from losing each other's changes. Only regular files
// are read or written: a FIFO or device path reads as unreadable and is never replaced.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace IniDetail {
struct Document;
}

class IniFile
{
public:
    // The encodings a file can be read in; a write keeps the one it was read in.
    // Ansi is the current ANSI code page (949 unless set otherwise): a file without a
    // mark that is not valid UTF-8.
    enum class Encoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Ansi };

    // Settings files are small; a larger file is not read (it reads as unreadable).
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile &) = default;
    IniFile &operator=(const IniFile &) = default;

    const QString &path() const { return m_path; }
    bool exists() const;

    // GetPrivateProfileString: the value, at most bufferSize - 1 characters; the
    // default (trailing blanks removed, cut the same way) when the file, the section
    // or the key is missing. A buffer size below 1 gives an empty text.
    QString getString(const QString &section, const QString &key, const QString &defaultValue,
                      int bufferSize) const;

    // Section names in file order, and the key names of a section (the forms with a
    // null section or key). Duplicates are listed once.
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;

    // WritePrivateProfileString with a value: replaces the key's line or adds the
    // key (and the section) as needed; creates the file when missing.
    // Names or values holding a line break or NUL, a key holding '=' or starting with
    // '[' and a section holding ']' are refused: they would change other lines' meaning.
    // A change whose lines would not read back as written (a UTF-16 file with a stray
    // odd byte before them) is refused and the file left as it is.
    bool writeString(const QString &section, const QString &key, const QString &value);
    // WritePrivateProfileString with a null value: removes the key's line.
    bool deleteKey(const QString &section, const QString &key);
    // WritePrivateProfileString with a null key: removes the section with all its lines.
    bool deleteSection(const QString &section);

    // The encoding the file is read in now; Utf8 for a missing file.
    Encoding encoding() const;

    // Holds the file in memory: reads, writes and deletes through this object change only
    // that copy until commit() replaces the file with it in one rename, so the file is
    // always either the old or the new one. The file and every folder between `root`
    // and it must not be links (commitUserFile: the user's own settings file, whose links
    // are followed). False from hold() when the file cannot be read; false
    // from commit() when any held change was refused or the replacement failed (the
    // file is then left as it was). release() drops the held copy unwritten.
    bool hold();
    bool commit(const QString &root);
    // The bytes commit() would write, for a caller that writes them elsewhere; empty when
    // nothing is held, a held change was refused or the file could not be read.
    QByteArray heldBytes() const;
    bool commitUserFile();
    void release();

private:
    struct Held;
    IniDetail::Document loadDoc() const;
    bool storeDoc(const IniDetail::Document &doc, const QByteArray &before);
    bool commitHeld(const std::function<bool(const QByteArray &)> &replace);

    QString m_path;
    std::shared_ptr<Held> m_held;
};
