// The record window on a card table of 1,000,000 records (ten text columns, a small
// picture in every tenth record): a window move, a sort change (plain and by
// collation) and a search (a common and a rare text), each against a plain SELECT of
// the same rows on the same connection (the search against one SELECT that scans the
// same text columns once), warmed, median of several runs. Then the longest time the GUI
// thread's event loop goes unserved while a record load, a sort and a search run, as a
// timer on that loop sees it.

#include "database/CVantaDB.h"

#include "foundation/Places.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/common/BestTime.h"

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int kRecords = 1000000;
constexpr int kTextColumns = 10;
constexpr int kRuns = 5;


void report(const char *what, double ours, double plain, double goal)
{
    std::printf("%s = %.2f (goal: at most %.2f)   [%.2f ms against %.2f ms]\n", what, ours / plain, goal, ours * 1e3,
                plain * 1e3);
}

// Steps a plain SELECT through the raw connection, reading every column as the window
// or the search would.
std::size_t plainSelect(sqlite3 *db, const QString &sql, const std::function<void(sqlite3_stmt *)> &bind = {})
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &statement, nullptr);
    if (bind)
        bind(statement);
    std::size_t rows = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_INTEGER)
                sqlite3_column_int64(statement, c);
            else
                QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(statement, c)),
                                   sqlite3_column_bytes16(statement, c) / 2);
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

std::vector<qint64> plainKeys(sqlite3 *db, const QString &sql)
{
    std::vector<qint64> keys;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    return keys;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // Sorting by collation needs the collations, registered when the settings say so.
    Places::setProgramFolderForTests(folder.path());
    QFile settings(folder.filePath(QStringLiteral("VANTA_Lumidesk.ini")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[Sort]\r\nDetail=YES\r\n");
    settings.close();

    CVantaDB &db = theVantaDB;
    db.setProject(folder.path(), QStringLiteral("Bench"));
    db.SetProjectPaths();
    if (!db.OpenDatabase())
        return 1;
    SQLiteWrapper &card = db.cardDatabase();
    QString columns = QStringLiteral("INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT");
    QString values = QStringLiteral("i, CASE WHEN i % 4 = 0 THEN '*' END, ''");
    const char *cities[] = {"Oslo", "Rome", "Lima", "Kyiv", "Doha", "Baku", "Riga", "Bern"};
    for (int c = 0; c < kTextColumns; ++c) {
        columns += QStringLiteral(", F%1 TEXT").arg(c);
        if (c == 1)
            values += QStringLiteral(", CASE i % 8 WHEN 0 THEN '%1' WHEN 1 THEN '%2' WHEN 2 THEN '%3' WHEN 3 THEN '%4' "
                                     "WHEN 4 THEN '%5' WHEN 5 THEN '%6' WHEN 6 THEN '%7' ELSE '%8' END")
                          .arg(QLatin1String(cities[0]), QLatin1String(cities[1]), QLatin1String(cities[2]),
                               QLatin1String(cities[3]), QLatin1String(cities[4]), QLatin1String(cities[5]),
                               QLatin1String(cities[6]), QLatin1String(cities[7]));
        else
            values += QStringLiteral(", printf('Value %1 %07d', (i * %2) % 1000003)").arg(c).arg(7919 + 2 * c);
    }
    columns += QStringLiteral(", Photo BLOB, Photo_CONFIG TEXT");
    values += QStringLiteral(", CASE WHEN i % 10 = 0 THEN randomblob(300) END, ''");
    card.PrepareQuery(QStringLiteral("CREATE TABLE Bench_tbl (%1);").arg(columns));
    card.BeginTransaction();
    card.PrepareQuery(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO Bench_tbl SELECT %2 FROM n;")
                          .arg(kRecords)
                          .arg(values));
    card.CommitTransaction();
    db.CheckDBFieldInfo();
    for (const TableFieldEntry &field : std::as_const(db.m_tableFields)) {
        if (field.name.startsWith(u'F'))
            db.m_bindings.append({field.name, field.name, 1500, 10, 10, 0});
    }
    sqlite3 *raw = card.handle();
    std::printf("card table: %d records\n", card.GetRecordCount());

    // Window move: 50 records at a random place of the sorted order, by key.
    db.m_bindings[0].sortState = 1;
    db.refreshIndexSnapshot();
    const IndexSnapshot snapshot = db.indexSnapshot();
    const QStringList windowColumns = db.windowColumns();
    std::mt19937 random(42);
    std::uniform_int_distribution<int> place(0, kRecords - 50);
    std::vector<int> places(200);
    for (int &p : places)
        p = place(random);
    const double window = medianSeconds([&] {
        for (int p : places)
            CVantaDB::readWindow(card, db.m_tableName, windowColumns, snapshot, p, p + 50);
    }, kRuns);
    // The same 50 rows, by their keys: in the sorted order they lie anywhere in the table.
    QString marks = QStringLiteral("?");
    for (int k = 1; k < 50; ++k)
        marks += QStringLiteral(",?");
    const QString plainWindowSql = QStringLiteral("SELECT INDEX_, %1 FROM Bench_tbl WHERE INDEX_ IN (%2);")
                                       .arg(SqlText::quoteIdentifiers(windowColumns), marks);
    const double windowPlain = medianSeconds([&] {
        for (int p : places)
            plainSelect(raw, plainWindowSql, [&](sqlite3_stmt *s) {
                for (int k = 0; k < 50; ++k)
                    sqlite3_bind_int64(s, k + 1, (*snapshot)[size_t(p + k)]);
            });
    }, kRuns);
    report("window move / plain SELECT of its rows by key", window, windowPlain, 2.0);

    // Sort change: the index snapshot read again in the new order.
    const auto sortChange = [&](bool detail, int state) {
        QFile::remove(folder.filePath(QStringLiteral("VANTA_Lumidesk.ini")));
        if (detail && settings.open(QIODevice::WriteOnly)) {
            settings.write("[Sort]\r\nDetail=YES\r\n");
            settings.close();
        }
        db.m_bindings[0].sortState = state;
        db.refreshIndexSnapshot();
    };
    int flip = 1;
    const double sortPlainOurs = medianSeconds([&] { sortChange(false, (flip = 3 - flip)); }, 3);
    const double sortPlain = medianSeconds([&] { plainKeys(raw, QStringLiteral("SELECT INDEX_ FROM Bench_tbl ORDER BY \"F0\" ASC;")); }, 3);
    report("sort change / plain SELECT of the order", sortPlainOurs, sortPlain, 1.5);
    const double sortCollateOurs = medianSeconds([&] { sortChange(true, (flip = 3 - flip)); }, 3);
    const double sortCollate = medianSeconds(
        [&] { plainKeys(raw, QStringLiteral("SELECT INDEX_ FROM Bench_tbl ORDER BY \"F0\" COLLATE LANG_ENG ASC;")); }, 3);
    report("sort change by collation / plain SELECT of the order", sortCollateOurs, sortCollate, 1.5);

    // Search: every text column, a common and a rare text.
    db.m_bindings[0].sortState = 0;
    db.refreshIndexSnapshot();
    QStringList hits;
    db.SearchRecordText(QStringLiteral("zzz-warm-up"), hits); // the position map is built once
    for (const char *text : {"Oslo", "0004242"}) {
        const QString needle = QString::fromLatin1(text);
        // Every text column the search reads: the fields and the picture's settings
        // column, which holds text like any other.
        QStringList textColumns;
        for (int c = 0; c < kTextColumns; ++c)
            textColumns.append(QStringLiteral("F%1").arg(c));
        textColumns.append(QStringLiteral("Photo_CONFIG"));
        QString scan = QStringLiteral("SELECT INDEX_");
        QString where;
        for (const QString &column : std::as_const(textColumns)) {
            scan += QStringLiteral(", ") + column;
            where += (where.isEmpty() ? QString() : QStringLiteral(" OR ")) + column + QStringLiteral(" LIKE ?1 ESCAPE '\\'");
        }
        scan += QStringLiteral(" FROM Bench_tbl WHERE ") + where + u';';
        const QString pattern = QStringLiteral("%") + needle + QStringLiteral("%");
        const auto [ours, plain] = medianSecondsInTurns([&] { db.SearchRecordText(needle, hits); },
                                                        [&] {
                                                            plainSelect(raw, scan, [&](sqlite3_stmt *s) {
                                                                sqlite3_bind_text16(s, 1, pattern.utf16(),
                                                                                    int(pattern.size() * 2), SQLITE_TRANSIENT);
                                                            });
                                                        },
                                                        5);
        const std::size_t found = hits.size();
        const QByteArray what =
            QStringLiteral("search \"%1\" (%2 hits) / one SELECT scanning the same columns").arg(needle).arg(found).toUtf8();
        report(what.constData(), ours, plain, 1.2);
    }

    // The GUI thread's longest stretch without serving its event loop, while a record
    // load, a sort change by collation and a search run one after another.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        lastTick = 0;
        ticker.start();
        QTimer::singleShot(5, [&] {
            db.recordsChanged();
            db.LoadDBData();
            QTimer::singleShot(5, [&] {
                sortChange(true, (flip = 3 - flip));
                db.LoadDBData();
                QTimer::singleShot(5, [&] {
                    db.SearchRecordText(QStringLiteral("Oslo"), hits);
                    QTimer::singleShot(5, [&] {
                        const qint64 now = clock.elapsed();
                        longest = std::max(longest, now - lastTick);
                        ticker.stop();
                        QCoreApplication::quit();
                    });
                });
            });
        });
    });
    QCoreApplication::exec();
    std::printf("longest GUI-thread block during record load, sort and search (ms) = %lld (goal: at most 100)\n",
                static_cast<long long>(longest));
    db.reset();
    return 0;
}
