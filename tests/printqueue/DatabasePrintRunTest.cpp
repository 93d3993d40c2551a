// A database print from the card database: the run collected from the records of the
// chosen grid rows (bound design fields, pictures as temporary files in ImageTmp, image
// settings), sent to the printer's window and printed on the simulated printer, every
// record marked and its panels showing its own values.

#include "CardTable.h"
#include "DialogFactory.h"
#include "WorkerFixture.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/DatabasePrintRun.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "printqueue/VantaPrintJob.h"

#include "database/CVantaDB.h"
#include "database/FieldGridView.h"
#include "database/RecordView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "document/DesignState.h"

#include "foundation/OffGuiThread.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/BusyState.h"
#include "printer/SdkTables.h"

#include "FakeProjectPaths.h"
#include "PictureBytes.h"
#include "PluginManagerFakes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kVanta31 = QStringLiteral("Corvel VANTA-31 Card Printer");

// The record grid's selection as the run leaves it.
class SelectionView : public RecordView
{
public:
    explicit SelectionView(QList<int> rows) : selected(std::move(rows)) {}
    void setRowCount(int) override {}
    void setHeaders(const QList<BindingEntry> &, const QStringList &) override {}
    int columnCount() const override { return 3; }
    void showWindow(const RecordWindowData &, const QList<std::optional<std::uint32_t>> &) override {}
    void setTopRow(int) override {}
    void saveSelection() override {}
    void restoreSelection() override {}
    void initFilterCombos() override {}
    void SelectRow(int row) override { selected = {row}; }
    void clearSelection() override { selected.clear(); }
    QList<int> selected;
};

// Four records: INDEX_ 7 "Ada" with a red photo, 8 "Bob" with a blue one, 9 "Cy"
// with an empty picture, 10 "Di" with none; the design's NAME is bound to the column
// "FULL NAME", PHOTO to "Photo". Grid rows are 2.. in INDEX_ order.
struct DatabaseRunFixture
{
    explicit DatabaseRunFixture(const QByteArray &deviceKeys = {})
        : folder("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n" + deviceKeys),
          scope(&prompt),
          paths(project.path()), factory(folder.path(), clock)
    {
        db.setProject(project.path(), QStringLiteral("Card"));
        db.SetProjectPaths();
        db.m_vdz_path = folder.file(QStringLiteral("card.vdz"));
        EXPECT_TRUE(TestCardDesign::write(db.m_vdz_path));
        EXPECT_TRUE(db.OpenDatabase());
        SQLiteWrapper &cards = db.cardDatabase();
        EXPECT_TRUE(cards.PrepareQuery(QStringLiteral("CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, "
                                                      "\"FULL NAME\" TEXT, Photo BLOB, Photo_CONFIG TEXT)")));
        EXPECT_TRUE(cards.PrepareQuery(QStringLiteral("INSERT INTO Card_tbl VALUES (7, '', 'Ada', NULL, ''), "
                                                      "(8, '', 'Bob', NULL, ''), (9, '', 'Cy', x'', ''), "
                                                      "(10, '', 'Di', NULL, '')")));
        EXPECT_TRUE(db.CheckDBFieldInfo());
        storePicture(7, Qt::red);
        storePicture(8, Qt::blue);
        db.m_bindings = {{QStringLiteral("NAME"), QStringLiteral("FULL NAME"), 80, 10, 10},
                         {QStringLiteral("PHOTO"), QStringLiteral("Photo"), 80, 11, 11}};
        EXPECT_TRUE(db.refreshIndexSnapshot());
        manager = std::make_unique<CPrintManager>(db.cardDatabase());
        manager->setWindowFactory(&factory);
        run = std::make_unique<DatabasePrintRun>(*manager, db);
    }
    ~DatabaseRunFixture()
    {
        run.reset();
        manager.reset();
        db.reset();
        PrintProcess::resetForTests();
        BusyState::instance().resetForTests();
    }
    void storePicture(int index, QColor colour)
    {
        const QString picture = folder.file(QStringLiteral("p%1.png").arg(index));
        ASSERT_TRUE(TestCardDesign::writePicture(picture, colour));
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(QStringLiteral("UPDATE Card_tbl SET Photo = ? WHERE INDEX_ = ?"),
                                                   {file.readAll(), index}));
    }
    // Print pressed in the run's print window; true once its worker ended and the
    // results were handled.
    bool printInWindow()
    {
        auto *window = dynamic_cast<CVantaPrintDlg *>(manager->currentPrintWindow());
        if (!window)
            return false;
        QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
        QTest::mouseClick(window->printButton(), Qt::LeftButton);
        if (!ended.wait(20000))
            return false;
        QCoreApplication::sendPostedEvents(manager.get());
        manager->recorder().waitUntilWritten();
        return true;
    }
    QStringList imageTmp() const
    {
        return QDir(project.file(QStringLiteral("ImageTmp"))).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    SimProgramFolder folder;
    RecordingPrompt prompt;
    Prompts::ScopedService scope;
    TempFolder project;
    FakeProjectPaths paths;
    ThreadStepClock clock;
    DialogFactory factory;
    CVantaDB db;
    std::unique_ptr<CPrintManager> manager;
    std::unique_ptr<DatabasePrintRun> run;
};

TEST(DatabasePrintRun, CollectsTheBoundFieldsOfEachRowsRecord)
{
    DatabaseRunFixture f;
    // The open design's options go with the run.
    DesignState::current().FlipOption = 1;
    DesignState::current().DrawTextOption = 0;
    // Rows 3 and 2 in the order chosen; row 9 has no record any more.
    const CPrintManager::RunData data = f.run->collect(f.db.m_vdz_path, {3, 2, 9, 4}, false, false, false);
    DesignState::current().FlipOption = 0;
    EXPECT_TRUE(data.flip);
    EXPECT_FALSE(data.drawText);
    QStringList names;
    for (const ProtocolRecords::RunField &field : data.fields)
        names.append(field.name);
    EXPECT_EQ(names, QStringList({QStringLiteral("NAME"), QStringLiteral("PHOTO"), QStringLiteral("PHOTO_CONFIG")}))
        << "the design's names, not the columns'; the key and the mark are not sent";
    ASSERT_EQ(data.rows.size(), 3) << "the row without a record is left out, the others still go";
    EXPECT_EQ(data.rows[0].row, 3);
    EXPECT_EQ(data.rows[0].recordIndex, 8);
    EXPECT_EQ(data.rows[0].values.value(0), QStringLiteral("Bob"));
    EXPECT_EQ(data.rows[1].recordIndex, 7);
    EXPECT_EQ(data.rows[2].recordIndex, 9);
    EXPECT_EQ(data.rows[2].values.value(1), QString()) << "an empty picture is sent as none";
    for (int i = 0; i < 2; ++i) {
        const QString picture = data.rows[i].values.value(1);
        EXPECT_TRUE(picture.startsWith(f.project.file(QStringLiteral("ImageTmp/")))) << qPrintable(picture);
        EXPECT_FALSE(QImage(picture).isNull()) << qPrintable(picture);
    }
    EXPECT_FALSE(data.contact || data.contactless || data.magnetic);
}

// Keys a card database from elsewhere may hold: 2^32 + 7 beside 7 (the same low 32
// bits), 0 and -1. Every chosen row is sent with its own record's key, name and photo
// (a key cut to 32 bits sent Ada's photo on Bob's card; keys below 1 were left out
// without a word while Select Printer had counted them).
TEST(DatabasePrintRun, EveryKeyIsSentWithItsOwnRecord)
{
    DatabaseRunFixture f;
    constexpr qint64 kBob = (qint64(1) << 32) + 7;
    SQLiteWrapper &cards = f.db.cardDatabase();
    for (const auto &[from, to] : {std::pair<qint64, qint64>{8, kBob}, {9, 0}, {10, -1}})
        ASSERT_TRUE(cards.PrepareQuery(QStringLiteral("UPDATE Card_tbl SET INDEX_ = ? WHERE INDEX_ = ?"), {to, from}));
    f.db.recordsChanged();
    ASSERT_TRUE(f.db.refreshIndexSnapshot());

    const CPrintManager::RunData data = f.run->collect(f.db.m_vdz_path, {2, 3, 4, 5}, false, false, false);
    QMap<qint64, QString> names;
    QMap<qint64, QRgb> photos;
    for (const CPrintManager::RunData::Row &row : data.rows) {
        EXPECT_EQ(f.db.GetRecordIndex(row.row), row.recordIndex) << "row " << row.row;
        names.insert(row.recordIndex, row.values.value(0));
        const QImage photo(row.values.value(1));
        photos.insert(row.recordIndex, photo.isNull() ? 0 : photo.pixel(photo.rect().center()));
    }
    EXPECT_EQ(names, (QMap<qint64, QString>{{-1, QStringLiteral("Di")}, {0, QStringLiteral("Cy")},
                                             {7, QStringLiteral("Ada")}, {kBob, QStringLiteral("Bob")}}));
    EXPECT_EQ(photos.value(7), QColor(Qt::red).rgb());
    EXPECT_EQ(photos.value(kBob), QColor(Qt::blue).rgb()) << "Bob's card carries his own photo";
    EXPECT_EQ(f.prompt.keys(), QStringList());
}

// A staff design: the photo bound first, then name, department and staff number. Every
// reader of the run's fields finds each value under its own field: the print queue's
// columns, the print window's columns and the workers' job items. The photo's settings
// once went right behind the photo, so the queue showed each value one column to the
// right and the staff number nowhere.
TEST(DatabasePrintRun, EveryValueStandsUnderItsOwnFieldInTheQueueAndThePrintWindow)
{
    DatabaseRunFixture f;
    SQLiteWrapper &cards = f.db.cardDatabase();
    for (const char *column : {"Dept", "StaffNo"})
        ASSERT_TRUE(cards.PrepareQuery(QStringLiteral("ALTER TABLE Card_tbl ADD COLUMN %1 TEXT").arg(QLatin1String(column))));
    ASSERT_TRUE(cards.PrepareQuery(QStringLiteral("UPDATE Card_tbl SET Dept = 'Sales', StaffNo = 'S-007', "
                                                  "Photo_CONFIG = '1;2;0' WHERE INDEX_ = 7")));
    ASSERT_TRUE(cards.PrepareQuery(QStringLiteral("UPDATE Card_tbl SET Dept = 'Stores', StaffNo = 'S-008' WHERE INDEX_ = 8")));
    ASSERT_TRUE(f.db.CheckDBFieldInfo());
    f.db.m_bindings = {{QStringLiteral("PHOTO"), QStringLiteral("Photo"), 80, 11, 11},
                       {QStringLiteral("NAME"), QStringLiteral("FULL NAME"), 80, 10, 10},
                       {QStringLiteral("DEPT"), QStringLiteral("Dept"), 80, 10, 10},
                       {QStringLiteral("STAFFNO"), QStringLiteral("StaffNo"), 80, 10, 10}};
    const QStringList fields{QStringLiteral("PHOTO"), QStringLiteral("NAME"), QStringLiteral("DEPT"), QStringLiteral("STAFFNO")};
    EXPECT_EQ(f.run->cardFieldNames(), fields);

    const CPrintManager::RunData data = f.run->collect(f.db.m_vdz_path, {2, 3}, false, false, false);
    QStringList sent;
    for (const ProtocolRecords::RunField &field : data.fields)
        sent << field.name;
    EXPECT_EQ(sent, fields + QStringList{QStringLiteral("PHOTO_CONFIG")}) << "the settings after every card-table field";
    int slot = -1;
    ASSERT_EQ(f.manager->RunPrintApp(kVanta31, slot), 0);
    ASSERT_TRUE(f.manager->sendRun(slot, data));
    auto *window = dynamic_cast<CVantaPrintDlg *>(f.manager->printWindow(0));
    ASSERT_NE(window, nullptr);
    window->PushPrintData(1);
    QCoreApplication::processEvents();

    struct Card
    {
        const char *name, *dept, *staffNo, *settings;
    };
    const Card expected[] = {{"Ada", "Sales", "S-007", "1;2;0"}, {"Bob", "Stores", "S-008", ""}};
    CVantaPrintQueueDlg queue(*f.manager);
    queue.setFieldNames(f.run->cardFieldNames());
    queue.InitControls();
    const SpreadList &queued = *queue.grid();
    ASSERT_EQ(queued.cols(), 4 + int(fields.size()));
    ASSERT_EQ(queued.rows(), 3);
    const SpreadList &printing = *window->grid();
    // The print window's column of a field, found by its header.
    auto printColumn = [&](const QString &name) {
        for (int col = 3; col < printing.cols(); ++col)
            if (printing.textMatrix(0, col) == name)
                return col;
        return -1;
    };
    const std::vector<VantaPrintJob *> jobs = window->engine()->jobs();
    ASSERT_EQ(jobs.size(), 2u);
    for (int card = 0; card < 2; ++card) {
        const Card &c = expected[card];
        SCOPED_TRACE(c.name);
        const QStringList values{QString(), QString::fromLatin1(c.name), QString::fromLatin1(c.dept),
                                 QString::fromLatin1(c.staffNo)};
        QMap<QString, QString> items;
        for (const JobFieldItem *item : jobs[size_t(card)]->GetFieldItems())
            items.insert(item->name(), item->value());
        const QString picture = items.value(QStringLiteral("PHOTO"));
        EXPECT_FALSE(QImage(picture).isNull()) << "the worker's picture: " << picture.toStdString();
        EXPECT_EQ(items.value(QStringLiteral("PHOTO_CONFIG")), QString::fromLatin1(c.settings));
        for (int i = 0; i < fields.size(); ++i) {
            SCOPED_TRACE(fields[i].toStdString());
            const QString value = i == 0 ? picture : values[i];
            EXPECT_EQ(queued.textMatrix(0, 4 + i), fields[i]);
            EXPECT_EQ(queued.textMatrix(card + 1, 4 + i), value) << "the queue";
            EXPECT_EQ(items.value(fields[i]), value) << "the worker";
            const int col = printColumn(fields[i]);
            ASSERT_GE(col, 0) << "the print window has no column";
            EXPECT_EQ(printing.textMatrix(card + 1, col), value) << "the print window";
            EXPECT_FALSE(printing.colHidden(col));
        }
        const int settings = printColumn(QStringLiteral("PHOTO_CONFIG"));
        ASSERT_GE(settings, 0);
        EXPECT_TRUE(printing.colHidden(settings));
        EXPECT_EQ(printing.textMatrix(card + 1, settings), QString::fromLatin1(c.settings));
    }
}

TEST(DatabasePrintRun, TemporaryPictureNamesStayOneFileName)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    struct Case
    {
        const char *field;
        const char *expected;
    };
    const Case cases[] = {
        {"Photo", "PRT_img_temp_Photo_04 05_06_07_089_2.png"},
        {"../../etc/x", "PRT_img_temp_______etc_x_04 05_06_07_089_2.png"},
        {"a\\b:c", "PRT_img_temp_a_b_c_04 05_06_07_089_2.png"},
        {"", "PRT_img_temp___04 05_06_07_089_2.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(DatabasePrintRun::temporaryPictureName(QString::fromUtf8(c.field), when, 2), QString::fromUtf8(c.expected));
    }
}

TEST(DatabasePrintRun, ARequestPrintsEveryChosenRecordOnItsOwnCard)
{
    DatabaseRunFixture f;
    PrintRequest request;
    request.setPrinterName(kVanta31);
    request.rows = {3, 2, 4};
    f.run->setPrintRequest(request);
    EXPECT_EQ(f.run->request().rows, request.rows);
    SelectionView grid(request.rows);
    f.db.setRecordView(&grid);
    f.db.m_selectedRows = request.rows;
    ASSERT_TRUE(f.run->runRequest());
    f.db.setRecordView(nullptr);
    // The sent rows are no longer chosen: the next print starts from a new choice.
    EXPECT_TRUE(grid.selected.isEmpty());
    EXPECT_TRUE(f.db.m_selectedRows.isEmpty());
    EXPECT_EQ(f.run->printWindowPrinters(), QStringList{kVanta31});
    ASSERT_TRUE(f.printInWindow());

    QStringList marks;
    f.db.cardDatabase().ExcuseQuery(QStringLiteral("SELECT PRTMARK FROM Card_tbl ORDER BY INDEX_"),
                                    [&](const QStringList &, const QStringList &row) { marks.append(row.value(0)); });
    EXPECT_EQ(marks, QStringList({QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QString()}));
    EXPECT_EQ(f.manager->FindPrintJobStatus(8), int32_t(PrintJobStatus::SUCCESS)) << "Bob's record";
    EXPECT_EQ(f.manager->FindPrintJobStatus(10), -1) << "the record not chosen";

    // Cards in the order chosen: Bob (blue), Ada (red), Cy (no picture).
    const QString printed = f.folder.file(QStringLiteral("printed/"));
    const QRgb expected[] = {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(255, 255, 255)};
    for (int card = 0; card < 3; ++card) {
        SCOPED_TRACE(card);
        const QImage side(printed + QStringLiteral("card%1_side0_colour.png").arg(card + 1, 4, 10, QChar(u'0')));
        ASSERT_FALSE(side.isNull());
        EXPECT_EQ(side.pixel(750, 300), expected[card]) << "the photo's probe pixel";
        int dark = 0;
        for (int y = TestCardDesign::NameFrame.top; y < TestCardDesign::NameFrame.bottom; ++y) {
            for (int x = TestCardDesign::NameFrame.left; x < TestCardDesign::NameFrame.right; ++x)
                dark += qGray(side.pixel(x, y)) < 128 ? 1 : 0;
        }
        EXPECT_GT(dark, 0) << "the record's name is printed";
    }
}

// What each card was printed with, read back from its job when its result comes: the
// record's texts by column and its photo's digest, to tell after a discard whether the
// record still holds what was printed. A job whose fields are not the run's tells
// nothing.
TEST(DatabasePrintRun, APrintedCardsValuesAreReadBackFromItsJob)
{
    DatabaseRunFixture f;
    QMap<qint64, std::optional<PrintedSinceBackup::Values>> printed;
    f.manager->recorder().setMarkHook([&](int64_t index, bool marked, const VantaPrintJob &job) {
        if (marked)
            printed[index] = f.run->printedValues(job);
    });
    PrintRequest request;
    request.setPrinterName(kVanta31);
    request.rows = {2, 4};
    f.run->setPrintRequest(request);
    ASSERT_TRUE(f.run->runRequest());
    ASSERT_TRUE(f.printInWindow());

    QByteArray redPhoto;
    f.db.cardDatabase().SelectRows(QStringLiteral("SELECT Photo FROM Card_tbl WHERE INDEX_ = 7"), {},
                                   [&](const QVariantList &row) { redPhoto = row.value(0).toByteArray(); });
    ASSERT_FALSE(redPhoto.isEmpty());
    const auto expected = [](const QString &name, const QByteArray &photo) {
        return PrintedSinceBackup::Values{{QStringLiteral("FULL NAME"), false, name, {}},
                                          {QStringLiteral("Photo"), true, {}, PrintedSinceBackup::pictureDigest(photo)},
                                          {QStringLiteral("Photo_CONFIG"), false, QString(), {}}};
    };
    const auto same = [](const PrintedSinceBackup::Values &a, const PrintedSinceBackup::Values &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].column != b[i].column || a[i].picture != b[i].picture || a[i].text != b[i].text
                || a[i].digest != b[i].digest)
                return false;
        return true;
    };
    ASSERT_EQ(printed.keys(), (QList<qint64>{7, 9}));
    ASSERT_TRUE(printed.value(7).has_value());
    EXPECT_TRUE(same(*printed.value(7), expected(QStringLiteral("Ada"), redPhoto)));
    ASSERT_TRUE(printed.value(9).has_value());
    EXPECT_TRUE(same(*printed.value(9), expected(QStringLiteral("Cy"), {}))) << "printed without a picture";

    const struct
    {
        const char *what;
        QList<std::pair<QString, QString>> fields;
    } unknown[] = {
        {"another field", {{QStringLiteral("TITLE"), QStringLiteral("x")}}},
        {"the picture gone", {{QStringLiteral("NAME"), QStringLiteral("Ada")},
                              {QStringLiteral("PHOTO"), f.project.file(QStringLiteral("ImageTmp/gone.png"))},
                              {QStringLiteral("PHOTO_CONFIG"), QString()}}},
        {"a field short", {{QStringLiteral("NAME"), QStringLiteral("Ada")}}},
    };
    for (const auto &c : unknown) {
        SCOPED_TRACE(c.what);
        VantaPrintJob job(kVanta31, 7, 1);
        for (const auto &[name, value] : c.fields)
            job.addFieldItem(std::make_unique<JobFieldItem>(name, value, 1));
        EXPECT_FALSE(f.run->printedValues(job).has_value());
    }
}

// The record pane's field grid: what each row shows.
class RecordedFieldGrid : public FieldGridView
{
public:
    int nameTab() const override { return 0; }
    int rowCount() const override { return FieldGridView::kRows; }
    void setRowColour(int, std::uint32_t) override {}
    void setRowHeight(int, int) override {}
    void setRowText(int row, const QString &text) override
    {
        texts[row] = text;
        if (row == 0 && onFirstText)
            onFirstText();
    }
    void setRowPicture(int row, const QImage &picture) override { pictures[row] = picture; }
    std::function<void()> onFirstText;
    QMap<int, QString> texts;
    QMap<int, QImage> pictures;
};

// Events posted to the GUI thread before an operation, and whether each was served
// while the GUI thread waited on a worker (its loop turning), not after the operation.
// Whether the window was free while the photo was made: it served the event while it
// waited for the photo, or before the photo, made on a worker of the pane's, came.
struct ServedWhileWaiting
{
    void post()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { served.append(OffGuiThread::waiting() || !photoShown()); },
            Qt::QueuedConnection);
    }
    std::function<bool()> photoShown;
    QList<bool> served;
};

// A photo as a camera makes it, grain and all: 1200 x 1600, larger than the pane reads at
// once.
QByteArray grainyCameraPhoto()
{
    QImage photo(1200, 1600, QImage::Format_RGB32);
    QRandomGenerator grain(3);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = int(grain.bounded(40u)) - 20;
            photo.setPixel(x, y, qRgb(40 + noise, 128 + noise, 40 + noise));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 100);
    return bytes;
}

// At the print start the chosen cards' pictures are written with their digests, and the
// first card's record is shown in the pane with its photo: a photo of many pixels takes
// tens of milliseconds to decode even at the size shown, however few bytes it takes, so
// both run on a worker while the window keeps serving its events, and what they make
// (digests, thumbnail) is still there after. The event is posted as the pane starts to
// fill, so only the pane's own wait can serve it.
TEST(DatabasePrintRun, ThePrintStartsPicturesAndThePanesPhotoAreMadeOffTheWindowThread)
{
    const struct
    {
        const char *what;
        QByteArray photo;
        QSize thumbnail;
    } photos[] = {
        {"a camera's photo of over 1 MiB", grainyCameraPhoto(), QSize(60, 80)},
        {"a phone's 12-megapixel photo of under 1 MiB", phonePhotoBytes(QColor(40, 128, 40)), QSize(60, 80)},
    };
    for (const auto &p : photos) {
        SCOPED_TRACE(p.what);
        DatabaseRunFixture f;
        ASSERT_FALSE(p.photo.isEmpty());
        ASSERT_TRUE(f.db.cardDatabase().PrepareQuery(QStringLiteral("UPDATE Card_tbl SET Photo = ? WHERE INDEX_ = ?"),
                                                     {p.photo, 8}));
        RecordedFieldGrid pane;
        ServedWhileWaiting events;
        events.photoShown = [&pane] { return !pane.pictures.value(4).isNull(); };
        // The first row's text is the first thing the pane shows of a record.
        pane.onFirstText = [&events] { events.post(); };
        f.db.setFieldGrid(&pane);
        struct Step
        {
            const char *what;
            std::function<bool()> run;
        };
        PrintRequest request;
        request.setPrinterName(kVanta31);
        request.rows = {3, 2};
        f.run->setPrintRequest(request);
        const Step steps[] = {
            {"the print start", [&] { return f.run->runRequest(); }},
            {"Bob's record shown again", [&] { return f.db.ShowRecordInPane(3, false) == 1; }},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            pane.pictures.clear();
            events.served.clear();
            ASSERT_TRUE(step.run());
            QCoreApplication::sendPostedEvents();
            // A large photo comes from the pane's worker once made (the hang guard aside).
            ASSERT_TRUE(QTest::qWaitFor([&] { return events.photoShown(); }, 20000)) << "the photo never came";
            ASSERT_EQ(events.served.size(), 1) << "the pane was not filled once";
            EXPECT_TRUE(events.served.first()) << "served only once the pane's photo was made";
            // The pane: Bob's name, then his photo at the height shown.
            EXPECT_EQ(pane.texts.value(0), QStringLiteral("NAME"));
            EXPECT_EQ(pane.texts.value(1), QStringLiteral("Bob"));
            const QImage photo = pane.pictures.value(4);
            ASSERT_FALSE(photo.isNull());
            EXPECT_EQ(photo.size(), p.thumbnail);
            EXPECT_LT(qAbs(qGreen(photo.pixel(30, 40)) - 140), 20) << "the photo's own colour";
        }
        f.db.setFieldGrid(nullptr);

        // The digests taken as the pictures were written tell what each card is printed with.
        QMap<qint64, std::optional<PrintedSinceBackup::Values>> printed;
        f.manager->recorder().setMarkHook([&](int64_t index, bool marked, const VantaPrintJob &job) {
            if (marked)
                printed[index] = f.run->printedValues(job);
        });
        ASSERT_TRUE(f.printInWindow());
        for (const qint64 index : {7, 8}) {
            SCOPED_TRACE(index);
            QByteArray photo;
            f.db.cardDatabase().SelectRows(QStringLiteral("SELECT Photo FROM Card_tbl WHERE INDEX_ = ?"), {index},
                                           [&](const QVariantList &row) { photo = row.value(0).toByteArray(); });
            ASSERT_TRUE(printed.value(index).has_value());
            const PrintedSinceBackup::Values values = *printed.value(index);
            ASSERT_EQ(values.size(), 3);
            EXPECT_TRUE(values[1].picture);
            EXPECT_EQ(values[1].digest, QCryptographicHash::hash(photo, QCryptographicHash::Sha256))
                << "the digest a stored mark was taken with";
        }
    }
}

TEST(DatabasePrintRun, FindLaserPrinterTakesTheFirstLaserDevice)
{
    struct Case
    {
        const char *name;
        QByteArray devices;
        bool unloadComm60;
        const char *printer; // the request's printer afterwards
        QStringList prompts;
    };
    const Case cases[] = {
        {"a laser device among others",
         "[B]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\nModules=0x40,0x62\n", false,
         "Corvel VANTA-60 Laser 95", {}},
        {"no laser device: the printer stays", {}, false, "Earlier Printer", {}},
        {"the VantaComm60 list cannot be read", {}, true, "Earlier Printer", {QStringLiteral("M0036")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseRunFixture f(c.devices);
        PrintRequest request;
        request.setPrinterName(QStringLiteral("Earlier Printer"));
        f.run->setPrintRequest(request);
        if (c.unloadComm60)
            g_vantaComm60.Unload();
        EXPECT_EQ(f.run->FindLaserPrinter(), QString::fromUtf8(c.printer) != u"Earlier Printer");
        EXPECT_TRUE(f.run->request().printerNameText().startsWith(QString::fromUtf8(c.printer)))
            << qPrintable(f.run->request().printerNameText());
        EXPECT_EQ(f.prompt.keys(), c.prompts);
        EXPECT_FALSE(BusyState::instance().isBusy());
    }
}

TEST(DatabasePrintRun, AnOfflinePrinterIsToldAndGetsNoRun)
{
    DatabaseRunFixture f("StatusText=OFFLINE\n");
    PrintRequest request;
    request.setPrinterName(kVanta31);
    request.rows = {2, 3};
    f.run->setPrintRequest(request);
    SelectionView grid(request.rows);
    f.db.setRecordView(&grid);
    EXPECT_FALSE(f.run->runRequest());
    f.db.setRecordView(nullptr);
    EXPECT_EQ(grid.selected, request.rows) << "a run not sent keeps the operator's choice";
    EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("M0024")});
    EXPECT_EQ(f.factory.made, 0) << "no print window for a printer that is offline";
    EXPECT_TRUE(f.manager->printStates().empty());
}

// A VANTA-60 run that encodes contactless chips tells the engine so (its flipper may then
// serve as the contactless station); a run without them, or another printer, does not.
TEST(DatabasePrintRun, AVanta60RunSetsTheContactlessModeOfItsEngine)
{
    const QString vanta60 = QStringLiteral("Corvel VANTA-60 Card Printer");
    DatabaseRunFixture f("[B]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\nModules=0x10,0x40,0x60\n");
    ScopedPluginManager plugins;
    FakeProject project({});
    plugins->setProject(&project);
    plugins->m_rfName = QStringLiteral("UHF Encoding Sample");
    const struct
    {
        const char *what;
        QString printer;
        int rfPlugin;
        int expected;
    } cases[] = {
        {"a VANTA-60 encoding contactless chips", vanta60, 1, 3},
        {"the same printer without them again", vanta60, 0, 0},
        {"another printer encoding them", kVanta31, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        project.m_switches.rfPlugin = c.rfPlugin;
        PrintRequest request;
        request.setPrinterName(c.printer);
        request.rows = {2};
        f.run->setPrintRequest(request);
        ASSERT_TRUE(f.run->runRequest()) << qPrintable(f.prompt.keys().join(u' '));
        PrintWindow *window = f.manager->printWindow(f.manager->FindPrintWindow(c.printer));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->engine()->device().rfEncoderKind.load(), c.expected);
    }
}

} // namespace
