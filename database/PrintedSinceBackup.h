#pragma once

// The cards printed since the Backup copy of the card database was made: for each record
// (INDEX_) whose last print result set its printed mark, the values its card was printed
// with, and the keys deleted since. Discarding a session copies the Backup copy back over
// the card database; a printed card is in the world all the same, so its record gets its
// mark again where the restored record of its key holds what was printed (the rule of
// SamePerson: texts exactly, pictures by digest); any other card is named. Nothing else
// of the session is kept. Lives as long as one project is open; emptied when the Backup copy is made anew.

#include "SamePerson.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>

class QJsonObject;
class SQLiteWrapper;

class PrintedSinceBackup
{
public:
    // A print run sends at most this much of a text value.
    static constexpr qsizetype kTextLimit = SamePerson::kTextLimit;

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

    // The record's card was printed (or started printing) with these values; without
    // values (a picture's digest gone) the key is recorded all the same, and values told
    // before for the same print are kept.
    void printed(qint64 index, std::optional<Values> values);
    // The record's last result cleared its mark, or what was printed cannot be told.
    void unprinted(qint64 index);
    // The record was deleted from the working card database.
    void deleted(qint64 index);
    // The working card database is the Backup copy again: no key is deleted from it.
    void forgetDeleted() { m_deleted.clear(); }
    void clear()
    {
        m_printed.clear();
        m_deleted.clear();
    }
    // Where the list stands when a Backup copy starts; once that copy is made, what was
    // recorded before it holds there and goes. A result recorded while the copy was being
    // made (held back until the database reopened) is not in it and stays.
    quint64 position() const { return m_recorded; }
    void clearRecordedBefore(quint64 position);
    bool isEmpty() const { return m_printed.empty(); }
    QList<qint64> records() const;

    // The digest a picture's bytes are compared by.
    static QByteArray pictureDigest(const QByteArray &bytes);

    // What a re-marking did. A line names a record by its key and text values.
    struct MarkReport
    {
        QList<qint64> marked;
        // Marked again by the key alone, the card's values not known (or none carried):
        // key and the card's values.
        QList<std::pair<qint64, QString>> markedByKey;
        // Printed, but no record of theirs is there to carry the mark: key and the card's
        // values.
        QList<std::pair<qint64, QString>> notMarked;
        // The record of the key holds other values than its card: by the rule of
        // SamePerson not the card's person, never marked.
        QList<std::pair<qint64, QString>> notMatching;
    };

    // Sets the printed mark column to "*" on each listed record of the table that holds
    // what its card was printed with (texts exactly, pictures by digest; a card of
    // unknown values by its key alone), in the caller's transaction; the report, or the
    // reason when the table could not be read or written.
    std::optional<MarkReport> markAgain(SQLiteWrapper &database, const QString &table, const QString &markColumn,
                                        QString *error = nullptr) const;
    // Every printed card by its key and text values, as a report names a card no mark
    // could be set for.
    QList<std::pair<qint64, QString>> cards() const;

    // The whole list, to be kept in a file across an end of the program, and back; a
    // damaged object gives nullopt and the reason.
    QJsonObject toJson() const;
    static std::optional<PrintedSinceBackup> fromJson(const QJsonObject &object, QString *error);

private:
    struct Entry
    {
        std::optional<Values> values;
        quint64 recorded = 0;
    };
    // Per key: the card of the record the key held when the session began, and the card
    // of a record that took the key after it was deleted.
    struct Cards
    {
        std::optional<Entry> original;
        std::optional<Entry> reused;
    };
    std::map<qint64, Cards> m_printed;
    // Keys deleted since the Backup copy, with when.
    std::map<qint64, quint64> m_deleted;
    quint64 m_recorded = 0;
};
