#include "ProjectFileCopy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ProjectFileCopy {

namespace {
constexpr qint64 kCopyBlock = 1 << 20;
}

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
    if (!QFileInfo::exists(first) || !QFileInfo::exists(second))
        return false;
    if (!digestOf)
        return digest(first) != digest(second);
    return digestOf(first) != digestOf(second);
}

bool copyReplacing(const QString &source, const QString &target)
{
    QFile in(source);
    if (QFileInfo(source).isDir() || !in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    // Never write through to the target: the copy must be whole before it replaces it.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(kCopyBlock);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace ProjectFileCopy
