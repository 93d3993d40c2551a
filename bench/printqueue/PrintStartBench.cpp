// The start of a print of 100 records with camera-size photos (3000 x 4000, 12
// megapixels) in the assembled program, as the operator starts it: the rows chosen in
// the record grid, Database → Print, the printer confirmed in the printer choice, until
// the print window lists the cards and the record pane shows the first card's record.
// Every record holds photo bytes of its own; every third photo (the first card's among
// them) is a phone's, 12 megapixels in under 1 MiB, the others a camera's of about
// 4.5 MB. Counted from the printer choice's confirm click: each card's picture written
// as a temporary file with its SHA-256, the run sent, the pane's photo shown.
//
// Against a reference of its own that does only the unavoidable part on one thread:
// each record's photo read on a connection of its own, written as a file and hashed
// with OpenSSL's SHA-256, and the first photo decoded at the pane's size. Each round
// starts the program and opens the project anew, so every print starts in a fresh print
// window. Also printed: the longest time the GUI thread's event loop went unserved from
// the confirm click until a second after the click returned.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_print_start

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/BestTime.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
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
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>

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

bool isPhone(int record)
{
    return record % 3 == 1;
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
        // Each record's photo of its own bytes, as the phone or camera wrote it (the
        // import stores a smaller copy).
        const QByteArray update = QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE INDEX_ = ?").arg(table, photoColumn).toUtf8();
        sqlite3_stmt *statement = nullptr;
        filled = filled && ProgramBench::runSql(raw, QStringLiteral("BEGIN"))
                 && sqlite3_prepare_v2(raw, update.constData(), -1, &statement, nullptr) == SQLITE_OK;
        for (int record = 1; filled && record <= kCards; ++record) {
            const QByteArray bytes = ownBytes(isPhone(record) ? phonePhoto : cameraPhoto, record);
            filled = sqlite3_bind_blob(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK
                     && sqlite3_bind_int(statement, 2, record) == SQLITE_OK && sqlite3_step(statement) == SQLITE_DONE
                     && sqlite3_reset(statement) == SQLITE_OK;
        }
        sqlite3_finalize(statement);
        filled = filled && ProgramBench::runSql(raw, QStringLiteral("COMMIT"));
    }
    sqlite3_close(raw);
    QFile::remove(databaseCopy);
    filled = filled && QFile::copy(databasePath, databaseCopy);
    if (!filled) {
        std::printf("the project's records could not be made\n");
        return 1;
    }
    std::printf("card table: %d records, each with photo bytes of its own of 3000 x 4000 (every third %.2f MB as a "
                "phone's, the others %.1f MB as a camera's); %.0f MB\n",
                kCards, double(phonePhoto.size()) / 1e6, double(cameraPhoto.size()) / 1e6,
                double(QFileInfo(databasePath).size()) / 1e6);

    std::vector<double> starts, references;
    double longestBlock = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (!program.start() || !Steps::openFile(program, projectFile)
            || !Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab) || !program.program().records().view()) {
            std::printf("the project could not be opened\n");
            return 1;
        }
        SpreadList &grid = program.program().records().view()->page().grid();
        Hands::waitFor([&] { return !grid.textMatrix(2, 3).isEmpty(); });
        Steps::chooseRows(grid, 2, kCards + 1);
        if (grid.GetSelectedRows().size() != kCards) {
            std::printf("%d rows were chosen, not %d\n", int(grid.GetSelectedRows().size()), kCards);
            return 1;
        }
        GuiBlockMeter meter;
        meter.settle();
        double confirmed = 0;
        Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
            QComboBox *printers = dialog.printerList();
            printers->setCurrentIndex(printers->findText(kPrinter, Qt::MatchStartsWith));
            confirmed = GuiBlockMeter::now();
            QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        });
        const bool clicked = Hands::click(program.ribbon(), kPrintRecords);
        const double end = GuiBlockMeter::now();
        auto *window = dynamic_cast<CVantaPrintDlg *>(program.program().printManager().manager()->currentPrintWindow());
        const bool listed = clicked && confirmed > 0 && window && window->isVisible()
                            && window->grid()->rows() == kCards + 1;
        // Work posted by the click runs after it returns: the window is watched a second longer.
        meter.settle(kWatchAfterMs);
        if (!listed) {
            std::printf("the print window did not list the %d cards\n", kCards);
            return 1;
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
    const double ratio = medianOf(starts) / medianOf(references);
    std::printf("print start of %d cards with 12-megapixel photos (printer confirmed until the print window lists them "
                "and the pane shows the first) / the photos read, written and hashed (OpenSSL's SHA-256) and the first "
                "decoded at the pane's size on one thread = %.2f (goal: at most %.1f)   [%.0f ms against the "
                "reference's %.0f ms]\n",
                kCards, ratio, kRatioGoal, medianOf(starts) * 1e3, medianOf(references) * 1e3);
    std::printf("longest GUI-thread block of the print start (ms) = %.0f (goal: at most %.0f)\n", longestBlock,
                kBlockGoalMs);
    return ratio <= kRatioGoal && longestBlock <= kBlockGoalMs ? 0 : 2;
}
