#pragma once

// Read-only view of a zip package held in memory (an .xlsx file). Parts are found by
// name without regard to case, as the package format asks. Each part is inflated only
// up to a size limit, so a small file that unpacks to gigabytes (a zip bomb) is
// refused instead of exhausting memory.

#include "foundation/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct zip;
struct zip_file;

class ZipPackage
{
public:
    // Opens the archive in `bytes` (kept alive by the package).
    static Result<std::shared_ptr<ZipPackage>> open(const QByteArray &bytes);
    ~ZipPackage();

    bool contains(const QString &partName) const;
    // The part's inflated bytes; fails when it is missing, damaged, or larger than
    // `maxSize` (checked against both the declared size and the bytes actually read).
    Result<QByteArray> read(const QString &partName, qint64 maxSize) const;
    // Only the first bytes of a part (fewer when it is shorter), inflated without the rest:
    // what a part declares at its start, read before the part is unpacked whole.
    Result<QByteArray> readStart(const QString &partName, qint64 bytes) const;
    // The size the part's directory entry says it unpacks to; -1 when it says none.
    qint64 unpackedSize(const QString &partName) const;
    // The part unpacked a block of at most blockBytes at a time, each handed to the
    // consumer and let go; the consumer's false stops the unpacking. Fails when the part
    // is missing or damaged, or gives more than maxSize bytes.
    Status readBlocks(const QString &partName, qint64 maxSize, qint64 blockBytes,
                      const std::function<bool(QByteArrayView block)> &consume) const;

    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

private:
    ZipPackage(QByteArray bytes, struct zip *archive);
    // The part opened for unpacking; null with the reason in status.
    zip_file *openPart(const QString &partName, Status &status) const;
    QByteArray m_bytes;
    struct zip *m_archive = nullptr;
};

// Builds a zip archive in memory, part by part, deflated.
class ZipPackageWriter
{
public:
    void add(const QString &partName, const QByteArray &bytes);
    // The finished archive, or the reason it could not be made.
    Result<QByteArray> finish() const;

private:
    struct Part
    {
        QString name;
        QByteArray bytes;
    };
    QList<Part> m_parts;
};
