#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <utility>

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

// Where the next read of a file goes: a pointer and how many bytes fit there.
using Room = std::pair<char *, qint64>;

// Opens a regular file of at most maxBytes and reads it to its end, each read into the
// room `room` gives (told the file's size and what came so far) and handed to `took`;
// false from `took` stops the reading, and the contents so far are the answer. A file
// that gives more or fewer bytes than its size is refused as changed.
Contents readThrough(const QString &path, qint64 maxBytes, const std::function<Room(qint64 size, qint64 got)> &room,
                     const std::function<bool(const char *data, qint64 n)> &took)
{
    Contents contents;
    const int fd = openRegular(path, contents);
    if (fd < 0)
        return contents;
    const qint64 size = contents.size;
    const auto fail = [fd, size](Outcome outcome, int error) {
        ::close(fd);
        return refused(outcome, error, size);
    };
    if (size > maxBytes)
        return fail(Outcome::TooLarge, 0);
    qint64 got = 0;
    for (;;) {
        const auto [into, count] = room(size, got);
        if (count <= 0)
            break;
        const ssize_t n = ::read(fd, into, size_t(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(Outcome::Failed, errno);
        if (n == 0)
            break;
        got += n;
        // More than the size said: the file is not what it claims, and the consumer
        // must not have taken it.
        if (got > size)
            return fail(Outcome::Changed, 0);
        bool more = false;
        try {
            more = took(into, n);
        } catch (...) {
            // A consumer that ran out of memory: the file is not left open behind it.
            ::close(fd);
            throw;
        }
        if (!more) {
            ::close(fd);
            return contents;
        }
    }
    ::close(fd);
    if (got != size)
        return refused(Outcome::Changed, 0, size);
    return contents;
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
    // One byte more than the size is asked for: a file that gives it is not what its
    // size says.
    QByteArray bytes;
    Contents contents = readThrough(
        path, maxBytes,
        [&bytes](qint64 size, qint64 got) -> Room {
            if (bytes.isNull())
                bytes = QByteArray(size + 1, Qt::Uninitialized);
            return {bytes.data() + got, bytes.size() - got};
        },
        [](const char *, qint64) { return true; });
    if (contents.outcome == Outcome::Read) {
        bytes.truncate(contents.size);
        contents.bytes = std::move(bytes);
    }
    return contents;
}

Contents readBlocks(const QString &path, qint64 maxBytes, qint64 blockBytes,
                    const std::function<bool(QByteArrayView block)> &consume)
{
    QByteArray block(qMax<qint64>(blockBytes, 1), Qt::Uninitialized);
    return readThrough(
        path, maxBytes, [&block](qint64, qint64) -> Room { return {block.data(), block.size()}; },
        [&consume](const char *data, qint64 n) { return consume(QByteArrayView(data, n)); });
}

bool openRead(QFile &file, const QString &path)
{
    Contents contents;
    const int fd = openRegular(path, contents);
    if (fd < 0) {
        errno = contents.outcome == Outcome::NotRegular ? EINVAL : (contents.error ? contents.error : EIO);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    return true;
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
