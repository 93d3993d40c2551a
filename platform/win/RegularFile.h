#pragma once

// Reading files that come from outside (pictures, image cells, settings files) the way
// a Windows program reads a disk file: only a regular file is read. A FIFO would block
// the reader for ever, a device like /dev/zero never ends or reads as empty, and a file
// of /proc claims size 0 but gives bytes; all of them are refused before any byte is
// taken, and the file is opened without blocking and without becoming a terminal.

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;

namespace RegularFile {

// The most of an import source (a text file, a workbook) read whole into memory.
constexpr qint64 kMaxSourceBytes = qint64(512) * 1024 * 1024;

enum class Outcome {
    Read,       // a regular file, read whole
    Missing,    // no such file (or an empty path)
    NotRegular, // a folder, FIFO, socket or device
    TooLarge,   // more bytes than the caller takes; nothing was read
    Changed,    // the bytes read differ in number from the size (a /proc file, a file being written)
    Failed,     // cannot be opened or read (errno in error)
};

struct Contents {
    Outcome outcome = Outcome::Failed;
    qint64 size = -1; // the size the file system reports, once known
    int error = 0;
    QByteArray bytes;

    bool ok() const { return outcome == Outcome::Read; }
};

// The whole file when it is a regular file of at most maxBytes.
Contents read(const QString &path, qint64 maxBytes);
// The same file handed to the consumer in blocks of at most blockBytes as it is read,
// for a reader that need not hold it whole. The consumer's false stops the reading (the
// outcome stays Read); Changed when the file gave another number of bytes than its size.
Contents readBlocks(const QString &path, qint64 maxBytes, qint64 blockBytes,
                    const std::function<bool(QByteArrayView block)> &consume);
// Only the check, nothing read: Read when the path names a regular file (size given).
Contents probe(const QString &path);
// The file opened for reading into `file` when the path names a regular file, without
// blocking; false with errno set otherwise (EINVAL: not a regular file).
bool openRead(QFile &file, const QString &path);
// A short English reason for the log.
QString describe(const Contents &contents);

} // namespace RegularFile
