#include "ProjectFileCopy.h"

#include "foundation/Digests.h"
#include "foundation/texts/SystemReason.h"
#include "platform/win/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace ProjectFileCopy {

namespace {
constexpr qint64 kCopyBlock = 1 << 20;

// Only a regular file is read: a FIFO in a Backup copy's place would block the reader.
bool readable(const QFileInfo &info)
{
    QFile file;
    return RegularFile::openRead(file, info.filePath());
}
} // namespace

QByteArray digest(const QString &path)
{
    QFile file;
    if (!RegularFile::openRead(file, path))
        return QByteArray();
    // Read in large blocks: a card database runs to hundreds of megabytes.
    Digests::Running hash(Digests::Running::Kind::Md5);
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kCopyBlock);
        if (got < 0)
            return QByteArray();
        if (got == 0)
            break;
        if (!hash.add(QByteArrayView(block.constData(), got)))
            return QByteArray();
    }
    return hash.result();
}

std::optional<bool> differWithoutDigests(const QString &first, const QString &second)
{
    const QFileInfo firstInfo(first);
    const QFileInfo secondInfo(second);
    if (!firstInfo.exists() || !secondInfo.exists())
        return false;
    // A file that cannot be read has no digest: two of them are alike, one of them and a
    // readable file are not.
    const bool firstReadable = readable(firstInfo);
    const bool secondReadable = readable(secondInfo);
    if (!firstReadable || !secondReadable)
        return firstReadable != secondReadable;
    // Readable files of different sizes differ without being read.
    if (firstInfo.size() != secondInfo.size())
        return true;
    return std::nullopt;
}

bool differ(const QString &first, const QString &second, const std::function<QByteArray(const QString &)> &digestOf)
{
    if (const std::optional<bool> decided = differWithoutDigests(first, second))
        return *decided;
    if (!digestOf)
        return digest(first) != digest(second);
    return digestOf(first) != digestOf(second);
}

bool copyReplacing(const QString &source, const QString &target, const QString &root)
{
    PendingCopy copy(source, target, root);
    return copy.write() && copy.commit();
}

QString failureText(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), Utils::SystemReason(error));
}

PendingCopy::PendingCopy(QString source, QString target, QString root)
    : m_source(std::move(source)), m_target(std::move(target)), m_root(root), m_out(std::move(root), m_target)
{
}

Status PendingCopy::write()
{
    QFile in(m_source);
    errno = 0;
    const bool opened = NoLinkFile::isBelow(m_root, m_source)
                            ? NoLinkFile::openRead(in, m_root, m_source)
                            : RegularFile::openRead(in, m_source);
    if (!opened)
        return Status::failure(failureText(m_source, errno ? errno : EIO));
    // Never write through to the target: the copy must be whole before it replaces it.
    if (!m_out.open())
        return Status::failure(failureText(m_target, m_out.error()));
    // One buffer for the whole copy: a database runs to hundreds of blocks.
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 got = in.read(block.data(), kCopyBlock);
        if (got < 0) {
            const int error = errno ? errno : EIO;
            m_out.cancel();
            return Status::failure(failureText(m_source, error));
        }
        if (got == 0)
            break;
        if (!m_out.write(block.constData(), got))
            return Status::failure(failureText(m_target, m_out.error()));
    }
    if (in.error() != QFileDevice::NoError) {
        m_out.cancel();
        return Status::failure(failureText(m_source, EIO));
    }
    if (!m_out.finish())
        return Status::failure(failureText(m_target, m_out.error()));
    return Status::success();
}

Status PendingCopy::write(const QByteArray &bytes)
{
    if (!m_out.open() || !m_out.write(bytes) || !m_out.finish())
        return Status::failure(failureText(m_target, m_out.error()));
    return Status::success();
}

Status PendingCopy::commit()
{
    if (!m_out.commit())
        return Status::failure(failureText(m_target, m_out.error()));
    return Status::success();
}

} // namespace ProjectFileCopy
