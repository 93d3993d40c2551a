#include "RecordThumbnails.h"

#include "foundation/OffGuiThread.h"
#include "foundation/PoolTask.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include <QThread>

RecordThumbnails::RecordThumbnails(SQLiteWrapper &database, int capacity, QObject *parent)
    : QObject(parent), m_database(database), m_cache(capacity)
{
    // The reads take turns on the database lock: more threads would only wait.
    m_pool.setMaxThreadCount(2);
}

RecordThumbnails::~RecordThumbnails()
{
    // No event is served here: one would reach this object half gone.
    while (m_inFlight.load() > 0)
        QThread::msleep(2);
}

std::optional<QImage> RecordThumbnails::thumbnail(const QString &table, const QString &column, qint64 index,
                                                  quint64 generation)
{
    const Key key{index, column, generation};
    if (const QImage *cached = m_cache.object(key))
        return *cached;
    if (m_reading.contains(key))
        return std::nullopt;
    m_reading.insert(key);
    ++m_inFlight;
    SQLiteWrapper *database = &m_database;
    // A picture over the size limit is never read into memory.
    const QString sql = SQLiteWrapper::LimitedCellQuery(column, table);
    PoolTask::start([this, database, sql, key] {
        QByteArray bytes;
        const bool read = database->SelectRows(sql, {SQLiteWrapper::kBlobSizeLimit, key.index},
                                               [&](const QVariantList &cells) { bytes = cells.value(1).toByteArray(); });
        // Decoded near the thumbnail's size: a 12-megapixel photo decoded whole took a
        // tenth of a second of a worker for each row in view.
        QImage image = bytes.isEmpty() ? QImage() : Utils::DecodeForThumbnail(bytes);
        if (!image.isNull())
            image = image.scaledToHeight(kHeight, Qt::SmoothTransformation);
        QMetaObject::invokeMethod(this, [this, key, image, read] { arrived(key, image, read); }, Qt::QueuedConnection);
        --m_inFlight;
    }, &m_pool);
    return std::nullopt;
}

void RecordThumbnails::arrived(const Key &key, const QImage &image, bool read)
{
    m_reading.remove(key);
    // A failed read (the database closed meanwhile) is tried again next time.
    if (read)
        m_cache.insert(key, new QImage(image));
    Q_EMIT thumbnailReady(key.index, key.column, image);
}

void RecordThumbnails::waitForReads()
{
    // A read may wait out a commit of the printed marks on a slow disk: the window is
    // served meanwhile.
    RunOffGuiThread([this] {
        while (m_inFlight.load() > 0)
            QThread::msleep(2);
    });
}
