#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using RegularFile::Contents;
using RegularFile::Outcome;

Contents refused(Outcome outcome, int error = 0, qint64 size = -1)
{
    Contents contents;
    contents.outcome = outcome;
    contents.error = error;
    contents.size = size;
    return contents;
}

Outcome outcomeOfErrno(int error)
{
    return error == ENOENT || error == ENOTDIR ? Outcome::Missing : Outcome::Failed;
}

// Opens the path for reading when it names a regular file; -1 with the outcome otherwise.
// The path is looked at before it is opened, so a device is never opened at all, and
// again through the descriptor, so a file swapped in between is caught too.
int openRegular(const QString &path, Contents &contents)
{
    if (path.isEmpty() || path.contains(QChar(0))) {
        contents = refused(Outcome::Missing, ENOENT);
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0) {
        contents = refused(outcomeOfErrno(errno), errno);
        return -1;
    }
    if (!S_ISREG(before.st_mode)) {
        contents = refused(Outcome::NotRegular);
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        contents = refused(outcomeOfErrno(errno), errno);
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        contents = refused(Outcome::Failed, errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        contents = refused(Outcome::NotRegular);
        return -1;
    }
    contents = refused(Outcome::Read, 0, qint64(opened.st_size));
    return fd;
}

} // namespace

namespace RegularFile {

Contents probe(const QString &path)
{
    Contents contents;
    const int fd = openRegular(path, contents);
    if (fd >= 0)
        ::close(fd);
    return contents;
}

Contents read(const QString &path, qint64 maxBytes)
{
    Contents contents;
    const int fd = openRegular(path, contents);
    if (fd < 0)
        return contents;
    const qint64 size = contents.size;
    if (size > maxBytes) {
        ::close(fd);
        return refused(Outcome::TooLarge, 0, size);
    }
    // One byte more than the size is asked for: a file that gives it is not what its
    // size says.
    QByteArray bytes(size + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refused(Outcome::Failed, error, size);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got != size)
        return refused(Outcome::Changed, 0, size);
    bytes.truncate(size);
    contents.bytes = std::move(bytes);
    return contents;
}

Contents readBlocks(const QString &path, qint64 maxBytes, qint64 blockBytes,
                    const std::function<bool(QByteArrayView block)> &consume)
{
    Contents contents;
    const int fd = openRegular(path, contents);
    if (fd < 0)
        return contents;
    const qint64 size = contents.size;
    if (size > maxBytes) {
        ::close(fd);
        return refused(Outcome::TooLarge, 0, size);
    }
    QByteArray block(qMax<qint64>(blockBytes, 1), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refused(Outcome::Failed, error, size);
        }
        if (n == 0)
            break;
        got += n;
        // More than the size said: the file is not what it claims, and the consumer
        // must not have taken it.
        if (got > size) {
            ::close(fd);
            return refused(Outcome::Changed, 0, size);
        }
        if (!consume(QByteArrayView(block.constData(), n))) {
            ::close(fd);
            return contents;
        }
    }
    ::close(fd);
    if (got != size)
        return refused(Outcome::Changed, 0, size);
    return contents;
}

QString describe(const Contents &contents)
{
    switch (contents.outcome) {
    case Outcome::Read:
        return QStringLiteral("read");
    case Outcome::Missing:
        return QStringLiteral("no such file");
    case Outcome::NotRegular:
        return QStringLiteral("not a regular file");
    case Outcome::TooLarge:
        return QStringLiteral("too large (%1 bytes)").arg(contents.size);
    case Outcome::Changed:
        return QStringLiteral("the file does not hold the bytes its size says");
    case Outcome::Failed:
        return QStringLiteral("cannot be read (error %1)").arg(contents.error);
    }
    return QString();
}

} // namespace RegularFile
