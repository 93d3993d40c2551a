// The Backup copy of the card database chosen after an unclean end: the records marked
// as printed in the working database are marked again in the copy where it holds them
// with the same values; any other is named and left as the copy has it.

#include "database/MarksThroughRestore.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include "TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace Qt::StringLiterals;

const QString kTable = u"Desk_tbl"_s;

// A card table of (INDEX_, PRTMARK, NAME, PHOTO) rows in a database file of its own.
void writeTable(const QString &path, const char *rows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql = QByteArray("CREATE TABLE Desk_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, "
                                      "NAME TEXT, PHOTO BLOB); ") + rows;
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

QStringList marksOf(SQLiteWrapper &database)
{
    QStringList marks;
    database.SelectRows(u"SELECT PRTMARK FROM Desk_tbl ORDER BY INDEX_"_s, {},
                        [&](const QVariantList &row) { marks.append(row.value(0).toString()); });
    return marks;
}

} // namespace

TEST(MarksThroughRestore, OnlyRecordsHeldWithTheSameValuesAreMarkedAgain)
{
    TempFolder folder;
    const QString working = folder.file(u"working.db"_s), copy = folder.file(u"copy.db"_s);
    // 1 printed, the same in the copy; 2 printed, renamed since the copy; 3 added and
    // printed since the copy; 4 printed and marked in the copy too; 5 not printed; 6
    // printed with a picture the copy does not hold; 7 printed, its print information
    // written at the print only.
    writeTable(working, "INSERT INTO Desk_tbl VALUES (1, '*', '', 'Ada', NULL), (2, '*', '', 'Bea', NULL), "
                        "(3, '*', '', 'Cy', NULL), (4, '*', '', 'Dee', NULL), (5, '', '', 'Eve', NULL), "
                        "(6, '*', '', 'Flo', X'0102'), (7, '*', 'printed 10:00', 'Gus', NULL);");
    writeTable(copy, "INSERT INTO Desk_tbl VALUES (1, '', '', 'Ada', NULL), (2, '', '', 'Bee', NULL), "
                     "(4, '*', '', 'Dee', NULL), (5, '', '', 'Eve', NULL), (6, '', '', 'Flo', X'0103'), "
                     "(7, '', '', 'Gus', NULL);");
    const Result<MarksThroughRestore::Marked> printed = MarksThroughRestore::read(working, kTable, u"PRTMARK"_s);
    ASSERT_TRUE(printed) << printed.status().message().toStdString();
    EXPECT_EQ(printed->records.size(), 6);

    SQLiteWrapper database(SQLiteWrapper::Role::CardDatabase);
    ASSERT_TRUE(database.Open(copy, kTable));
    const Result<MarksThroughRestore::Report> report =
        MarksThroughRestore::markAgain(database, kTable, u"PRTMARK"_s, *printed);
    ASSERT_TRUE(report) << report.status().message().toStdString();
    EXPECT_EQ(report->kept, (QList<std::pair<qint64, QString>>{{1, u"Ada"_s}, {7, u"Gus"_s}}));
    QStringList other;
    for (const MarksThroughRestore::Report::Other &record : report->other)
        other.append(u"%1:%2:%3"_s.arg(record.index).arg(record.now, record.card));
    EXPECT_EQ(other, (QStringList{u"2:Bee:Bea"_s, u"3::Cy"_s, u"6:Flo:Flo"_s}));
    EXPECT_EQ(marksOf(database), (QStringList{u"*"_s, QString(), u"*"_s, QString(), QString(), u"*"_s}));

    // A copy that refuses the marks: the reason, for the box.
    ASSERT_TRUE(database.PrepareQuery(u"UPDATE Desk_tbl SET PRTMARK = '' WHERE INDEX_ IN (1, 7)"_s));
    ASSERT_TRUE(database.PrepareQuery(
        u"CREATE TRIGGER no_marks BEFORE UPDATE OF PRTMARK ON Desk_tbl BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    const Result<MarksThroughRestore::Report> refused =
        MarksThroughRestore::markAgain(database, kTable, u"PRTMARK"_s, *printed);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.status().message().contains(u"refused"_s)) << refused.status().message().toStdString();
    database.Close();

    // A working database without the card table has no card marked; one that is not
    // there cannot be read: nothing is known.
    const Result<MarksThroughRestore::Marked> noTable = MarksThroughRestore::read(working, u"Other_tbl"_s, u"PRTMARK"_s);
    ASSERT_TRUE(noTable);
    EXPECT_TRUE(noTable->records.isEmpty());
    EXPECT_FALSE(MarksThroughRestore::read(folder.file(u"missing.db"_s), kTable, u"PRTMARK"_s));
}

// Marks cleared in the working database since the Backup copy (beside it in Backup/) was
// made, which the copy holds: the copy's mark stays, and each record that is the person
// whose mark was cleared is named; a record the copy holds with other values is its own.
TEST(MarksThroughRestore, AMarkClearedSinceTheCopyIsNamedWhereTheCopyKeepsIt)
{
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"Backup"_s));
    const QString working = folder.file(u"Desk.db"_s), copy = folder.file(u"Backup/Desk.db"_s);
    // 1 cleared; 2 cleared and renamed since; 3 marked by hand since; 4 never marked.
    writeTable(working, "INSERT INTO Desk_tbl VALUES (1, '', '', 'Ada', NULL), (2, NULL, '', 'Bea', NULL), "
                        "(3, '*', '', 'Cy', NULL), (4, '', '', 'Dee', NULL);");
    writeTable(copy, "INSERT INTO Desk_tbl VALUES (1, '*', '', 'Ada', NULL), (2, '*', '', 'Bee', NULL), "
                     "(3, '', '', 'Cy', NULL), (4, '', '', 'Dee', NULL);");
    const Result<MarksThroughRestore::Marked> printed = MarksThroughRestore::read(working, kTable, u"PRTMARK"_s);
    ASSERT_TRUE(printed) << printed.status().message().toStdString();
    ASSERT_EQ(printed->cleared.size(), 2);

    SQLiteWrapper database(SQLiteWrapper::Role::CardDatabase);
    ASSERT_TRUE(database.Open(copy, kTable));
    const Result<MarksThroughRestore::Report> report =
        MarksThroughRestore::markAgain(database, kTable, u"PRTMARK"_s, *printed);
    ASSERT_TRUE(report) << report.status().message().toStdString();
    EXPECT_EQ(report->kept, (QList<std::pair<qint64, QString>>{{3, u"Cy"_s}}));
    EXPECT_EQ(report->clearedKept, (QList<std::pair<qint64, QString>>{{1, u"Ada"_s}}));
    EXPECT_TRUE(report->other.isEmpty());
    EXPECT_EQ(marksOf(database), (QStringList{u"*"_s, u"*"_s, u"*"_s, QString()}));
    database.Close();
}

// Pictures compare by content, over more marked records than are read at once: the same
// photo is the same record, a photo changed by one byte or gone is another. What is read
// of the working database keeps no photo, only its digest.
TEST(MarksThroughRestore, PhotosCompareByContentAndNoneIsKeptInMemory)
{
    TempFolder folder;
    const QString working = folder.file(u"working.db"_s), copy = folder.file(u"copy.db"_s);
    constexpr int kRecords = 150;
    constexpr int kPhotoBytes = 4096;
    const auto photo = [](int record) {
        QByteArray bytes(kPhotoBytes, char(record));
        bytes[0] = char(record >> 8);
        return bytes;
    };
    writeTable(working, "");
    writeTable(copy, "");
    {
        SQLiteWrapper workingDb(SQLiteWrapper::Role::Other), copyDb(SQLiteWrapper::Role::Other);
        ASSERT_TRUE(workingDb.Open(working, kTable));
        ASSERT_TRUE(copyDb.Open(copy, kTable));
        for (int record = 1; record <= kRecords; ++record) {
            ASSERT_TRUE(workingDb.PrepareQuery(u"INSERT INTO Desk_tbl VALUES (?, '*', '', ?, ?)"_s,
                                               {record, u"Person %1"_s.arg(record), photo(record)}));
            // Every 10th photo changed by its last byte, every 25th gone in the copy.
            QVariant held = photo(record);
            if (record % 10 == 0) {
                QByteArray changed = photo(record);
                changed[kPhotoBytes - 1] = char(changed[kPhotoBytes - 1] + 1);
                held = changed;
            }
            if (record % 25 == 0)
                held = QVariant();
            ASSERT_TRUE(copyDb.PrepareQuery(u"INSERT INTO Desk_tbl VALUES (?, '', '', ?, ?)"_s,
                                            {record, u"Person %1"_s.arg(record), held}));
        }
        workingDb.Close();
        copyDb.Close();
    }
    const Result<MarksThroughRestore::Marked> printed = MarksThroughRestore::read(working, kTable, u"PRTMARK"_s);
    ASSERT_TRUE(printed) << printed.status().message().toStdString();
    ASSERT_EQ(printed->records.size(), kRecords);
    for (const auto &[index, cells] : printed->records) {
        for (const QVariant &cell : cells)
            EXPECT_LE(cell.toByteArray().size(), 64) << "record " << index;
    }

    SQLiteWrapper database(SQLiteWrapper::Role::CardDatabase);
    ASSERT_TRUE(database.Open(copy, kTable));
    const Result<MarksThroughRestore::Report> report =
        MarksThroughRestore::markAgain(database, kTable, u"PRTMARK"_s, *printed);
    ASSERT_TRUE(report) << report.status().message().toStdString();
    QList<qint64> kept, other;
    for (const auto &[index, texts] : report->kept)
        kept.append(index);
    for (const MarksThroughRestore::Report::Other &record : report->other)
        other.append(record.index);
    QList<qint64> same, changed;
    for (int record = 1; record <= kRecords; ++record)
        (record % 10 == 0 || record % 25 == 0 ? changed : same).append(record);
    EXPECT_EQ(kept, same);
    EXPECT_EQ(other, changed);
    QStringList marks = marksOf(database);
    EXPECT_EQ(marks.count(u"*"_s), same.size());
    database.Close();
}
