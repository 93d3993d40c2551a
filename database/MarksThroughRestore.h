#pragma once

// A Backup copy of the card database chosen after an unclean end replaces the working
// one; a card that came out since the copy was made is in the world all the same. The
// records marked as printed in the working database are read before the copy goes over
// it; afterwards each record the copy holds unmarked with the same key and the same
// values is marked again. A record the copy holds with other values (or not at all) is
// named and left as the copy has it. A record whose mark was cleared in the working
// database and that the copy holds marked keeps the copy's mark and is named, so that the
// operator knows to clear it again to print it. Texts compare exactly, pictures by their
// digests (the rule of SamePerson):
// the records are read a page at a time and no picture is kept, so a year of printed
// camera photos costs the open no more memory than a page of them.

#include "foundation/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

class SQLiteWrapper;

namespace MarksThroughRestore {

struct Marked
{
    QStringList columns;
    // INDEX_ and the record's cells, by the columns; a picture (BLOB) is given by its
    // digest.
    QList<std::pair<qint64, QVariantList>> records;
    // Records the Backup copy beside the file holds marked and the file does not (their
    // marks cleared since the copy was made), as records.
    QList<std::pair<qint64, QVariantList>> cleared;
};

// The marked records of the table in the database file, and those whose marks were
// cleared since its Backup copy (beside it in the Backup folder) was made, read on
// connections of their own; the reason when the file or the table cannot be read.
Result<Marked> read(const QString &path, const QString &table, const QString &markColumn);

struct Report
{
    // Marked again: key and the card's text values.
    QList<std::pair<qint64, QString>> kept;
    // Left as the copy has them: key, the copy's values (empty: no record), the card's.
    struct Other
    {
        qint64 index = 0;
        QString now;
        QString card;
    };
    QList<Other> other;
    // Cleared in the working database, the person's record held marked by the copy: the
    // copy's mark kept. Key and the record's text values.
    QList<std::pair<qint64, QString>> clearedKept;
};

// Marks again, in the open connection of the restored database, each record marked
// before and held unmarked with the same values now, and names each record marked now
// whose mark was cleared before. The reason when the table could not be read or a mark
// not written.
Result<Report> markAgain(SQLiteWrapper &database, const QString &table, const QString &markColumn,
                         const Marked &before);

} // namespace MarksThroughRestore
