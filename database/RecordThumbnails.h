#pragma once

// Pictures of the record grid's image cells: read and decoded off the GUI thread when a
// cell shows, kept in a bounded cache keyed by (INDEX_, column, records' generation), so
// a write makes every picture read again. A picture arrives through thumbnailReady; one
// that cannot be decoded, is empty or is over the size limit arrives as a null image and
// is remembered as such. The reads wait for the database lock, so they run on a small
// pool of their own: on Qt's global pool they could take every thread while a long read
// holds the lock, and the painter, which fills on that pool, would wait with them.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <optional>

class SQLiteWrapper;

class RecordThumbnails : public QObject
{
    Q_OBJECT

public:
    // Pixel height of a grid cell's picture.
    static constexpr int kHeight = 80;

    RecordThumbnails(SQLiteWrapper &database, int capacity = 512, QObject *parent = nullptr);
    ~RecordThumbnails() override;

    // The cached picture, or nothing yet: the read starts and thumbnailReady follows.
    std::optional<QImage> thumbnail(const QString &table, const QString &column, qint64 index, quint64 generation);
    // Waits for every read in flight (before the database is closed or copied).
    void waitForReads();

Q_SIGNALS:
    void thumbnailReady(qint64 index, const QString &column, const QImage &image);

private:
    struct Key
    {
        qint64 index;
        QString column;
        quint64 generation;
        bool operator==(const Key &other) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.index, key.column, key.generation); }

    void arrived(const Key &key, const QImage &image, bool read);

    SQLiteWrapper &m_database;
    QCache<Key, QImage> m_cache;
    QSet<Key> m_reading;
    std::atomic<int> m_inFlight{0};
    QThreadPool m_pool;
};
