#include "ProjectFileCopy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "platform/win/NoLinkFile.h"

namespace ProjectFileCopy {

namespace {
constexpr qint64 kCopyBlock = 1 << 20;

bool readable(const QFileInfo &info)
{
    QFile file(info.filePath());
    return !info.isDir() && file.open(QIODevice::ReadOnly);
}
} // namespace

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

bool differ(const QString &first, const QString &second, const std::function<QByteArray(const QString &)> &digestOf)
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
    if (!digestOf)
        return digest(first) != digest(second);
    return digestOf(first) != digestOf(second);
}

bool copyReplacing(const QString &source, const QString &target, const QString &root)
{
    QFile in(source);
    const bool opened = NoLinkFile::isBelow(root, source) ? NoLinkFile::openRead(in, root, source)
                                                         : !QFileInfo(source).isDir() && in.open(QIODevice::ReadOnly);
    if (!opened)
        return false;
    // Never write through to the target: the copy must be whole before it replaces it.
    NoLinkFile::Replacement out(root, target);
    if (!out.open())
        return false;
    // One buffer for the whole copy: a database runs to hundreds of blocks.
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(block.data(), kCopyBlock);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!out.write(block.constData(), got))
            return false;
    }
    if (in.error() != QFileDevice::NoError)
        return false;
    return out.commit();
}

} // namespace ProjectFileCopy
