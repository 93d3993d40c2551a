// A record's picture settings as they reach the printer library's design units, over a
// scripted library whose design has one image field with linked units.

#include "ProjectFixture.h"

#include "database/DesignFieldSdk.h"
#include "database/PrintJobRows.h"
#include "database/RecordPreviewHooks.h"
#include "foundation/FormatProgress.h"
#include "foundation/OffGuiThread.h"
#include "document/DesignState.h"
#include "foundation/texts/BusyState.h"

#include "PictureBytes.h"
#include "RecordingPrompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QDir>
#include <QImageReader>
#include <QThread>
#include <QPainter>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <semaphore>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDesignScale = 5000;
constexpr int kQuarterTurnScale = 3000; // the library's refit of a quarter-turned picture

class ScriptedPreviewSdk : public DesignFieldSdk
{
public:
    ScriptedPreviewSdk()
    {
        design.version = SdkUnitKind::RecordVersion;
        design.unitNumber = 1;
        design.kind = SdkUnitKind::Image;
        design.rotation = 0;
        design.scaleX = design.scaleY = kDesignScale;
        design.brightness = 10;
        design.contrast = 20;
        current = design;
    }
    bool isVanta60Driver(const QString &) override { return false; }
    int getFieldCount(Library, int &count) override
    {
        count = 0;
        return 0;
    }
    int getFieldName(Library, int, QString &) override { return -1; }
    int getFieldLinkedUnitInfo2(Library library, const QString &name, SdkImageUnit &unit) override
    {
        return getLinkedUnit(library, name, unit, false);
    }
    int closeDocument(Library) override
    {
        ++closed;
        return 0;
    }
    int setFieldValue(Library, const QString &name, const QString &value) override
    {
        if (!failure.empty())
            throw std::runtime_error(failure);
        values << name + u'=' + (value.isEmpty() ? u""_s : u"<picture>"_s);
        valueSetOnGuiThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        if (onValue)
            onValue();
        if (!value.isEmpty() && name == u"PHOTO"_s) {
            pictureSetOnGuiThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
            pictureSizes << QImageReader(value).size();
        }
        return 0;
    }
    int getLinkedUnit(Library, const QString &name, SdkImageUnit &unit, bool next) override
    {
        if (name != u"PHOTO"_s)
            return -1;
        if (!next) {
            nextLinked = 0;
            unit = current;
            return 0;
        }
        if (linkedNumbers.isEmpty() || ++reads > 1000)
            return -1;
        unit = design;
        unit.unitNumber = linkedNumbers[nextLinked++ % linkedNumbers.size()];
        return 0;
    }
    int setUnitInfo2(Library, SdkImageUnit &unit) override
    {
        written << unit;
        if (unit.unitNumber == design.unitNumber)
            current = unit;
        return 0;
    }
    int getUnitInfo2Direct(Library, SdkImageUnit &unit) override
    {
        if (unit.rotation % 180 == 90)
            unit.scaleX = unit.scaleY = kQuarterTurnScale;
        return 0;
    }
    int getPreviewBitmap(Library library, int side, QImage &page) override
    {
        const bool hasSide = library == Library::VantaComm60 ? side < 4 : side < 2;
        page = hasSide ? QImage(pageSize, QImage::Format_RGB32) : QImage();
        if (hasSide) {
            // A black 14-pixel border round a white card, as the larger card's pages come.
            page.fill(Qt::black);
            QPainter(&page).fillRect(page.rect().adjusted(14, 14, -14, -14), Qt::white);
        }
        return hasSide ? 0 : -1;
    }

    QSize pageSize{1000, 600};
    SdkImageUnit design{};
    SdkImageUnit current{};
    QList<int> linkedNumbers;
    int nextLinked = 0;
    int reads = 0;
    int closed = 0;
    QStringList values;
    QList<bool> pictureSetOnGuiThread; // a picture handed to the library, which decodes it
    QList<QSize> pictureSizes;
    QList<SdkImageUnit> written;
    std::string failure; // thrown by the next value set
    QList<bool> valueSetOnGuiThread;
    std::function<void()> onValue; // called as a value reaches the library
};

// The record preview's pages as the manager asks it to load them.
struct LoadedPages : RecordPreviewHooks
{
    QList<int> pages;
    bool refreshDesign() override { return true; }
    int savePreviewBitmaps(const QList<qint64> &, const QList<int> &) override { return 1; }
    void loadPreviewPage(int page) override { pages << page; }
    void drawPreviewPage(int) override {}
};

// The progress window's calls, as "open", the percentages and "close".
class RecordedProgress : public FormatProgress
{
public:
    void open() override { calls << u"open"_s; }
    void setPercent(int percent) override { calls << QString::number(percent); }
    void close() override { calls << u"close"_s; }
    QStringList calls;
};

class RecordPreviewTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        createSampleCardTable();
        db.setDesignFieldSdk(&sdk);
        DesignFieldEntry field;
        field.name = u"PHOTO"_s;
        field.kind = SdkUnitKind::Image;
        db.m_designFields = {field};
        db.m_designUnits = {sdk.design};
        BindingEntry photo;
        photo.designField = u"PHOTO"_s;
        photo.tableField = u"Photo"_s;
        photo.kind = photo.columnKind = 11;
        db.m_bindings = {photo};
    }
    void TearDown() override
    {
        db.setDesignFieldSdk(nullptr);
        ProjectFixture::TearDown();
    }
    void setSettings(const QString &text)
    {
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo_CONFIG = ? WHERE INDEX_ = 1"_s, {text}));
    }
    ScriptedPreviewSdk sdk;
};

} // namespace

TEST_F(RecordPreviewTest, ImageSettingsTextsSetTheUnitBlockFromTheDesignsUnit)
{
    struct Case
    {
        const char *what;
        QString settings;
        int scale;
        int rotation;
        int brightness;
        int contrast;
        int flag;
    };
    const QList<Case> cases{
        {"short text: the rest 0, zoom neutral", u"5;6"_s, kDesignScale, 0, 15, 26, 1},
        {"double zoom", u"0;0;0;20000"_s, 2 * kDesignScale, 0, 10, 20, 1},
        {"zoom 0 reads as neutral", u"0;0;0;0"_s, kDesignScale, 0, 10, 20, 1},
        {"quarter turn takes the rotated scale", u"0;0;90;10000"_s, kQuarterTurnScale, 90, 10, 20, 1},
        {"three quarters too", u"0;0;270;5000"_s, kQuarterTurnScale / 2, 270, 10, 20, 1},
        {"half turn keeps the design's scale", u"0;0;180;10000"_s, kDesignScale, 180, 10, 20, 1},
        {"no settings: the design's own unit", QString(), kDesignScale, 0, 10, 20, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sdk.written.clear();
        sdk.values.clear();
        sdk.current = sdk.design;
        setSettings(c.settings);
        ASSERT_EQ(db.ApplyRecordToDesign(2, 1), 1);
        EXPECT_EQ(db.m_imageSettingsFlag, c.flag);
        ASSERT_FALSE(sdk.written.isEmpty());
        const SdkImageUnit &last = sdk.written.last();
        EXPECT_EQ(last.scaleX, c.scale);
        EXPECT_EQ(last.scaleY, c.scale);
        EXPECT_EQ(last.rotation, c.rotation);
        EXPECT_EQ(last.brightness, c.brightness);
        EXPECT_EQ(last.contrast, c.contrast);
        EXPECT_EQ(sdk.values.last(), u"PHOTO=<picture>"_s) << "the record's picture is shown";
    }
    EXPECT_TRUE(QDir(db.m_projectFolder + u"ImageTmp"_s).isEmpty());
}

// A record at key 0 or -1 is a record like any other: its picture shows in the preview.
// The empty preview is no key at all, so it never shows such a record (0 once stood for
// "no record", and keys below 1 showed nothing).
TEST_F(RecordPreviewTest, RecordsAtKeysBelowOneShowAndTheEmptyPreviewShowsNone)
{
    ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET INDEX_ = 0, Photo_CONFIG = '' WHERE INDEX_ = 1"_s));
    ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET INDEX_ = -1, Photo_CONFIG = '' WHERE INDEX_ = 2"_s));
    for (const qint64 key : {qint64(0), qint64(-1)}) {
        SCOPED_TRACE(key);
        sdk.values.clear();
        ASSERT_EQ(db.ApplyRecordToDesign(2, key), 1);
        EXPECT_EQ(sdk.values.last(), u"PHOTO=<picture>"_s);
    }
    sdk.values.clear();
    db.ResetPreview();
    ASSERT_FALSE(sdk.values.isEmpty());
    EXPECT_EQ(sdk.values.last(), u"PHOTO="_s) << "the empty preview shows the record at key 0";
}

// The library decodes a record's photo whole to lay it out: a photo of many pixels is
// handed to it on a worker while the window serves its events, however few bytes it
// takes (a phone's 12 megapixels in under 1 MiB); a small picture at once.
TEST_F(RecordPreviewTest, APhotoOfManyPixelsGoesToTheLibraryOnAWorkerHoweverFewItsBytes)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool onWorker;
    } cases[] = {
        {"a 12-megapixel phone photo", phonePhotoBytes(), true},
        {"a picture of 640 x 480", pngBytes(640, 480), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        ASSERT_LT(c.bytes.size(), CVantaDB::kPaneWorkerPictureBytes);
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo = ?, Photo_CONFIG = '' WHERE INDEX_ = 1"_s,
                                                   {c.bytes}));
        sdk.pictureSetOnGuiThread.clear();
        QList<bool> served;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&served] { served.append(OffGuiThread::waiting()); }, Qt::QueuedConnection);
        ASSERT_EQ(db.ApplyRecordToDesign(2, 1), 1);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(sdk.pictureSetOnGuiThread.size(), 1);
        EXPECT_EQ(sdk.pictureSetOnGuiThread.first(), !c.onWorker);
        ASSERT_EQ(served.size(), 1);
        EXPECT_EQ(served.first(), c.onWorker) << "the window's event was served while the photo was applied";
    }
}

// A print worker holds the printer library for as long as the printer or a busy disk
// keeps it: a record clicked meanwhile, or a row that empties the card, is laid out off
// the window thread, and the window serves its events. A record clicked is laid out off
// it with no worker running too (its values are read there); a row that empties the card
// is laid out at once.
TEST_F(RecordPreviewTest, AClickWhileAPrinterWorksIsLaidOutOffTheWindowThread)
{
    struct Printing : PrintJobRows
    {
        bool settleJobOfRecord(qint64, int) override { return false; }
        bool printWorkerRunning() const override { return running; }
        bool running = false;
    } printing;
    LoadedPages previews;
    ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo = ?, Photo_CONFIG = ''"_s, {pngBytes(64, 48)}));
    ASSERT_TRUE(db.refreshIndexSnapshot());
    db.setPrintJobRows(&printing);
    db.setPreviewHooks(&previews);
    const auto cleanUp = qScopeGuard([&] {
        sdk.onValue = {};
        db.setPrintJobRows(nullptr);
        db.setPreviewHooks(nullptr);
    });
    const struct
    {
        const char *what;
        int row;
        QString value; // the last the library is given
    } clicks[] = {{"a record", 3, u"PHOTO=<picture>"_s}, {"the header row", 1, u"PHOTO="_s}};
    for (const auto &click : clicks) {
        for (const bool running : {false, true}) {
            SCOPED_TRACE(std::string(click.what) + (running ? ", a print worker running" : ", no print worker"));
            printing.running = running;
            sdk.values.clear();
            sdk.valueSetOnGuiThread.clear();
            previews.pages.clear();
            // The library is held at the first value until the window serves an event (or
            // the hang guard lets it go).
            std::binary_semaphore letGo{0};
            std::atomic<bool> held{false};
            std::atomic<bool> guardFired{false};
            sdk.onValue = [&] {
                if (running && !held.exchange(true))
                    guardFired = !letGo.try_acquire_for(std::chrono::seconds(20));
            };
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&letGo] { letGo.release(); }, Qt::QueuedConnection);
            db.ShowRecordInPane(click.row, false);
            QElapsedTimer waited;
            waited.start();
            while (previews.pages.isEmpty() && waited.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(guardFired) << "the window waited for the printer library";
            EXPECT_EQ(previews.pages, (QList<int>{1, 2})) << "the card shown once laid out";
            ASSERT_FALSE(sdk.values.isEmpty());
            EXPECT_EQ(sdk.values.last(), click.value);
            EXPECT_EQ(sdk.valueSetOnGuiThread, QList<bool>(sdk.values.size(), click.row == 1 && !running));
        }
    }
}

// A photo of many pixels in a frame it is fitted to reaches the library at the card's
// size; a picture at its own scale, whose pixels decide its size on the card, and a small
// one reach it as they are.
TEST_F(RecordPreviewTest, AFittedPhotoReachesTheLibraryAtTheCardsSize)
{
    constexpr quint8 kFitWidth = 0, kOwnScale = 3;
    const struct
    {
        const char *what;
        QByteArray bytes;
        quint8 zoom;
        QSize handed;
    } cases[] = {
        {"a 12-megapixel photo fitted to its frame", phonePhotoBytes(), kFitWidth, QSize(750, 1000)},
        {"the same photo at its own scale", phonePhotoBytes(), kOwnScale, QSize(3000, 4000)},
        {"a picture of 640 x 480 fitted to its frame", pngBytes(640, 480), kFitWidth, QSize(640, 480)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo = ?, Photo_CONFIG = '' WHERE INDEX_ = 1"_s,
                                                   {c.bytes}));
        sdk.design.zoomMethod = c.zoom;
        sdk.current = sdk.design;
        db.m_designUnits = {sdk.design};
        sdk.pictureSizes.clear();
        ASSERT_EQ(db.ApplyRecordToDesign(2, 1), 1);
        EXPECT_EQ(sdk.pictureSizes, QList<QSize>{c.handed});
    }
}

TEST_F(RecordPreviewTest, LinkedUnitsShareTheBlockAndACyclingLibraryEnds)
{
    setSettings(u"0;0;180;20000"_s);
    sdk.linkedNumbers = {2, -1};
    ASSERT_EQ(db.ApplyRecordToDesign(2, 1), 1);
    ASSERT_EQ(sdk.written.last().unitNumber, 2);
    EXPECT_EQ(sdk.written.last().scaleX, 2 * kDesignScale);
    EXPECT_EQ(sdk.written.last().rotation, 180);

    // A library that hands out 2, 3, 2, 3, ... would keep the preview busy forever.
    sdk.written.clear();
    sdk.reads = 0;
    sdk.current = sdk.design;
    sdk.linkedNumbers = {2, 3};
    ASSERT_EQ(db.ApplyRecordToDesign(2, 1), 1);
    EXPECT_LT(sdk.reads, 1000) << "the walk did not end";
    QList<int> linkedWrites;
    for (const SdkImageUnit &unit : std::as_const(sdk.written))
        if (unit.unitNumber != 1)
            linkedWrites << unit.unitNumber;
    EXPECT_EQ(linkedWrites, (QList<int>{2, 3}));
}

TEST_F(RecordPreviewTest, AnUnreadableImageFieldEndsThePreviewAndClosesTheDocument)
{
    db.m_bindings[0].designField = u"GONE"_s;
    EXPECT_EQ(db.ApplyRecordToDesign(2, 1), 0);
    EXPECT_EQ(sdk.closed, 1);
    EXPECT_FALSE(BusyState::instance().isBusy()) << "the wait cursor stays after a failure";
    EXPECT_TRUE(QDir(db.m_projectFolder + u"ImageTmp"_s).isEmpty());
}

TEST_F(RecordPreviewTest, TheImageFieldUnderTheMouseIsFoundOnTheShownSide)
{
    // Pane 500 x 300 wide at (100, 50) once its 4-pixel edges are off.
    const QRect pane(100, 50, 504, 304);
    DesignFieldEntry front;
    front.name = u"FRONT"_s;
    front.kind = SdkUnitKind::Image;
    front.x = 100; // page pixels: on screen (150, 100) to (250, 150) on a landscape page
    front.y = 100;
    front.width = 200;
    front.height = 100;
    front.side = 0;
    DesignFieldEntry text = front;
    text.name = u"TEXT"_s;
    text.kind = SdkUnitKind::Text;
    DesignFieldEntry back = front;
    back.name = u"BACK"_s;
    back.side = 1;
    DesignFieldEntry secondCard = front;
    secondCard.name = u"CARD2"_s;
    secondCard.side = 2;
    db.m_designFields = {text, front, back, secondCard};
    struct Case
    {
        const char *what;
        QSize page;
        int card;
        int pane;
        QPoint at;
        QString found;
        const char *printer = "Corvel VANTA-31 Card Printer";
    };
    const QList<Case> cases{
        {"landscape inside", {1000, 600}, 0, 0, {200, 120}, u"FRONT"_s},
        {"landscape top-left corner", {1000, 600}, 0, 0, {150, 100}, u"FRONT"_s},
        {"landscape just right", {1000, 600}, 0, 0, {250, 120}, QString()},
        {"back pane", {1000, 600}, 0, 1, {200, 120}, u"BACK"_s},
        // 600 x 1000 fitted to the height: 180 wide from x 260, top 51, 298 high.
        {"portrait inside", {600, 1000}, 0, 0, {300, 90}, u"FRONT"_s},
        {"portrait left of it", {600, 1000}, 0, 0, {270, 90}, QString()},
        {"card 2 with one card", {1000, 600}, 1, 0, {200, 120}, QString()},
        {"card 2 on the two-card printer", {1000, 600}, 1, 0, {200, 120}, u"CARD2"_s, "Corvel VANTA-60 Card Printer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db.m_documentPrinterName = QLatin1String(c.printer);
        sdk.pageSize = c.page;
        db.m_previewCard = c.card;
        EXPECT_EQ(db.FindImageFieldAt(c.pane, pane, c.at.x(), c.at.y()), c.found);
    }
    EXPECT_EQ(db.FindImageFieldAt(0, QRect(0, 0, 4, 4), 0, 0), QString()) << "an empty pane";
}

TEST_F(RecordPreviewTest, OnlyARecordRowIsShownOtherRowsClearThePreview)
{
    ASSERT_TRUE(db.refreshIndexSnapshot());
    setSettings(u"0;0;0;20000"_s);
    struct Case
    {
        const char *what;
        int row;
        int shown;
        QString photo; // the field's last value
    };
    const QList<Case> cases{
        {"header row", 1, 0, u"PHOTO="_s},
        {"first record", 2, 1, u"PHOTO=<picture>"_s},
        {"last record", 121, 1, u"PHOTO=<picture>"_s},
        {"past the last", 122, 0, u"PHOTO="_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sdk.values.clear();
        db.m_currentRow = 7;
        EXPECT_EQ(db.ShowRecordInPane(c.row, false), c.shown);
        EXPECT_EQ(db.m_currentRow, c.shown ? c.row : 7);
        ASSERT_TRUE(showEnded());
        ASSERT_FALSE(sdk.values.isEmpty());
        EXPECT_EQ(sdk.values.last(), c.photo);
    }
}

// Saving the previews of chosen records shows its progress window from the first
// record to the end; the larger card's pages lose their border in the saved pictures.
TEST_F(RecordPreviewTest, SavedPreviewsShowProgressAndLeaveTheLargerCardsBorderOut)
{
    RecordedProgress progress;
    db.setPreviewSaveProgress(&progress);
    sdk.pageSize = QSize(1040, 664);
    const QString front = db.m_projectFolder + u"Preview/index_1_p1front.bmp"_s;
    struct Case {
        const char *what;
        bool largeCardBorder;
        QRgb corner;
    };
    const Case cases[] = {{"larger card: the border is left out", true, qRgb(255, 255, 255)},
                          {"other cards keep the whole page", false, qRgb(0, 0, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        progress.calls.clear();
        ASSERT_EQ(db.SavePreviewBitmaps({1, 2}, {2, 3}, c.largeCardBorder), 1);
        EXPECT_EQ(progress.calls, (QStringList{u"open"_s, u"0"_s, u"50"_s, u"100"_s, u"close"_s}));
        const QImage saved(front);
        ASSERT_EQ(saved.size(), QSize(1012, 636));
        EXPECT_EQ(saved.pixel(2, 2), c.corner);
    }
    EXPECT_TRUE(QDir(db.m_projectFolder + u"ImageTmp"_s).isEmpty());
    db.setPreviewSaveProgress(nullptr);
}

// A picture that cannot be written (the Preview folder is a link planted in the project,
// never followed) is told; the link's target stays empty.
TEST_F(RecordPreviewTest, AFailedPictureWriteIsTold)
{
    RecordingPrompt prompts;
    const Prompts::ScopedService scoped(&prompts);
    TempFolder elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), db.m_projectFolder + u"Preview"_s));
    EXPECT_EQ(db.SavePreviewBitmaps({1}, {2}), 0);
    EXPECT_EQ(prompts.keys(), QStringList{u"CARD_PICTURES_NOT_SAVED"_s});
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_TRUE(QDir(db.m_projectFolder + u"ImageTmp"_s).isEmpty());
}

// A failure while saving tells the operator its text, closes the window and leaves no
// temporary picture behind.
TEST_F(RecordPreviewTest, AFailureWhileSavingPreviewsIsShownAndCleansUp)
{
    RecordingPrompt prompts;
    const Prompts::ScopedService scoped(&prompts);
    RecordedProgress progress;
    db.setPreviewSaveProgress(&progress);
    sdk.failure = "the library went away";
    EXPECT_EQ(db.SavePreviewBitmaps({1}, {2}), 0);
    EXPECT_EQ(progress.calls, (QStringList{u"open"_s, u"close"_s}));
    ASSERT_EQ(prompts.requests().size(), 1);
    EXPECT_EQ(prompts.requests().first().kind, PromptKind::Error);
    EXPECT_EQ(prompts.requests().first().arguments, QStringList{u"the library went away"_s});
    EXPECT_TRUE(QDir(db.m_projectFolder + u"ImageTmp"_s).isEmpty());
    db.setPreviewSaveProgress(nullptr);
}


// The pages loaded are the shown card's; a reset shows card 1's again, as a pane made
// anew starts on its first tab.
TEST_F(RecordPreviewTest, TheShownCardsPagesAreLoadedAndAResetShowsCardOne)
{
    LoadedPages previews;
    db.setPreviewHooks(&previews);
    db.m_previewCard = 1;
    db.LoadPreviewPages();
    EXPECT_EQ(previews.pages, (QList<int>{3, 4}));
    previews.pages.clear();
    db.reset();
    db.LoadPreviewPages();
    EXPECT_EQ(previews.pages, (QList<int>{1, 2})) << "card 2's pages after a reset";
    db.setPreviewHooks(nullptr);
}

namespace {

// The statements the card connection runs that count records.
class CountStatements
{
public:
    explicit CountStatements(sqlite3 *db) : m_db(db) { sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &CountStatements::seen, this); }
    ~CountStatements() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int count = 0;

private:
    static int seen(unsigned, void *self, void *, void *sql)
    {
        if (QByteArray(static_cast<const char *>(sql)).contains("COUNT(*)"))
            ++static_cast<CountStatements *>(self)->count;
        return 0;
    }
    sqlite3 *m_db;
};

} // namespace

// Counting the records is a scan of the table, on the GUI thread at every record shown:
// the pane never counts. While the snapshot just read is current, a row it maps to a
// record shows it; with a stale one (records written since, another filter) the row's
// record shows when the print filter still lets it through, looked up by its key on the
// pane's worker: the row is taken at once, and its card emptied when the lookup fails.
TEST_F(RecordPreviewTest, TheRecordsAreNeverCountedToShowOne)
{
    struct Case
    {
        const char *what;
        bool userFilter;
        std::function<void()> before; // after the snapshot was read
        QList<std::pair<int, int>> shownByRow;
    };
    const QList<Case> cases{
        {"current snapshot", false, [] {}, {{1, 0}, {2, 1}, {121, 1}, {122, 0}}},
        {"a user filter lets ten of the 120 through", true, [] {}, {{2, 1}, {11, 1}, {12, 0}, {121, 0}}},
        {"a record added since the snapshot was read", false,
         [this] {
             ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"INSERT INTO Card_tbl VALUES (121, NULL, '', 'N000', NULL, NULL)"_s));
             db.recordsChanged();
         },
         {{2, 1}, {121, 1}, {122, 0}}},
        // Rows map to keys 1 to 120 in order; every third record is printed.
        {"the print filter changed since", false, [this] { db.m_printFilter = 1; }, {{2, 0}, {4, 1}, {121, 1}, {122, 0}}},
        // Last: the other cases read the same 120 records.
        {"a record deleted since", false,
         [this] {
             ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"DELETE FROM Card_tbl WHERE INDEX_ = 5"_s));
             db.recordsChanged();
         },
         {{5, 1}, {6, 0}, {7, 1}}}
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"DELETE FROM Card_tbl WHERE INDEX_ > 120"_s));
        db.recordsChanged();
        db.m_printFilter = 0;
        db.m_userFilter.clear();
        if (c.userFilter)
            db.m_userFilter = {{UserFilterTerm::Join::And, u"FIRST NAME"_s, SqlOperator::LessOrEqual, u"N010"_s}};
        ASSERT_TRUE(db.refreshIndexSnapshot());
        c.before();
        for (const auto &[row, shown] : c.shownByRow) {
            SCOPED_TRACE(row);
            CountStatements counted(db.cardDatabase().handle());
            sdk.values.clear();
            const int taken = db.ShowRecordInPane(row, false);
            ASSERT_TRUE(showEnded());
            EXPECT_EQ(counted.count, 0);
            ASSERT_FALSE(sdk.values.isEmpty());
            EXPECT_EQ(sdk.values.last(), shown ? u"PHOTO=<picture>"_s : u"PHOTO="_s) << "the card shown";
            if (shown)
                EXPECT_EQ(taken, 1);
        }
    }
}
