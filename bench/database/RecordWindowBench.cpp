// The database workspace on a card table of 1,000,000 records (ten text columns, a
// small picture in every tenth record), driven as the operator drives it: a click on a
// column's heading (the sort cycles ascending, descending, none; plain and by collation),
// a search right after each sort (every sort makes a new index snapshot), a page move
// (the loader's read, the hand-over of the window to the grid and its relayout) and the
// hand-over alone. Each against a peer on the raw connection: the order read with a
// plain SELECT plus the first window's rows by key; one SELECT that scans the same text
// columns once; the window's rows by key (on a short-lived thread for the whole page
// move, as the loader reads). Sides in turns, medians of the runs. Then the
// longest time the GUI thread's event loop goes unserved while a record load, a sort
// and a search run, as a timer on that loop sees it. Run offscreen:
// QT_QPA_PLATFORM=offscreen bench_database

#include "database/CVantaDB.h"
#include "database/RecordWindowLoader.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "database/ui/DatabaseViewHost.h"
#include "database/ui/EncodingDialogs.h"
#include "database/ui/RecordGridModel.h"
#include "database/ui/RecordGridView.h"

#include "foundation/Places.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "bench/common/BestTime.h"

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace {

constexpr int kRecords = 1000000;
constexpr int kTextColumns = 10;
constexpr int kRuns = 5;
constexpr int kWindow = 50;

// The frame around the workspace, doing nothing.
class QuietHost : public DatabaseViewHost
{
public:
    void showRecord(int, int) override {}
    void setRibbonState(int) override {}
    bool frameCommandEnabled(int) const override { return false; }
    void runFrameCommand(int) override {}
    void storeMagneticSetup() override {}
};

class NoEncodingDialogs : public EncodingDialogs
{
public:
    bool runMagneticSetup(QWidget *) override { return false; }
    void runEncodingField(QWidget *, const EncodingFieldRequest &) override {}
};


void report(const char *what, double ours, double plain, double goal)
{
    std::printf("%s = %.2f (goal: at most %.2f)   [%.2f ms against the peer's %.2f ms]\n", what, ours / plain, goal,
                ours * 1e3, plain * 1e3);
    std::fflush(stdout);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    QStringList bound;
    for (const TableFieldEntry &field : std::as_const(db.m_tableFields)) {
        if (field.name.startsWith(u'F')) {
            db.m_bindings.append({field.name, field.name, 1500, 10, 10, 0});
            bound.append(field.name);
        }
    }
    // The design's fields bound to the columns of their names, as a project lists them.
    db.m_vdzFields = db.m_tblFields = bound.join(u'|');
    sqlite3 *raw = card.handle();
    std::printf("card table: %d records\n", card.GetRecordCount());

    // The workspace as the operator sees it, the first window loaded.
    QuietHost host;
    NoEncodingDialogs dialogs;
    auto workspace = std::make_unique<CVantaDBView>(db, &host, dialogs);
    CVantaDBView &view = *workspace;
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    db.m_currentRow = 2;
    db.ShowBindingInGrid();
    db.LoadDBData();
    SpreadList &grid = view.page().grid();
    const auto clickHeading = [&grid](int col) {
        const QPoint at = grid.cellRect(1, col).center();
        QWidget *target = grid.childAt(at);
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, at));
    };
    const QStringList windowColumns = db.windowColumns();

    // The peer of a sort: the new order, then the first window's rows by key.
    QString marks = QStringLiteral("?");
    for (int k = 1; k < kWindow; ++k)
        marks += QStringLiteral(",?");
    const QString plainWindowSql = QStringLiteral("SELECT INDEX_, %1 FROM Bench_tbl WHERE INDEX_ IN (%2);")
                                       .arg(SqlText::quoteIdentifiers(windowColumns), marks);
    const auto plainWindow = [&](const std::vector<qint64> &order, int begin) {
        plainSelect(raw, plainWindowSql, [&](sqlite3_stmt *s) {
            for (int k = 0; k < kWindow; ++k)
                sqlite3_bind_int64(s, k + 1, order[size_t(begin + k)]);
        });
    };
    const auto orderSql = [](int state, bool collate) {
        if (state == 0)
            return QStringLiteral("SELECT INDEX_ FROM Bench_tbl ORDER BY INDEX_;");
        return QStringLiteral("SELECT INDEX_ FROM Bench_tbl ORDER BY \"F0\"%1 %2;")
            .arg(collate ? QStringLiteral(" COLLATE LANG_ENG") : QString(), state == 1 ? u"ASC" : u"DESC");
    };
    const auto useCollation = [&](bool collate) {
        QFile::remove(folder.filePath(QStringLiteral("VANTA_Lumidesk.ini")));
        if (collate && settings.open(QIODevice::WriteOnly)) {
            settings.write("[Sort]\r\nDetail=YES\r\n");
            settings.close();
        }
    };

    // The search's peer: one SELECT over every text column the search reads (the fields
    // and the picture's settings column, which holds text like any other).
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
    const auto plainScan = [&](const QString &needle) {
        const QString pattern = QStringLiteral("%") + needle + QStringLiteral("%");
        plainSelect(raw, scan, [&](sqlite3_stmt *s) {
            sqlite3_bind_text16(s, 1, pattern.utf16(), int(pattern.size() * 2), SQLITE_TRANSIENT);
        });
    };

    // Heading clicks, each followed by a search: the click's sort against the peer's
    // order and window, the search right after it against the peer's scan. The sides
    // take turns click by click.
    QStringList hits;
    std::size_t hitCount[2] = {};
    for (const bool collate : {false, true}) {
        useCollation(collate);
        std::vector<double> clicks, clickPeers, searches[2], searchPeers[2];
        const int rounds = collate ? 3 : 6; // each heading state at least once, twice plain
        for (int round = -1; round < rounds * 2; ++round) {
            const int state = (db.m_bindings[0].sortState + 1) % 3;
            const double click = secondsOf([&] { clickHeading(3); });
            std::vector<qint64> order;
            const double clickPeer = secondsOf([&] {
                order = plainKeys(raw, orderSql(state, collate));
                plainWindow(order, 0);
            });
            const int text = (round + 2) % 2;
            const QString needle = text == 0 ? QStringLiteral("Oslo") : QStringLiteral("0004242");
            const double search = secondsOf([&] { db.SearchRecordText(needle, hits); });
            hitCount[text] = std::size_t(hits.size());
            const double searchPeer = secondsOf([&] { plainScan(needle); });
            if (round < 0 || db.m_bindings[0].sortState != state)
                continue; // the warm-up round, or a click that missed the heading
            clicks.push_back(click);
            clickPeers.push_back(clickPeer);
            searches[text].push_back(search);
            searchPeers[text].push_back(searchPeer);
        }
        report(collate ? "sort by a heading click, by collation / plain SELECT of the order and its first window"
                       : "sort by a heading click / plain SELECT of the order and its first window",
               medianOf(clicks), medianOf(clickPeers), 1.5);
        if (collate)
            continue;
        for (int text = 0; text < 2; ++text) {
            const QByteArray what = QStringLiteral("search \"%1\" right after a sort (%2 hits) / one SELECT scanning the "
                                                   "same columns")
                                        .arg(text == 0 ? u"Oslo" : u"0004242")
                                        .arg(hitCount[text])
                                        .toUtf8();
            report(what.constData(), medianOf(searches[text]), medianOf(searchPeers[text]), 1.2);
        }
    }
    useCollation(false);

    // Page moves: the grid scrolled to a place far from its window, the loader's read,
    // the hand-over and the grid's relayout, until the grid holds the new window.
    RecordGridModel *model = &view.page().recordView().model();
    const IndexSnapshot snapshot = db.indexSnapshot();
    std::mt19937 random(42);
    std::uniform_int_distribution<int> place(2, kRecords - kWindow);
    std::vector<double> moves, movePeers;
    for (int m = -1; m < 30; ++m) {
        const int top = place(random);
        const double move = secondsOf([&] {
            db.requestWindow(top);
            QElapsedTimer waited;
            waited.start();
            while ((db.loader().isLoading() || !model || model->window().begin != top - 2) && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        });
        // The peer reads on a short-lived thread of its own too, as the loader must.
        const double peer = secondsOf([&] { std::thread([&] { plainWindow(*snapshot, top - 2); }).join(); });
        if (m >= 0) {
            moves.push_back(move);
            movePeers.push_back(peer);
        }
    }
    report("page move (loader's read, hand-over and relayout) / plain SELECT of its rows by key on a thread of its "
           "own", medianOf(moves), medianOf(movePeers), 2.0);

    // The hand-over alone, the part of a page move the GUI thread waits for: a window read
    // beforehand given to the grid as the loader gives it.
    std::vector<RecordWindowData> ready;
    std::vector<int> tops;
    for (int m = 0; m < 41; ++m) {
        tops.push_back(place(random));
        RecordWindowData window = CVantaDB::readWindow(card, db.m_tableName, windowColumns, snapshot, tops.back() - 2,
                                                       tops.back() - 2 + kWindow);
        window.generation = model ? model->window().generation : 0; // the snapshot's, as the loader reads it
        ready.push_back(std::move(window));
    }
    std::vector<double> handOvers, handOverPeers;
    for (int m = 0; m < int(ready.size()); ++m) {
        const double handOver = secondsOf([&] { Q_EMIT db.loader().windowReady(ready[size_t(m)]); });
        const double peer = secondsOf([&] { plainWindow(*snapshot, tops[size_t(m)] - 2); });
        if (m > 0) {
            handOvers.push_back(handOver);
            handOverPeers.push_back(peer);
        }
    }
    report("page move's hand-over and relayout on the GUI thread / plain SELECT of its rows by key",
           medianOf(handOvers), medianOf(handOverPeers), 1.0);

    // The GUI thread's longest stretch without serving its event loop, while a record
    // load, a sort by a heading click and a search run one after another.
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
    useCollation(true);
    QTimer::singleShot(0, [&] {
        clock.start();
        lastTick = 0;
        ticker.start();
        QTimer::singleShot(5, [&] {
            db.recordsChanged();
            db.LoadDBData();
            QTimer::singleShot(5, [&] {
                clickHeading(3);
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
    workspace.reset();
    db.reset();
    return 0;
}
