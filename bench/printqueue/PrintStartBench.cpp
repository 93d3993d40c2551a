// The start of a print of 100 records with 12-megapixel photos (3000 x 4000) in the
// assembled program, as the operator starts it: the rows chosen in the record grid,
// Database → Print, the printer confirmed in the printer choice, until the print window
// lists the cards and the record pane shows the first card: its record in the field grid
// and its card drawn anew in the preview. Twice: every photo a phone's (12 megapixels in
// under 1 MiB) and every photo a camera's (about 4.5 MB); every record holds photo bytes
// of its own. Counted from the printer choice's confirm click: each card's picture
// written as a temporary file with its SHA-256, the run sent, the first card shown.
//
// Against a reference of its own that does only the unavoidable part on one thread:
// each record's photo read on a connection of its own, written as a file and hashed
// with OpenSSL's SHA-256, and the first photo decoded at the pane's size. Each round
// starts the program and opens the project anew, so every print starts in a fresh print
// window. Also printed: the longest time the GUI thread's event loop went unserved from
// the confirm click until a second after the pane showed the first card.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_print_start

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/BestTime.h"
#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"

#include "TestCardDesign.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int kCards = 100;
constexpr int kRounds = 3;
constexpr int kPrintRecords = 2379; // Database → Print
const QString kPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");
constexpr double kRatioGoal = 1.5;
constexpr double kBlockGoalMs = 100;
constexpr int kWatchAfterMs = 1000;

// A 3000 x 4000 photo: gradients with grain as a camera makes it, JPEG of about 4.5 MB;
// or as a phone makes it, smoother and JPEG of under 1 MiB.
QByteArray photo(bool phone)
{
    QImage photo(3000, 4000, QImage::Format_RGB32);
    QRandomGenerator grain(phone ? 11 : 7);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = phone ? int(grain.bounded(3u)) : int(grain.bounded(24u));
            line[x] = qRgb((x / 12 + noise) & 0xFF, (y / 16 + noise) & 0xFF, ((x + y) / 28 + noise) & 0xFF);
        }
    }
    const int limit = phone ? 1000000 : 5500000;
    QByteArray bytes;
    for (int quality = 95; quality >= 20; quality -= 5) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", quality);
        if (bytes.size() <= limit)
            break;
    }
    return bytes.size() <= limit ? bytes : QByteArray();
}

// The photo with a comment block of the record's own after its start marker: bytes of
// its own, the same picture.
QByteArray ownBytes(const QByteArray &jpeg, int record)
{
    const QByteArray text = QStringLiteral("record %1 of the staff list").arg(record).toLatin1();
    const int length = int(text.size()) + 2;
    QByteArray comment("\xFF\xFE", 2);
    comment.append(char(length >> 8)).append(char(length & 0xFF)).append(text);
    return jpeg.left(2) + comment + jpeg.mid(2);
}

// The reference: every card's photo read, written to a file and hashed, and the first
// decoded at the pane's height, on the calling thread with a connection of its own.
double plainPictures(const QString &database, const QString &table, const QString &column, const QString &folder)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE INDEX_ = ?").arg(column, table).toUtf8();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    const double seconds = secondsOf([&] {
        for (int card = 1; card <= kCards; ++card) {
            sqlite3_bind_int64(statement, 1, card);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, 0));
                const int size = sqlite3_column_bytes(statement, 0);
                QFile file(folder + QStringLiteral("/plain_%1.jpg").arg(card));
                if (file.open(QIODevice::WriteOnly))
                    file.write(blob, size);
                file.close();
                unsigned char digest[EVP_MAX_MD_SIZE];
                unsigned int length = 0;
                EVP_Digest(blob, size_t(size), digest, &length, EVP_sha256(), nullptr);
                if (card == 1) {
                    QByteArray bytes(blob, size);
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::ReadOnly);
                    QImageReader reader(&buffer);
                    const QSize full = reader.size();
                    reader.setScaledSize(QSize(full.width() * 160 / full.height(), 160));
                    reader.read();
                }
            }
            sqlite3_reset(statement);
        }
    });
    sqlite3_finalize(statement);
    sqlite3_close(db);
    for (int card = 1; card <= kCards; ++card)
        QFile::remove(folder + QStringLiteral("/plain_%1.jpg").arg(card));
    return seconds;
}

// Each record's photo of its own bytes, as the phone or camera wrote it (the import
// stores a smaller copy); the Backup copy made equal, as after a save.
bool givePhotos(const QString &databasePath, const QString &databaseCopy, const QString &table,
                const QString &photoColumn, const QByteArray &jpeg)
{
    sqlite3 *raw = nullptr;
    bool filled = sqlite3_open(QFile::encodeName(databasePath).constData(), &raw) == SQLITE_OK;
    const QByteArray update =
        QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE INDEX_ = ?").arg(table, photoColumn).toUtf8();
    sqlite3_stmt *statement = nullptr;
    filled = filled && ProgramBench::runSql(raw, QStringLiteral("BEGIN"))
             && sqlite3_prepare_v2(raw, update.constData(), -1, &statement, nullptr) == SQLITE_OK;
    for (int record = 1; filled && record <= kCards; ++record) {
        const QByteArray bytes = ownBytes(jpeg, record);
        filled = sqlite3_bind_blob(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK
                 && sqlite3_bind_int(statement, 2, record) == SQLITE_OK && sqlite3_step(statement) == SQLITE_DONE
                 && sqlite3_reset(statement) == SQLITE_OK;
    }
    sqlite3_finalize(statement);
    filled = filled && ProgramBench::runSql(raw, QStringLiteral("COMMIT"));
    sqlite3_close(raw);
    QFile::remove(databaseCopy);
    return filled && QFile::copy(databasePath, databaseCopy);
}

// Whether the record pane shows the card of the given record: its name in the field grid
// and a preview drawn since the one given.
bool paneShows(AssembledProgram &program, int record, qint64 previewBefore)
{
    CVantaDBPaneDlg *pane = program.program().records().fieldPane();
    if (!pane || pane->fieldGrid().textMatrix(1, 0) != QStringLiteral("Card holder %1").arg(record))
        return false;
    const QImage shown = pane->shownPreview(0);
    return !shown.isNull() && shown.cacheKey() != previewBefore;
}

// Serves the events until done holds, looking each millisecond; false after 30 s.
bool waitClosely(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

// Rounds of the print start and the reference; prints the ratio and the longest block.
bool timePrintStarts(AssembledProgram &program, const QString &projectFile, const QString &databasePath,
                     const QString &table, const QString &photoColumn, const char *kind)
{
    std::vector<double> starts, references;
    double longestBlock = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (!program.start() || !Steps::openFile(program, projectFile)
            || !Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab) || !program.program().records().view()) {
            std::printf("the project could not be opened\n");
            return false;
        }
        SpreadList &grid = program.program().records().view()->page().grid();
        Hands::waitFor([&] { return !grid.textMatrix(2, 3).isEmpty(); });
        Steps::chooseRows(grid, 2, kCards + 1);
        if (grid.GetSelectedRows().size() != kCards) {
            std::printf("%d rows were chosen, not %d\n", int(grid.GetSelectedRows().size()), kCards);
            return false;
        }
        // The last row chosen is the current one: the pane shows the last card until the
        // print start shows the first.
        if (!Hands::waitFor([&] { return paneShows(program, kCards, 0); })) {
            std::printf("the pane did not show the last card chosen\n");
            return false;
        }
        const qint64 previewBefore = program.program().records().fieldPane()->shownPreview(0).cacheKey();
        GuiBlockMeter meter;
        meter.settle();
        double confirmed = 0;
        Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
            QComboBox *printers = dialog.printerList();
            printers->setCurrentIndex(printers->findText(kPrinter, Qt::MatchStartsWith));
            confirmed = GuiBlockMeter::now();
            QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        });
        // The start ends when the print window lists the cards and the pane shows the first,
        // as looked at each millisecond the window serves its events: the click's helper
        // waits a fixed while after the click, which is no part of the start.
        const auto listed = [&] {
            auto *window =
                dynamic_cast<CVantaPrintDlg *>(program.program().printManager().manager()->currentPrintWindow());
            return window && window->isVisible() && window->grid()->rows() == kCards + 1;
        };
        double end = 0;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (end == 0 && confirmed > 0 && listed() && paneShows(program, 1, previewBefore))
                end = GuiBlockMeter::now();
        });
        watch.start();
        const bool clicked = Hands::click(program.ribbon(), kPrintRecords);
        const bool wasListed = clicked && confirmed > 0 && listed();
        const bool shown = wasListed && waitClosely([&] { return end > 0; });
        watch.stop();
        // Work posted by the click runs after it returns: the window is watched a second longer.
        meter.settle(kWatchAfterMs);
        if (!wasListed || !shown) {
            std::printf(!wasListed ? "the print window did not list the %d cards\n"
                                   : "the pane did not show the first of the %d cards\n",
                        kCards);
            return false;
        }
        const double block = meter.longestBlockMs(confirmed, end + kWatchAfterMs / 1000.0);
        longestBlock = std::max(longestBlock, block);
        starts.push_back(end - confirmed);
        references.push_back(plainPictures(databasePath, table, photoColumn, program.documents.path()));
        std::printf("round %d: print start %.0f ms, reference %.0f ms, longest GUI-thread block %.0f ms\n", round + 1,
                    starts.back() * 1e3, references.back() * 1e3, block);
        std::fflush(stdout);
        program.prompt.setAnswer(PromptButton::Cancel);
        program.end();
    }
    GoalLine::report(GoalLine::format("print start of %d cards with %s photos of 12 megapixels (printer confirmed until "
                                      "the print window lists them and the pane shows the first) / the photos read, "
                                      "written and hashed (OpenSSL's SHA-256) and the first decoded at the pane's size "
                                      "on one thread",
                                      kCards, kind),
                     medianOf(starts) / medianOf(references), kRatioGoal, 2,
                     GoalLine::format("[%.0f ms against the reference's %.0f ms]", medianOf(starts) * 1e3,
                                      medianOf(references) * 1e3));
    GoalLine::report(GoalLine::format("longest GUI-thread block of the print start with %s photos (ms)", kind),
                     longestBlock, kBlockGoalMs, 0);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;

    // The project: the staff card's NAME and PHOTO from a text import of one record, as
    // an operator's first import makes the columns and bindings; then its record copied.
    const QString design = program.documents.file(QStringLiteral("Photos.vdz"));
    const QString photoFile = program.documents.file(QStringLiteral("camera.jpg"));
    const QByteArray phonePhoto = photo(true);
    const QByteArray cameraPhoto = photo(false);
    {
        QFile file(photoFile);
        if (phonePhoto.isEmpty() || cameraPhoto.isEmpty() || !file.open(QIODevice::WriteOnly)
            || file.write(cameraPhoto) <= 0) {
            std::printf("the photos could not be made\n");
            return 1;
        }
    }
    const QString firstRecord = program.documents.write(
        QStringLiteral("first.csv"), (QStringLiteral("NAME,PHOTO\nCard holder 1,") + photoFile + u'\n').toUtf8());
    if (!TestCardDesign::write(design) || !program.start() || !Steps::newProject(program, QStringLiteral("Photos"), design)
        || !Steps::importText(program, firstRecord, {QStringLiteral("NAME"), QStringLiteral("PHOTO")})) {
        std::printf("the project could not be made\n");
        return 1;
    }
    const QString table = theVantaDB.m_tableName;
    const QString projectFile = theVantaDB.m_projectFilePath;
    const QString databasePath = theVantaDB.m_databasePath;
    const QString databaseCopy = theVantaDB.m_backupDatabasePath;
    QString photoColumn, nameColumn;
    for (const BindingEntry &binding : std::as_const(theVantaDB.m_bindings)) {
        if (binding.designField == u"PHOTO")
            photoColumn = binding.tableField;
        if (binding.designField == u"NAME")
            nameColumn = binding.tableField;
    }
    program.end();
    sqlite3 *raw = nullptr;
    bool filled = !photoColumn.isEmpty() && !nameColumn.isEmpty()
                  && sqlite3_open(QFile::encodeName(databasePath).constData(), &raw) == SQLITE_OK;
    if (filled) {
        // Every column of record 1 copied into records 2 to 100, each with a name of its own.
        QStringList columns, values;
        sqlite3_stmt *info = nullptr;
        const QByteArray pragma = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
        sqlite3_prepare_v2(raw, pragma.constData(), -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
            columns.append(u'"' + name + u'"');
            if (name == u"INDEX_")
                values.append(QStringLiteral("n.i"));
            else if (name == nameColumn)
                values.append(QStringLiteral("'Card holder ' || n.i"));
            else
                values.append(QStringLiteral("t.\"%1\"").arg(name));
        }
        sqlite3_finalize(info);
        filled = ProgramBench::runSql(
            raw, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO \"%2\" (%3) SELECT %4 FROM n, \"%2\" AS t WHERE t.INDEX_ = 1")
                     .arg(kCards)
                     .arg(table, columns.join(u", "), values.join(u", ")));
    }
    sqlite3_close(raw);
    if (!filled) {
        std::printf("the project's records could not be made\n");
        return 1;
    }
    for (const bool phone : {true, false}) {
        if (!givePhotos(databasePath, databaseCopy, table, photoColumn, phone ? phonePhoto : cameraPhoto)) {
            std::printf("the records' photos could not be written\n");
            return 1;
        }
        std::printf("card table: %d records, each with photo bytes of its own of 3000 x 4000, %.2f MB as a %s's; "
                    "%.0f MB\n",
                    kCards, double((phone ? phonePhoto : cameraPhoto).size()) / 1e6, phone ? "phone" : "camera",
                    double(QFileInfo(databasePath).size()) / 1e6);
        if (!timePrintStarts(program, projectFile, databasePath, table, photoColumn, phone ? "phone" : "camera"))
            return 1;
    }
    return GoalLine::exitCode();
}

