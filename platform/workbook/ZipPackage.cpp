/*
 * Reads parts out of a zip archive held in memory and builds new archives there, both through
 * libzip. ZipPackage::open wraps the kept bytes in a libzip source and archive handle; later calls
 * locate a part by name in that handle and inflate it, either whole (read) or block by block
 * (readBlocks, on which readStart is built). ZipPackageWriter only collects names and bytes in
 * add; finish does the compressing, into a buffer source whose content is then copied out.
 * Ownership decides the order of the cleanup calls: a source belongs to the archive once libzip
 * has accepted it, and to this code until then.
 */
#include "platform/workbook/ZipPackage.h"

#include <zip.h>

#include <algorithm>
#include <limits>

namespace {

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

ZipPackage::ZipPackage(QByteArray bytes, struct zip *archive)
    : m_bytes(std::move(bytes)), m_archive(archive)
{
}

// Discarding closes the archive without writing. This body runs before the members are destroyed,
// so m_bytes is still there while libzip lets go of the source that points into it.
ZipPackage::~ZipPackage()
{
    if (m_archive)
        zip_discard(m_archive);
}

Result<std::shared_ptr<ZipPackage>> ZipPackage::open(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Status::failure(QStringLiteral("The file is empty."));
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the byte array the package keeps; it must not free it.
    QByteArray kept = bytes;
    zip_source_t *source = zip_source_buffer_create(kept.constData(), zip_uint64_t(kept.size()), 0, &error);
    if (!source) {
        // The text is copied before zip_error_fini, since libzip's string may belong to the error
        // object.
        QString text = zipErrorText(&error);
        zip_error_fini(&error);
        return Status::failure(text);
    }
    struct zip *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        QString text = QStringLiteral("The file is not a zip package: %1").arg(zipErrorText(&error));
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // and frees it.
        zip_source_free(source);
        zip_error_fini(&error);
        return Status::failure(text);
    }
    zip_error_fini(&error);
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<ZipPackage>(new ZipPackage(std::move(kept), archive));
}

bool ZipPackage::contains(const QString &partName) const
{
    return zip_name_locate(m_archive, partName.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

Result<QByteArray> ZipPackage::read(const QString &partName, qint64 maxSize) const
{
    const QByteArray name = partName.toUtf8();
    zip_int64_t index = zip_name_locate(m_archive, name.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return Status::failure(QStringLiteral("The package has no part %1.").arg(partName));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return Status::failure(QStringLiteral("The part %1 cannot be read.").arg(partName));
    // Refused before the buffer is sized, so a huge declared size costs no memory.
    if (stat.size > zip_uint64_t(maxSize))
        return Status::failure(QStringLiteral("The part %1 unpacks to more than %2 bytes.")
                                   .arg(partName).arg(maxSize));
    zip_file_t *file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        return Status::failure(QStringLiteral("The part %1 cannot be opened: %2")
                                   .arg(partName, QString::fromUtf8(zip_strerror(m_archive))));
    QByteArray data;
    data.resize(qsizetype(stat.size));
    qint64 filled = 0;
    // Read one byte past the declared size to notice an entry that lies about it.
    char probe = 0;
    bool failed = false;
    // A read may give fewer bytes than asked, so the loop goes on from filled: with 100 bytes
    // declared and 60 returned, the next call asks for 40. A 0 before the end leaves filled short,
    // which the check after closing reports as damage.
    while (filled < qint64(stat.size)) {
        zip_int64_t got = zip_fread(file, data.data() + filled, zip_uint64_t(qint64(stat.size) - filled));
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        filled += got;
    }
    // Only 0 is a good answer here: 1 means more data than declared, a negative value an error met
    // at the end of the stream.
    if (!failed && zip_fread(file, &probe, 1) != 0)
        failed = true;
    zip_fclose(file);
    if (failed || filled != qint64(stat.size))
        return Status::failure(QStringLiteral("The part %1 is damaged.").arg(partName));
    return data;
}

// Leaves status untouched on success, so the caller gives it a starting value. The caller must
// also close the returned handle with zip_fclose.
zip_file *ZipPackage::openPart(const QString &partName, Status &status) const
{
    const zip_int64_t index = zip_name_locate(m_archive, partName.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        status = Status::failure(QStringLiteral("The package has no part %1.").arg(partName));
        return nullptr;
    }
    zip_file_t *file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        status = Status::failure(QStringLiteral("The part %1 cannot be opened: %2")
                                     .arg(partName, QString::fromUtf8(zip_strerror(m_archive))));
    return file;
}

// Stops readBlocks once enough has come. Wanting 10 bytes, with 6 and then 6 delivered, it keeps 6
// and 4. A count of zero or less gives an empty array, but a missing part still fails.
Result<QByteArray> ZipPackage::readStart(const QString &partName, qint64 bytes) const
{
    QByteArray data;
    const qint64 wanted = std::max<qint64>(bytes, 0);
    const Status read = readBlocks(partName, std::numeric_limits<qint64>::max(), wanted, [&](QByteArrayView block) {
        data.append(block.first(std::min(block.size(), qsizetype(wanted - data.size()))));
        return data.size() < wanted;
    });
    if (!read)
        return read;
    return data;
}

qint64 ZipPackage::unpackedSize(const QString &partName) const
{
    const zip_int64_t index = zip_name_locate(m_archive, partName.toUtf8().constData(), ZIP_FL_NOCASE);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return -1;
    // Capped at the largest qint64, so a huge unsigned size cannot turn negative and be taken for
    // the -1 of an unknown size.
    return qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
}

Status ZipPackage::readBlocks(const QString &partName, qint64 maxSize, qint64 blockBytes,
                              const std::function<bool(QByteArrayView block)> &consume) const
{
    Status opened = Status::success();
    zip_file_t *file = openPart(partName, opened);
    if (!file)
        return opened;
    // At least one byte, because a read of zero bytes would return 0 and look like the end of the
    // part.
    QByteArray block(qsizetype(std::max<qint64>(blockBytes, 1)), Qt::Uninitialized);
    qint64 total = 0;
    Status status = Status::success();
    for (;;) {
        const zip_int64_t got = zip_fread(file, block.data(), zip_uint64_t(block.size()));
        if (got < 0) {
            status = Status::failure(QStringLiteral("The part %1 is damaged.").arg(partName));
            break;
        }
        if (got == 0)
            break;
        total += got;
        // Checked before the block is handed on, so bytes past the limit do not reach the
        // consumer, though earlier blocks have: with maxSize 100 and full blocks of 64, it gets
        // the first 64 and the second block fails at 128.
        if (total > maxSize) {
            status = Status::failure(QStringLiteral("The part %1 unpacks to more than %2 bytes.").arg(partName).arg(maxSize));
            break;
        }
        // The view points into block, which the next read overwrites, so a consumer must copy what
        // it keeps. Stopping here still returns success, with the rest of the part unread and
        // unchecked.
        if (!consume(QByteArrayView(block.constData(), qsizetype(got))))
            break;
    }
    zip_fclose(file);
    return status;
}

// Nothing is checked here. A name added twice shows up only in finish, where zip_file_add refuses
// it for want of an overwrite flag.
void ZipPackageWriter::add(const QString &partName, const QByteArray &bytes)
{
    m_parts.append(Part{partName, bytes});
}

Result<QByteArray> ZipPackageWriter::finish() const
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        QString text = zipErrorText(&error);
        zip_error_fini(&error);
        return Status::failure(text);
    }
    // Keep the buffer source alive after the archive is closed so its bytes can be read.
    zip_source_keep(target);
    struct zip *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        QString text = zipErrorText(&error);
        zip_source_free(target);
        zip_error_fini(&error);
        return Status::failure(text);
    }
    zip_error_fini(&error);
    QString failure;
    // libzip takes only pointers to the part bytes here and reads them in zip_close; m_parts keeps
    // them alive until then.
    for (const Part &part : m_parts) {
        zip_source_t *data = zip_source_buffer(archive, part.bytes.constData(), zip_uint64_t(part.bytes.size()), 0);
        if (!data) {
            failure = QString::fromUtf8(zip_strerror(archive));
            break;
        }
        zip_int64_t index = zip_file_add(archive, part.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over data only when the add succeeds.
            zip_source_free(data);
            failure = QString::fromUtf8(zip_strerror(archive));
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    if (!failure.isEmpty()) {
        // Discarding drops the archive's hold on target; the free after it drops the one taken by
        // zip_source_keep.
        zip_discard(archive);
        zip_source_free(target);
        return Status::failure(failure);
    }
    // The parts are compressed and written here. On failure the archive stays open and still has
    // to be discarded.
    if (zip_close(archive) != 0) {
        failure = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        return Status::failure(failure);
    }
    QByteArray result;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
        result.resize(qsizetype(stat.size));
        zip_int64_t got = zip_source_read(target, result.data(), stat.size);
        zip_source_close(target);
        if (got != zip_int64_t(stat.size))
            failure = QStringLiteral("The archive could not be assembled.");
    } else {
        failure = QStringLiteral("The archive could not be assembled.");
    }
    zip_source_free(target);
    if (!failure.isEmpty())
        return Status::failure(failure);
    return result;
}
