// Opening and saving a project whose card database holds 1,000,000 records of ten text
// columns (about 684 MB), as the operator does it in the assembled program: File → Open
// after an unclean end (the project file still says so, and records were added since
// the last backup, so the database and its copy differ in size; the backup dialog keeps
// the working files), then one record changed in the record grid (a cell edited in place
// to a text of the same length) and Save, after which the copy must hold the very bytes
// of the database (MD5); and, in a program of its own, File → Open of the project after
// a clean end, whose database and copy are of one size and so both hashed. Each is timed
// from the click on the File tab's Open or the ribbon's Save until the window is ready
// again: the click handled, nothing busy, no page of records being read, the posted work
// done and, for an open, the first records shown in the grid (the backup dialog is
// answered as soon as it shows); the longest stretch the GUI thread stayed away from its
// event loop from the click until a second after that is printed beside it.
//
// The reference shares no code with the program: it does the work the backup of that
// case needs, with its own reads (POSIX) and digests (OpenSSL's MD5): for each of the
// three files and its copy, both hashed only when their sizes are equal, and a copy
// that differs replaced by a whole copy, synced and renamed into place. An open's
// reference also runs SQLite's quick check of the card database once, on a read-only
// connection of its own, as the least an open does before the copy may be replaced.
//
// Every round starts from the same files (restored and synced, untimed); the program and
// the reference take turns; medians of three rounds after a warm-up round.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_project_backup

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "TestCardDesign.h"

#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "database/RecordWindowLoader.h"
#include "foundation/texts/BusyState.h"
#include "database/ui/CBackupDlg.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/controls/ui/ControlIds.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"
#include "printer/CDocDevManager.h"
#include "shell/ribbon/RibbonIds.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRecords = 1000000;
constexpr int kAddedSinceBackup = 1000;
constexpr int kRounds = 3;
constexpr int kOpen = 1178, kSave = 1179;

// ---- The reference: nothing of the program's own. ----

// The file's MD5, read in blocks of 1 MiB; empty when it cannot be read.
std::vector<unsigned char> md5Of(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    std::vector<char> block(1 << 20);
    ssize_t got = 0;
    while ((got = ::read(fd, block.data(), block.size())) > 0)
        EVP_DigestUpdate(context, block.data(), size_t(got));
    ::close(fd);
    std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest.data(), &length);
    EVP_MD_CTX_free(context);
    if (got < 0)
        return {};
    digest.resize(length);
    return digest;
}

// A whole copy beside the target, synced, renamed over it, the folder synced.
bool copyOver(const QString &source, const QString &target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    const QByteArray part = to + ".part";
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> block(1 << 20);
    ssize_t got = 0;
    while (ok && (got = ::read(in, block.data(), block.size())) > 0)
        ok = ::write(out, block.data(), size_t(got)) == got;
    ok = ok && got == 0 && ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(part.constData(), to.constData()) == 0;
    const int folder = ::open(QFile::encodeName(QFileInfo(target).path()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return ok;
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

// Each working file against its copy: hashed only at equal sizes, copied when different.
bool referenceBackup(const QStringList &working, const QStringList &copies)
{
    bool ok = true;
    for (int i = 0; i < working.size(); ++i) {
        const bool differ = sizeOf(working[i]) != sizeOf(copies[i]) || md5Of(working[i]) != md5Of(copies[i]);
        if (differ)
            ok = copyOver(working[i], copies[i]) && ok;
    }
    return ok;
}

// SQLite's quick check of the file on a read-only connection: true when it says "ok".
bool quickCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
              && sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &statement, nullptr) == SQLITE_OK
              && sqlite3_step(statement) == SQLITE_ROW;
    ok = ok && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) == "ok";
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

// ---- Set-up and helpers. ----

using ProgramBench::runSql;

// Runs statements on the card database through a connection of its own.
bool onDatabase(const QString &path, const std::function<bool(sqlite3 *)> &work)
{
    sqlite3 *db = nullptr;
    const bool opened = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    const bool ok = opened && work(db);
    sqlite3_close(db);
    return ok;
}

// Rows first..last, every text column filled.
bool addRows(sqlite3 *db, const QString &table, const QStringList &columns, int first, int last)
{
    QString values;
    for (int c = 0; c < columns.size(); ++c)
        values += QStringLiteral(", printf('%1 %07d of the staff list, kept in the records office', (i * %2) % 1000003)").arg(columns[c]).arg(7919 + 2 * c);
    QString names;
    for (const QString &column : columns)
        names += QStringLiteral(", \"%1\"").arg(column);
    return runSql(db, QStringLiteral("BEGIN")) &&
           runSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                  "INSERT INTO \"%3\" (INDEX_%4) SELECT i%5 FROM n")
                       .arg(first)
                       .arg(last)
                       .arg(table, names, values)) &&
           runSql(db, QStringLiteral("COMMIT"));
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The widget of a ribbon command, its tab shown first (untimed); nullptr when none.
QWidget *ribbonButton(RibbonBar &bar, int id)
{
    RibbonTab *tab = Hands::tabHolding(bar, id);
    if (!tab || !Hands::showTab(bar, tab->id()))
        return nullptr;
    for (RibbonGroup *group : tab->groups())
        for (RibbonControl *control : group->controls())
            for (RibbonControl *inner : control->allControls())
                if (inner->id() == id && inner->widget() && inner->widget()->isVisible())
                    return inner->widget();
    return nullptr;
}

// The File tab shown (untimed) and its entry of the id; nullptr when none.
QWidget *fileTabEntry(RibbonBar &bar, int id)
{
    if (!bar.backstage()->isVisible()) {
        QTest::mouseClick(bar.systemButtonWidget(), Qt::LeftButton);
        QTest::qWait(20);
    }
    for (RibbonControl *control : bar.backstage()->entries())
        if (control->id() == id && control->widget() && control->widget()->isVisible())
            return control->widget();
    return nullptr;
}

// Clicks a dialog's OK as soon as the dialog shows, while the click that opened it runs.
void answerBackupDialog()
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto *dialog = qobject_cast<CBackupDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        if (auto *ok = ControlIds::find<QPushButton>(dialog, CBackupDlg::kOkId))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    timer->start(1);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr double kRatioGoal = 1.5;
constexpr double kBlockGoalMs = 100;
constexpr int kWatchAfterMs = 1000;

// Prints the line and its block.
void report(const char *what, double ours, double reference, double longestBlockMs)
{
    GoalLine::report(what, ours / reference, kRatioGoal, 2,
                     GoalLine::format("[%.0f ms against the reference's %.0f ms]", ours * 1e3, reference * 1e3));
    GoalLine::report("  its longest GUI-thread block (ms)", longestBlockMs, kBlockGoalMs, 0);
}

// The first record's first text as the record grid shows it; empty before it shows.
QString firstRecordShown(AssembledProgram &program)
{
    SpreadList *grid = Steps::recordGrid(program);
    return grid && grid->rows() > 2 ? grid->textMatrix(2, 3) : QString();
}

// Clicks the widget; the time until the window is ready again (the click handled,
// nothing busy, no page of records being read, the posted work done, and what `shown`
// waits for there), in seconds, and the longest GUI-thread block from the click until a
// second after that.
std::pair<double, double> timedClick(GuiBlockMeter &meter, QWidget *widget, const std::function<bool()> &shown = {})
{
    if (!widget)
        return {0, 0};
    const double start = GuiBlockMeter::now();
    QTest::mouseClick(widget, Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const bool ready = !BusyState::instance().isBusy() && !theVantaDB.loader().isLoading() && (!shown || shown());
        if (ready || waited.elapsed() > 60000)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    const double end = GuiBlockMeter::now();
    meter.settle(kWatchAfterMs);
    return {end - start, meter.longestBlockMs(start, end + kWatchAfterMs / 1000.0)};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;

    // The project, made through File → New on a design of ten text fields, its columns
    // and bindings from a text import of one record as an operator's first import makes
    // them; then filled.
    const QString design = program.documents.file(QStringLiteral("Staff.vdz"));
    const QStringList fields = ProgramBench::textFieldNames();
    const QString firstRecord = program.documents.write(
        QStringLiteral("first.csv"), (fields.join(u',') + u'\n' + fields.join(u',') + u'\n').toUtf8());
    if (!ProgramBench::writeTenFieldDesign(design) || !program.start()
        || !Steps::newProject(program, QStringLiteral("Staff"), design) || !Steps::importText(program, firstRecord, fields)
        || !Hands::click(program.ribbon(), kSave)) {
        std::printf("the project could not be made\n");
        return 1;
    }
    QStringList columns;
    for (const BindingEntry &binding : std::as_const(theVantaDB.m_bindings))
        if (fields.contains(binding.designField))
            columns.append(binding.tableField);
    const QString table = theVantaDB.m_tableName;
    const QStringList working{theVantaDB.m_vdz_path, theVantaDB.m_projectFilePath, theVantaDB.m_databasePath};
    const QStringList copies{theVantaDB.m_backupDesignPath, theVantaDB.m_backupProjectFilePath,
                             theVantaDB.m_backupDatabasePath};
    program.end();
    const bool filled = onDatabase(working[2], [&](sqlite3 *db) {
        return columns.size() == fields.size() && runSql(db, QStringLiteral("DELETE FROM \"%1\"").arg(table))
               && addRows(db, table, columns, 1, kRecords);
    });
    // The copies as a clean save left them; then records added and the program ended
    // without a save: the project file still says the copies are not trusted.
    bool ready = filled;
    for (int i = 0; i < working.size(); ++i)
        ready = ready && copyFile(working[i], copies[i]);
    ready = ready && onDatabase(working[2], [&](sqlite3 *db) {
        return addRows(db, table, columns, kRecords + 1, kRecords + kAddedSinceBackup);
    });
    {
        QFile vdq(working[1]);
        QByteArray text;
        if (vdq.open(QIODevice::ReadOnly))
            text = vdq.readAll();
        vdq.close();
        text.replace("Backup=TRUE", "Backup=FALSE");
        ready = ready && text.contains("Backup=FALSE") && vdq.open(QIODevice::WriteOnly) && vdq.write(text) == text.size();
    }
    if (!ready) {
        std::printf("the project's records or copies could not be made\n");
        return 1;
    }
    std::printf("card database: %d records of %d text columns, %.1f MB; its copy %.1f MB\n", kRecords + kAddedSinceBackup,
                int(columns.size()), double(sizeOf(working[2])) / 1e6, double(sizeOf(copies[2])) / 1e6);
    const QString pristine = program.documents.file(QStringLiteral("pristine"));
    QDir().mkpath(pristine);
    const auto kept = [&](int i, bool copy) {
        return pristine + (copy ? QStringLiteral("/copy%1").arg(i) : QStringLiteral("/work%1").arg(i));
    };
    for (int i = 0; i < working.size(); ++i) {
        ready = ready && copyFile(working[i], kept(i, false)) && copyFile(copies[i], kept(i, true));
    }
    // After a clean end: the copies are the working files, and the project file says so.
    const QString cleanProjectFile = pristine + QStringLiteral("/clean.vdq");
    {
        QFile vdq(kept(1, false));
        QByteArray text;
        if (vdq.open(QIODevice::ReadOnly))
            text = vdq.readAll();
        text.replace("Backup=FALSE", "Backup=TRUE");
        QFile clean(cleanProjectFile);
        ready = ready && text.contains("Backup=TRUE") && clean.open(QIODevice::WriteOnly)
                && clean.write(text) == text.size();
    }
    const auto restoreClean = [&] {
        bool ok = ready;
        for (int i = 0; i < working.size(); ++i) {
            const QString source = i == 1 ? cleanProjectFile : kept(i, false);
            ok = copyFile(source, working[i]) && copyFile(source, copies[i]) && ok;
        }
        ::sync();
        return ok;
    };
    // Each round starts from these files, written out before anything is timed.
    const auto restore = [&] {
        bool ok = ready;
        for (int i = 0; i < working.size(); ++i)
            ok = copyFile(kept(i, false), working[i]) && copyFile(kept(i, true), copies[i]) && ok;
        ::sync();
        return ok;
    };
    // One record changed in the record grid to a text of the same length (one digit
    // other): the database keeps its size. The text it was changed to.
    const auto changeOneRecord = [&]() -> QString {
        SpreadList *grid = Steps::recordGrid(program);
        QString text = firstRecordShown(program);
        const qsizetype digit = text.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
        if (!grid || digit < 0)
            return QString();
        text[digit] = QChar(u'0' + (text[digit].digitValue() + 1) % 10);
        Steps::editCellInPlace(*grid, 2, 3, text);
        return firstRecordShown(program) == text ? text : QString();
    };
    // The same change on a connection of the reference's own.
    const auto changeOneRecordPlainly = [&](const QString &text) {
        return onDatabase(working[2], [&](sqlite3 *db) {
            return runSql(db, QStringLiteral("UPDATE \"%1\" SET \"%2\" = '%3' WHERE INDEX_ = 1").arg(table, columns[0], text));
        });
    };
    const auto openShown = [&] { return !firstRecordShown(program).isEmpty(); };

    std::vector<double> opens, saves, cleanOpens, referenceOpens, referenceSaves, referenceCleanOpens;
    double openBlock = 0, saveBlock = 0, cleanOpenBlock = 0;
    GuiBlockMeter meter;
    bool allWell = true;
    for (int round = 0; round <= kRounds; ++round) {
        // The program: File → Open, the backup dialog keeps the working files; Save.
        allWell = restore() && program.start() && allWell;
        program.prompt.setAnswer(PromptButton::Ok);
        program.files.files << working[1];
        QWidget *openEntry = fileTabEntry(program.ribbon(), kOpen);
        allWell = openEntry && allWell;
        answerBackupDialog();
        const auto [open, openBlocked] = timedClick(meter, openEntry, openShown);
        allWell = g_docDevManager.m_open_state == CDocDevManager::Open && allWell;
        Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab);
        const QString changed = changeOneRecord();
        allWell = !changed.isEmpty() && allWell;
        program.prompt.clear();
        QWidget *saveButton = ribbonButton(program.ribbon(), kSave);
        allWell = saveButton && allWell;
        const auto [save, saveBlocked] = timedClick(meter, saveButton);
        QTest::qWait(20);
        allWell = program.prompt.keys().contains(QStringLiteral("M0045")) && allWell;
        // The copy holds the database's very bytes, the change among them.
        allWell = !md5Of(working[2]).empty() && md5Of(working[2]) == md5Of(copies[2]) && allWell;
        program.end();
        allWell = onDatabase(copies[2], [&](sqlite3 *db) {
            const QByteArray sql =
                QStringLiteral("SELECT 1 FROM \"%1\" WHERE INDEX_ = 1 AND \"%2\" = ?").arg(table, columns[0]).toUtf8();
            const QByteArray text = changed.toUtf8();
            sqlite3_stmt *statement = nullptr;
            const bool found = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
                               && sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT)
                                      == SQLITE_OK
                               && sqlite3_step(statement) == SQLITE_ROW;
            sqlite3_finalize(statement);
            return found;
        }) && allWell;

        // The program again, after a clean end: File → Open hashes the database and its copy.
        allWell = restoreClean() && program.start() && allWell;
        program.prompt.clear();
        program.files.files << working[1];
        QWidget *cleanOpenEntry = fileTabEntry(program.ribbon(), kOpen);
        allWell = cleanOpenEntry && allWell;
        const auto [cleanOpen, cleanOpenBlocked] = timedClick(meter, cleanOpenEntry, openShown);
        allWell = g_docDevManager.m_open_state == CDocDevManager::Open && program.prompt.keys().isEmpty() && allWell;
        program.end();

        // The reference, from the same files: open, the same change, save; the clean open.
        allWell = restore() && allWell;
        QElapsedTimer clock;
        clock.start();
        allWell = quickCheck(working[2]) && referenceBackup(working, copies) && allWell;
        const double referenceOpen = clock.nsecsElapsed() / 1e9;
        allWell = changeOneRecordPlainly(changed) && allWell;
        clock.restart();
        allWell = referenceBackup(working, copies) && allWell;
        const double referenceSave = clock.nsecsElapsed() / 1e9;
        allWell = restoreClean() && allWell;
        clock.restart();
        allWell = quickCheck(working[2]) && referenceBackup(working, copies) && allWell;
        const double referenceCleanOpen = clock.nsecsElapsed() / 1e9;
        if (round == 0)
            continue; // warm-up
        opens.push_back(open);
        saves.push_back(save);
        cleanOpens.push_back(cleanOpen);
        referenceOpens.push_back(referenceOpen);
        referenceSaves.push_back(referenceSave);
        referenceCleanOpens.push_back(referenceCleanOpen);
        openBlock = std::max(openBlock, openBlocked);
        saveBlock = std::max(saveBlock, saveBlocked);
        cleanOpenBlock = std::max(cleanOpenBlock, cleanOpenBlocked);
    }
    if (!allWell) {
        std::printf("a round did not go as the operator's would\n");
        return 1;
    }
    report("File -> Open of a 1,000,000-record project after an unclean end, until its first records show "
                      "and the window is ready / its reads, hashes and copy",
                      median(opens), median(referenceOpens), openBlock);
    report("Save of that project after one record changed in the grid, until the window is ready and the copy "
                 "holds the change / its hashes and copy",
                 median(saves), median(referenceSaves), saveBlock);
    report("File -> Open of that project after a clean end, until its first records show and the window is "
                 "ready / its reads and hashes",
                 median(cleanOpens), median(referenceCleanOpens), cleanOpenBlock);
    return GoalLine::exitCode();
}
