// The Backup card database chosen after an unclean end: the records marked as printed in
// the working database are read before the copy goes over it and compared with the
// copy's afterwards. 2,000 marked records of 1 MB camera photos (about 2 GB in each
// file): the most memory the comparison takes above what the open held before it, in MB
// (goal: within 100 MB). The two files are written once beside this program in the build
// folder and reused; the marks the comparison writes into the copy are taken out again.

#include "bench/common/GoalLine.h"
#include "bench/common/PeakMemory.h"

#include "database/MarksThroughRestore.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kRecords = 2000;
constexpr int kPhotoBytes = 1024 * 1024;
const QString kTable = QStringLiteral("Card_tbl");
const QString kMark = QStringLiteral("PRTMARK");

// A card table of records with a photo each, all marked or none; false when it could not
// be written.
bool writeTable(const QString &path, bool marked)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool written = sqlite3_exec(db,
                                "CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, "
                                "NAME TEXT, DEPARTMENT TEXT, PHOTO BLOB, PHOTO_CONFIG TEXT); BEGIN;",
                                nullptr, nullptr, nullptr)
                   == SQLITE_OK;
    sqlite3_stmt *insert = nullptr;
    written = written
              && sqlite3_prepare_v2(db, "INSERT INTO Card_tbl VALUES (?, ?, '', ?, ?, ?, '')", -1, &insert, nullptr)
                     == SQLITE_OK;
    QByteArray photo(kPhotoBytes, '\0');
    for (int record = 1; written && record <= kRecords; ++record) {
        // Each photo its own bytes, as a camera's are.
        for (int i = 0; i < kPhotoBytes; i += 4096)
            photo[i] = char(record * 31 + i / 4096);
        photo[kPhotoBytes - 1] = char(record);
        const QByteArray name = QStringLiteral("Person %1").arg(record).toUtf8();
        const QByteArray department = QStringLiteral("Department %1").arg(record % 40).toUtf8();
        sqlite3_bind_int64(insert, 1, record);
        sqlite3_bind_text(insert, 2, marked ? "*" : "", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, department.constData(), int(department.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 5, photo.constData(), int(photo.size()), SQLITE_TRANSIENT);
        written = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    written = written && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir fixtures(QCoreApplication::applicationDirPath() + QStringLiteral("/fixtures/marks-through-restore"));
    const QString working = fixtures.filePath(QStringLiteral("working.db"));
    const QString copy = fixtures.filePath(QStringLiteral("copy.db"));
    const QString complete = fixtures.filePath(QStringLiteral("complete"));
    if (!QFile::exists(complete)) {
        std::printf("writing the fixture once into %s ...\n", qPrintable(fixtures.path()));
        QFile done(complete);
        if (!fixtures.mkpath(QStringLiteral(".")) || !writeTable(working, true) || !writeTable(copy, false)
            || !done.open(QIODevice::WriteOnly)) {
            std::printf("the fixture could not be written in %s\n", qPrintable(fixtures.path()));
            return 1;
        }
    }

    qsizetype kept = -1;
    QString failure;
    const PeakMemory::Peak peak = PeakMemory::measure([&] {
        const Result<MarksThroughRestore::Marked> printed = MarksThroughRestore::read(working, kTable, kMark);
        if (!printed) {
            failure = printed.status().message();
            return;
        }
        SQLiteWrapper database(SQLiteWrapper::Role::CardDatabase);
        if (!database.Open(copy, kTable)) {
            failure = QStringLiteral("the copy does not open");
            return;
        }
        const Result<MarksThroughRestore::Report> report =
            MarksThroughRestore::markAgain(database, kTable, kMark, *printed);
        if (report)
            kept = report->kept.size();
        else
            failure = report.status().message();
        database.Close();
    });
    // The copy as it was, for the next run.
    SQLiteWrapper database(SQLiteWrapper::Role::Other);
    if (!database.Open(copy, kTable) || !database.PrepareQuery(QStringLiteral("UPDATE Card_tbl SET PRTMARK = ''"))) {
        std::printf("the marks could not be taken out of %s\n", qPrintable(copy));
        return 1;
    }
    database.Close();
    if (!failure.isEmpty() || kept != kRecords) {
        std::printf("the comparison failed (%lld of %d marked again): %s\n", qlonglong(kept), kRecords,
                    qPrintable(failure));
        return 1;
    }
    std::printf("%d records of 1 MB photos marked again in %.1f s\n", kRecords, peak.seconds);
    GoalLine::report("peak memory of the Backup choice's comparison, 2,000 marked records of 1 MB photos, MB above "
                     "the open's own",
                     peak.grownBytes / (1024.0 * 1024.0), 100.0, 1);
    return GoalLine::exitCode();
}
