// The database workspace of the assembled program on a project of 1,000,000 records
// (ten text columns, a small picture in every tenth record), driven as the operator
// drives it: the Database tab shown (the records' order read, the first window, the
// record pane filled), a click on a column's heading (the sort cycles ascending,
// descending, none; plain and by collation) with the record pane the click shows
// again, a search right after each sort through the Find command's dialog (the
// command's click, the text typed, Search clicked until the hits are listed), a page
// move (the loader's read, the hand-over of the window to the grid and its relayout)
// and the hand-over alone. Each against a peer on a connection of its own: the order
// read with a plain SELECT plus the first window's rows by key; one SELECT that scans
// the same text columns once; the window's rows by key (for the whole page move on a
// thread kept for it, as the loader reads). The first sort after the open counts, and
// the records are shown right after each open. Sides in turns, medians of the runs.
// At the end the program is started again, opens the project and shows its records, and
// the first heading click's sort after that start is timed as the operator feels it.
// Each step also prints the longest time the GUI thread's event loop went unserved
// while it ran, as a timer on that loop sees it. Run offscreen:
// QT_QPA_PLATFORM=offscreen bench_database

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "database/RecordWindowLoader.h"
#include "database/ui/CSearchDlg.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "database/ui/RecordGridModel.h"
#include "database/ui/RecordGridView.h"
#include "database/ui/SearchHitModel.h"
#include "foundation/PoolTask.h"
#include "foundation/SettingsFile.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/ProgramRecordPane.h"

#include "bench/common/BestTime.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/GoalLine.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <random>
#include <thread>

namespace {

constexpr int kRecords = 1000000;
constexpr int kWindow = 50;
// Work a click posts runs after it returns: each block window runs this much longer.
constexpr int kWatchAfterMs = 1000;

void report(const char *what, double ours, double plain, double goal)
{
    GoalLine::report(what, ours / plain, goal, 2,
                     GoalLine::format("[%.2f ms against the peer's %.2f ms]", ours * 1e3, plain * 1e3));
}

void reportBlock(const char *what, double milliseconds, const std::string &detail = {})
{
    GoalLine::report(GoalLine::format("longest GUI-thread block %s (ms)", what), milliseconds, 100, 0, detail);
}

// Steps a plain SELECT, reading every column as the window or the search would.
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

// The table's columns with their declared types.
QList<std::pair<QString, QString>> tableColumns(sqlite3 *db, const QString &table)
{
    QList<std::pair<QString, QString>> columns;
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            columns.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))),
                            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)))});
    }
    sqlite3_finalize(statement);
    return columns;
}

// Every record: the print mark on every fourth, a city in the second text column (the
// common text), numbered texts elsewhere (the rare text), a picture in every tenth.
bool fillRecords(sqlite3 *db, const QString &table, QStringList &textColumns)
{
    QString names, values;
    int text = 0;
    for (const auto &[name, type] : tableColumns(db, table)) {
        names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + u'"' + name + u'"';
        QString value;
        if (name == QLatin1String("INDEX_"))
            value = QStringLiteral("i");
        else if (name == QLatin1String("PRTMARK"))
            value = QStringLiteral("CASE WHEN i % 4 = 0 THEN '*' END");
        else if (type.compare(QLatin1String("BLOB"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("CASE WHEN i % 10 = 0 THEN randomblob(300) END");
        else if (name == QLatin1String("PRTINFO") || name.endsWith(QLatin1String("_CONFIG")))
            value = QStringLiteral("''");
        else if (text++ == 1)
            value = QStringLiteral("CASE i % 8 WHEN 0 THEN 'Oslo' WHEN 1 THEN 'Rome' WHEN 2 THEN 'Lima' WHEN 3 THEN "
                                   "'Kyiv' WHEN 4 THEN 'Doha' WHEN 5 THEN 'Baku' WHEN 6 THEN 'Riga' ELSE 'Bern' END");
        else
            value = QStringLiteral("printf('Value %1 %07d of the staff list, kept in the records office', (i * %2) % 1000003)")
                        .arg(text)
                        .arg(7919 + 2 * text);
        if (name != QLatin1String("INDEX_") && name != QLatin1String("PRTMARK") && name != QLatin1String("PRTINFO")
            && type.compare(QLatin1String("BLOB"), Qt::CaseInsensitive) != 0)
            textColumns.append(name);
        values += (values.isEmpty() ? QString() : QStringLiteral(", ")) + value;
    }
    return ProgramBench::runSql(db, QStringLiteral("BEGIN")) && ProgramBench::runSql(db, QStringLiteral("DELETE FROM \"%1\"").arg(table)) &&
           ProgramBench::runSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO \"%2\" (%3) SELECT %4 FROM n")
                       .arg(kRecords)
                       .arg(table, names, values)) &&
           ProgramBench::runSql(db, QStringLiteral("COMMIT"));
}

// Runs the event loop until done() holds or five seconds passed.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

} // namespace

// Sorting by collation follows the settings, as the program's options write them.
void useCollation(bool collate)
{
    Utils::WriteSetting(Utils::SettingKey::SortDetail, collate ? QStringLiteral("YES") : QStringLiteral("NO"));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    AssembledProgram program;

    // The project, made through File → New on the design, then filled; its copies as a
    // clean save leaves them.
    const QString design = program.documents.file(QStringLiteral("Records.vdz"));
    // The design's ten text fields get their columns and bindings from a text import of
    // one record, as an operator's first import makes them.
    const QStringList fields = ProgramBench::textFieldNames();
    const QString firstRecord = program.documents.write(
        QStringLiteral("first.csv"), (fields.join(u',') + u'\n' + fields.join(u',') + u'\n').toUtf8());
    if (!ProgramBench::writeTenFieldDesign(design) || !program.start() || !Steps::newProject(program, QStringLiteral("Records"), design)
        || !Steps::importText(program, firstRecord, fields)) {
        std::printf("the project could not be made\n");
        return 1;
    }
    const QString table = theVantaDB.m_tableName;
    const QString projectFile = theVantaDB.m_projectFilePath;
    const QString databasePath = theVantaDB.m_databasePath;
    const QString databaseCopy = theVantaDB.m_backupDatabasePath;
    program.end();
    QStringList textColumns;
    sqlite3 *raw = nullptr;
    bool filled = sqlite3_open(QFile::encodeName(databasePath).constData(), &raw) == SQLITE_OK
              && fillRecords(raw, table, textColumns) && textColumns.size() >= 10;
    sqlite3_close(raw);
    QFile::remove(databaseCopy);
    filled = filled && QFile::copy(databasePath, databaseCopy);
    if (!filled) {
        std::printf("the project's records could not be made\n");
        return 1;
    }
    std::fprintf(stderr, "card table: %d records, %d text columns searched, %.1f MB\n", kRecords,
                 int(textColumns.size()), double(QFile(databasePath).size()) / 1e6);
    // Sorting by collation needs the collations, registered at the open when the
    // settings ask for them.
    useCollation(true);
    if (!program.start() || !Steps::openFile(program, projectFile)) {
        std::printf("the project could not be opened\n");
        return 1;
    }
    sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The peer's connection has the settings the card connection keeps once it wrote a
    // record or read a picture (temporary data in memory, a cache of 10,000 pages):
    // sorts spill to memory there, which makes them slower than on disk.
    ProgramBench::runSql(raw, QStringLiteral("PRAGMA temp_store = memory"));
    ProgramBench::runSql(raw, QStringLiteral("PRAGMA cache_size = 10000"));
    ProgramRecordPane &pane = program.program().records();
    GuiBlockMeter meter;

    // Showing the records as the operator waits for them: File → Open of the project
    // clicked (the Database tab showing), until the grid holds the first window and the
    // pane the first record, three times (each open reads the records anew).
    std::vector<double> shows;
    double showBlock = 0;
    if (!Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab) || !pane.view()) {
        std::printf("the Database tab could not be shown\n");
        return 1;
    }
    for (int round = 0; round < 3; ++round) {
        meter.settle();
        const double start = GuiBlockMeter::now();
        const bool shown = Steps::openFile(program, projectFile) && pane.view()
                           && waitUntil([&] {
                                  return !theVantaDB.loader().isLoading()
                                         && !pane.view()->page().grid().textMatrix(2, 3).isEmpty();
                              });
        const double end = GuiBlockMeter::now();
        meter.settle(kWatchAfterMs);
        showBlock = std::max(showBlock, meter.longestBlockMs(start, end + kWatchAfterMs / 1000.0));
        shows.push_back(end - start);
        if (!shown) {
            std::printf("the records were not shown\n");
            return 1;
        }
    }
    reportBlock("while the project opens and its records are shown", showBlock,
                GoalLine::format("[File -> Open until the first records show in the grid and the pane: %.0f, %.0f, "
                                 "%.0f ms]",
                                 shows[0] * 1e3, shows[1] * 1e3, shows[2] * 1e3));

    CVantaDBView &view = *pane.view();
    SpreadList &grid = view.page().grid();
    const auto clickHeading = [&grid](int col) {
        const QPoint at = grid.cellRect(1, col).center();
        QWidget *target = grid.childAt(at);
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, at));
        // The record the click shows again in the pane, posted to the frame.
        QCoreApplication::sendPostedEvents();
    };
    const QStringList windowColumns = theVantaDB.windowColumns();
    QString marks = QStringLiteral("?");
    for (int k = 1; k < kWindow; ++k)
        marks += QStringLiteral(",?");
    const QString plainWindowSql = QStringLiteral("SELECT INDEX_, %1 FROM \"%2\" WHERE INDEX_ IN (%3);")
                                       .arg(SqlText::quoteIdentifiers(windowColumns), table, marks);
    const auto plainWindow = [&](const std::vector<qint64> &order, int begin) {
        plainSelect(raw, plainWindowSql, [&](sqlite3_stmt *s) {
            for (int k = 0; k < kWindow; ++k)
                sqlite3_bind_int64(s, k + 1, order[size_t(begin + k)]);
        });
    };
    const QString sortColumn = theVantaDB.m_bindings.value(0).tableField;
    const auto orderSql = [&](int state, bool collate) {
        if (state == 0)
            return QStringLiteral("SELECT INDEX_ FROM \"%1\" ORDER BY INDEX_;").arg(table);
        return QStringLiteral("SELECT INDEX_ FROM \"%1\" ORDER BY \"%2\"%3 %4;")
            .arg(table, sortColumn, collate ? QStringLiteral(" COLLATE LANG_ENG") : QString(),
                 state == 1 ? u"ASC" : u"DESC");
    };
    // The peer's own collation by the English locale's rules, through Qt's collator.
    QCollator english{QLocale(QLocale::English, QLocale::UnitedStates)};
    sqlite3_create_collation(raw, "LANG_ENG", SQLITE_UTF16, &english,
                             [](void *collator, int a, const void *x, int b, const void *y) {
                                 return static_cast<QCollator *>(collator)->compare(
                                     QStringView(static_cast<const char16_t *>(x), a / 2),
                                     QStringView(static_cast<const char16_t *>(y), b / 2));
                             });

    // The search's peer: one SELECT over every text column the search reads.
    QString scan = QStringLiteral("SELECT INDEX_");
    QString where;
    for (const QString &column : std::as_const(textColumns)) {
        scan += QStringLiteral(", \"%1\"").arg(column);
        where += (where.isEmpty() ? QString() : QStringLiteral(" OR ")) + u'"' + column + u'"'
               + QStringLiteral(" LIKE ?1 ESCAPE '\\'");
    }
    scan += QStringLiteral(" FROM \"%1\" WHERE %2;").arg(table, where);
    const auto plainScan = [&](const QString &needle) {
        const QString pattern = QStringLiteral("%") + needle + QStringLiteral("%");
        plainSelect(raw, scan, [&](sqlite3_stmt *s) {
            sqlite3_bind_text16(s, 1, pattern.utf16(), int(pattern.size() * 2), SQLITE_TRANSIENT);
        });
    };
    // The Find command clicked, the text typed and Search clicked: the seconds from the
    // command's click to the dialog's first paint plus those of the Search click until
    // the hits are listed (the typing is the operator's); the hits listed.
    const auto searchInDialog = [&](const QString &needle, double &seconds, double &block) {
        int listed = -1;
        double searched = 0;
        ProgramBench::ShowSeen seen({CSearchDlg::staticMetaObject.className()});
        meter.settle();
        const double start = GuiBlockMeter::now();
        Hands::whenModal<CSearchDlg>([&](CSearchDlg &dialog) {
            QTest::keyClicks(dialog.input(), needle);
            auto *search = ControlIds::find<QPushButton>(&dialog, CSearchDlg::SearchId);
            const double click = GuiBlockMeter::now();
            if (search)
                QTest::mouseClick(search, Qt::LeftButton);
            searched = GuiBlockMeter::now() - click;
            listed = int(dialog.hits().hits().size());
            const double listedAt = GuiBlockMeter::now();
            meter.settle(kWatchAfterMs);
            block = meter.longestBlockMs(start, listedAt + kWatchAfterMs / 1000.0);
            dialog.reject();
        });
        Hands::click(program.ribbon(), CSearchDlg::commandOf(CSearchDlg::TextMode));
        seconds = seen.at(CSearchDlg::staticMetaObject.className()) - start + searched;
        return listed;
    };

    // Heading clicks, each followed by a search: the click's sort against the peer's
    // order and window, the search right after it against the peer's scan. The sides
    // take turns click by click.
    std::size_t hitCount[2] = {};
    double sortBlock = 0, searchBlock = 0;
    for (const bool collate : {false, true}) {
        useCollation(collate);
        std::vector<double> clicks, clickPeers, searches[2], searchPeers[2];
        const int rounds = collate ? 3 : 6; // each heading state at least once, twice plain
        for (int round = -1; round < rounds * 2; ++round) {
            const int state = (theVantaDB.m_bindings[0].sortState + 1) % 3;
            meter.settle();
            const double start = GuiBlockMeter::now();
            const double click = secondsOf([&] { clickHeading(3); });
            meter.settle(kWatchAfterMs);
            const double block = meter.longestBlockMs(start, start + click + kWatchAfterMs / 1000.0);
            std::vector<qint64> order;
            const double clickPeer = secondsOf([&] {
                order = plainKeys(raw, orderSql(state, collate));
                plainWindow(order, 0);
            });
            const int text = (round + 2) % 2;
            const QString needle = text == 0 ? QStringLiteral("Oslo") : QStringLiteral("0004242");
            double search = 0, searchGuiBlock = 0;
            hitCount[text] = std::size_t(std::max(0, searchInDialog(needle, search, searchGuiBlock)));
            const double searchPeer = secondsOf([&] { plainScan(needle); });
            if (theVantaDB.m_bindings[0].sortState != state)
                continue; // a click that missed the heading
            // The first sort after the open counts: it is the one the operator feels.
            sortBlock = std::max(sortBlock, block);
            searchBlock = std::max(searchBlock, searchGuiBlock);
            clicks.push_back(click);
            clickPeers.push_back(clickPeer);
            searches[text].push_back(search);
            searchPeers[text].push_back(searchPeer);
        }
        report(collate ? "sort by a heading click with the record pane, by collation / plain SELECT of the order and "
                         "its first window"
                       : "sort by a heading click with the record pane / plain SELECT of the order and its first window",
               medianOf(clicks), medianOf(clickPeers), 1.5);
        if (collate)
            continue;
        for (int text = 0; text < 2; ++text) {
            const QByteArray what = QStringLiteral("search \"%1\" through the Find dialog right after a sort (%2 hits) / "
                                                   "one SELECT scanning the same columns")
                                        .arg(text == 0 ? u"Oslo" : u"0004242")
                                        .arg(hitCount[text])
                                        .toUtf8();
            report(what.constData(), medianOf(searches[text]), medianOf(searchPeers[text]), 1.2);
        }
    }
    useCollation(false);
    reportBlock("during a heading click's sort and the record pane", sortBlock);
    reportBlock("during a search through the Find dialog", searchBlock);

    // Page moves: the loader's read for a place far from the window, the hand-over and
    // the grid's relayout, until the grid holds the new window.
    RecordGridModel *model = &view.page().recordView().model();
    const IndexSnapshot snapshot = theVantaDB.indexSnapshot();
    std::mt19937 random(42);
    std::uniform_int_distribution<int> place(2, kRecords - kWindow);
    std::vector<double> moves, movePeers;
    double moveBlock = 0;
    QThreadPool *const peerReader = PoolTask::keptPool(1);
    for (int m = -1; m < 30; ++m) {
        const int top = place(random);
        meter.settle();
        const double start = GuiBlockMeter::now();
        const double move = secondsOf([&] {
            theVantaDB.requestWindow(top);
            waitUntil([&] { return !theVantaDB.loader().isLoading() && model->window().begin == top - 2; });
        });
        meter.settle(kWatchAfterMs);
        moveBlock = std::max(moveBlock, meter.longestBlockMs(start, start + move + kWatchAfterMs / 1000.0));
        // The peer reads off the GUI thread too, as the loader must, on a thread kept
        // for it as the loader's are: starting a thread for each read would flatter.
        const double peer = secondsOf([&] {
            QSemaphore read;
            PoolTask::start(
                [&] {
                    plainWindow(*snapshot, top - 2);
                    read.release();
                },
                peerReader);
            read.acquire();
        });
        if (m >= 0) {
            moves.push_back(move);
            movePeers.push_back(peer);
        }
    }
    report("page move (loader's read, hand-over and relayout) / plain SELECT of its rows by key on a kept thread of "
           "its own", medianOf(moves), medianOf(movePeers), 2.0);
    reportBlock("during page moves", moveBlock);

    // The hand-over alone, the part of a page move the GUI thread waits for: a window read
    // beforehand given to the grid as the loader gives it.
    std::vector<RecordWindowData> ready;
    std::vector<int> tops;
    for (int m = 0; m < 41; ++m) {
        tops.push_back(place(random));
        RecordWindowData window = CVantaDB::readWindow(theVantaDB.cardDatabase(), table, windowColumns, snapshot,
                                                       tops.back() - 2, tops.back() - 2 + kWindow);
        window.generation = model->window().generation; // the snapshot's, as the loader reads it
        ready.push_back(std::move(window));
    }
    std::vector<double> handOvers, handOverPeers;
    for (int m = 0; m < int(ready.size()); ++m) {
        const double handOver = secondsOf([&] { Q_EMIT theVantaDB.loader().windowReady(ready[size_t(m)]); });
        const double peer = secondsOf([&] { plainWindow(*snapshot, tops[size_t(m)] - 2); });
        if (m > 0) {
            handOvers.push_back(handOver);
            handOverPeers.push_back(peer);
        }
    }
    report("page move's hand-over and relayout on the GUI thread / plain SELECT of its rows by key",
           medianOf(handOvers), medianOf(handOverPeers), 1.0);
    sqlite3_close(raw);

    // The program started again: the project opened, its records shown, and the first
    // heading click's sort, until a second after the grid holds the sorted window.
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    if (!program.start() || !Steps::openFile(program, projectFile)
        || !Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab) || !program.program().records().view()
        || !waitUntil([&] {
               return !theVantaDB.loader().isLoading()
                      && !program.program().records().view()->page().grid().textMatrix(2, 3).isEmpty();
           })) {
        std::printf("the project could not be opened in the program started again\n");
        return 1;
    }
    SpreadList &againGrid = program.program().records().view()->page().grid();
    GuiBlockMeter againMeter;
    againMeter.settle(kWatchAfterMs);
    const int againState = (theVantaDB.m_bindings.value(0).sortState + 1) % 3;
    const double againStart = GuiBlockMeter::now();
    const double againClick = secondsOf([&] {
        const QPoint at = againGrid.cellRect(1, 3).center();
        if (QWidget *target = againGrid.childAt(at))
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&againGrid, at));
        QCoreApplication::sendPostedEvents();
    });
    againMeter.settle(kWatchAfterMs);
    if (theVantaDB.m_bindings.value(0).sortState != againState) {
        std::printf("the heading click did not sort in the program started again\n");
        return 1;
    }
    reportBlock("of the first heading click's sort with the record pane after the program started again and "
                "opened the project",
                againMeter.longestBlockMs(againStart, againStart + againClick + kWatchAfterMs / 1000.0),
                GoalLine::format("[the click returned after %.0f ms]", againClick * 1e3));
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    return GoalLine::exitCode();
}
