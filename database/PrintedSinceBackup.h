#pragma once

// The cards printed since the Backup copy of the card database was made: for each record
// (INDEX_) whose last print result set its printed mark, the values its card was printed
// with. Discarding a session copies the Backup copy back over the card database; a
// printed card is in the world all the same, so those records get their mark again,
// where they are still there and hold what was printed. Nothing else of the session is
// kept. Lives as long as one project is open; emptied when the Backup copy is made anew.

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>

class SQLiteWrapper;

class PrintedSinceBackup
{
public:
    // A print run sends at most this much of a text value.
    static constexpr qsizetype kTextLimit = 1023;

    // One column of the record as its card was printed: a text, or the digest of a
    // picture's bytes (empty: printed without a picture).
    struct Value
    {
        QString column;
        bool picture = false;
        QString text;
        QByteArray digest;
    };
    using Values = QList<Value>;

    // The record's card was printed (or started printing) with these values.
    void printed(qint64 index, Values values);
    // The record's last result cleared its mark, or what was printed cannot be told.
    void unprinted(qint64 index);
    void clear() { m_printed.clear(); }
    // Where the list stands when a Backup copy starts; once that copy is made, what was
    // recorded before it holds there and goes. A result recorded while the copy was being
    // made (held back until the database reopened) is not in it and stays.
    quint64 position() const { return m_recorded; }
    void clearRecordedBefore(quint64 position);
    bool isEmpty() const { return m_printed.empty(); }
    QList<qint64> records() const;

    // The digest a picture's bytes are compared by.
    static QByteArray pictureDigest(const QByteArray &bytes);

    // Sets the printed mark column to "*" on each listed record of the table that is
    // still there and holds the printed values, in the caller's transaction; the
    // records marked, or nothing when the table could not be read or written.
    std::optional<QList<qint64>> markAgain(SQLiteWrapper &database, const QString &table,
                                           const QString &markColumn) const;

private:
    struct Entry
    {
        Values values;
        quint64 recorded = 0;
    };
    std::map<qint64, Entry> m_printed;
    quint64 m_recorded = 0;
};
