// The printed marks are committed on a connection of the mark writer's own: a commit
// that waits for a busy disk never holds up the record the operator clicks meanwhile,
// nor the window while Save or Close waits for the marks.
// Before its commit the record is read at once; a read that meets the commit itself
// waits on the pane's worker, the window free meanwhile, and the pane shows the record
// once read.
// Each case runs on the project as opened and again after its database was reopened.

#include "printqueue/PrintedMarkWriter.h"

#include "database/CVantaDB.h"
#include "database/FieldGridView.h"
#include "foundation/OffGuiThread.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/BusyState.h"

#include "FakeProjectPaths.h"
#include "RecordingPrompt.h"
#include "ServedWhileWaiting.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QMap>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <thread>

namespace {

constexpr auto kHangGuard = std::chrono::seconds(20);

// The record pane's field grid: the text each row shows.
class PaneTexts : public FieldGridView
{
public:
    int nameTab() const override { return 0; }
    int rowCount() const override { return FieldGridView::kRows; }
    void setRowColour(int, std::uint32_t) override {}
    void setRowHeight(int, int) override {}
    void setRowText(int row, const QString &text) override { texts[row] = text; }
    void setRowPicture(int, const QImage &) override {}
    QMap<int, QString> texts;
};

// Three records, INDEX_ 7 "Ada", 8 "Bob" (grid row 3), 9 "Cy"; NAME bound to "FULL NAME".
struct PaneFixture
{
    PaneFixture() : scope(&prompt), paths(project.path())
    {
        db.setProject(project.path(), QStringLiteral("Card"));
        db.SetProjectPaths();
        EXPECT_TRUE(db.OpenDatabase());
        SQLiteWrapper &cards = db.cardDatabase();
        EXPECT_TRUE(cards.PrepareQuery(
            QStringLiteral("CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, \"FULL NAME\" TEXT)")));
        EXPECT_TRUE(cards.PrepareQuery(
            QStringLiteral("INSERT INTO Card_tbl VALUES (7, '', 'Ada'), (8, '', 'Bob'), (9, '', 'Cy')")));
        EXPECT_TRUE(db.CheckDBFieldInfo());
        db.m_bindings = {{QStringLiteral("NAME"), QStringLiteral("FULL NAME"), 80, 10, 10}};
        db.setFieldGrid(&pane);
    }
    ~PaneFixture()
    {
        db.setFieldGrid(nullptr);
        db.reset();
        BusyState::instance().resetForTests();
    }
    // The database closed and opened again, as a save's backup copy leaves it.
    bool reopen()
    {
        return db.cardDatabase().Close() && db.OpenDatabase() && db.CheckDBFieldInfo();
    }
    // Serves the window until the record's show on its worker has ended and is shown.
    bool showEnded()
    {
        const auto until = std::chrono::steady_clock::now() + kHangGuard;
        while (!db.showsIdle() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return db.showsIdle();
    }
    QString markOf(qint64 index)
    {
        QString mark;
        db.cardDatabase().PrepareQueryGeString(QStringLiteral("SELECT PRTMARK FROM Card_tbl WHERE INDEX_ = ?"), mark,
                                               {index});
        return mark;
    }
    static PrintedMarkWriter::Entry mark(qint64 index)
    {
        return {index, QStringLiteral("*"), {}, nullptr, QStringLiteral("INDEX_ %1").arg(index)};
    }

    RecordingPrompt prompt;
    Prompts::ScopedService scope;
    TempFolder project;
    FakeProjectPaths paths;
    PaneTexts pane;
    CVantaDB db;
};

// Holds each quiet write after its changes, before its commit, until let go (the hang
// guard lets it go in the end).
struct HeldBeforeCommit
{
    HeldBeforeCommit()
    {
        SQLiteWrapper::setBeforeQuietCommitHook([this] {
            held.release();
            guardFired = !letGo.try_acquire_for(kHangGuard);
        });
    }
    ~HeldBeforeCommit() { SQLiteWrapper::setBeforeQuietCommitHook({}); }
    std::binary_semaphore held{0};
    std::binary_semaphore letGo{0};
    std::atomic<bool> guardFired{false};
};

TEST(MarkWriterConnection, TheClickedRecordIsShownWhileAMarkWaitsForItsCommit)
{
    PaneFixture f;
    for (const char *round : {"as opened", "reopened"}) {
        SCOPED_TRACE(round);
        if (QByteArray(round) == "reopened")
            ASSERT_TRUE(f.reopen());
        ASSERT_TRUE(f.db.refreshIndexSnapshot());
        ASSERT_TRUE(f.db.cardDatabase().PrepareQuery(QStringLiteral("UPDATE Card_tbl SET PRTMARK = ''")));
        f.pane.texts.clear();
        HeldBeforeCommit hold;
        PrintedMarkWriter writer(f.db.cardDatabase());
        writer.add(PaneFixture::mark(8));
        ASSERT_TRUE(hold.held.try_acquire_for(kHangGuard)) << "the mark was never written";

        f.db.ShowRecordInPane(3, false);
        EXPECT_TRUE(f.showEnded());
        EXPECT_FALSE(hold.guardFired) << "the pane waited for the mark's commit";
        EXPECT_EQ(f.pane.texts.value(0), QStringLiteral("NAME"));
        EXPECT_EQ(f.pane.texts.value(1), QStringLiteral("Bob"));
        EXPECT_EQ(f.markOf(8), QString()) << "read before the mark is committed";

        hold.letGo.release();
        writer.waitUntilWritten();
        EXPECT_EQ(f.markOf(8), QStringLiteral("*"));
    }
    EXPECT_TRUE(f.prompt.keys().isEmpty()) << qPrintable(f.prompt.keys().join(u' '));
}

// Save, Close and a project switch wait until every mark recorded is on disk: the window
// is served while a commit waits for a busy disk.
TEST(MarkWriterConnection, WaitingForTheMarksKeepsTheWindowServing)
{
    PaneFixture f;
    HeldBeforeCommit hold;
    PrintedMarkWriter writer(f.db.cardDatabase());
    writer.add(PaneFixture::mark(8));
    ASSERT_TRUE(hold.held.try_acquire_for(kHangGuard)) << "the mark was never written";

    // Served by the window only while it waits: the commit is let go then.
    QList<bool> served;
    letGoWhenTheWindowServes(hold.letGo, served);
    writer.waitUntilWritten();
    EXPECT_FALSE(hold.guardFired) << "the window served nothing while the mark was committed";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(served, QList<bool>{true});
    EXPECT_EQ(f.markOf(8), QStringLiteral("*"));
    EXPECT_TRUE(f.prompt.keys().isEmpty()) << qPrintable(f.prompt.keys().join(u' '));
}

// Another connection to the card database, as a reader of the file holds it: a commit
// that meets its read lock waits for it, and holds every new read off meanwhile.
class FileReader
{
public:
    explicit FileReader(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    }
    ~FileReader()
    {
        end();
        sqlite3_close(m_db);
    }
    bool begin()
    {
        return sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM Card_tbl;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Ends the read once, whichever thread asks first.
    void end()
    {
        std::call_once(m_ended, [this] { sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr); });
    }

private:
    sqlite3 *m_db = nullptr;
    std::once_flag m_ended;
};

// Whether a new read of the file is held off (a commit has begun to wait for the readers).
bool newReadsHeldOff(const QString &path)
{
    sqlite3 *probe = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &probe, SQLITE_OPEN_READONLY, nullptr);
    const int result = sqlite3_exec(probe, "SELECT count(*) FROM Card_tbl;", nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    return result == SQLITE_BUSY;
}

TEST(MarkWriterConnection, AReadThatMeetsAMarksCommitWaitsWithTheWindowServingEvents)
{
    PaneFixture f;
    const QString file = f.db.cardDatabase().handle() ? QString::fromUtf8(sqlite3_db_filename(f.db.cardDatabase().handle(), "main"))
                                                      : QString();
    for (const char *round : {"as opened", "reopened"}) {
        SCOPED_TRACE(round);
        if (QByteArray(round) == "reopened")
            ASSERT_TRUE(f.reopen());
        ASSERT_TRUE(f.db.refreshIndexSnapshot());
        f.pane.texts.clear();
        FileReader reader(file);
        HeldBeforeCommit hold;
        PrintedMarkWriter writer(f.db.cardDatabase());
        writer.add(PaneFixture::mark(8));
        ASSERT_TRUE(hold.held.try_acquire_for(kHangGuard)) << "the mark was never written";
        ASSERT_TRUE(reader.begin());
        hold.letGo.release();
        // The commit now waits for the reader, as a slow disk keeps it.
        bool heldOff = false;
        for (int tries = 0; tries < 20000 && !(heldOff = newReadsHeldOff(file)); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(heldOff) << "the commit never began";

        // Served by the window only while it waits: the reader lets the commit go then.
        QList<bool> served;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                served.append(OffGuiThread::waiting());
                reader.end();
            },
            Qt::QueuedConnection);
        std::atomic<bool> guardFired{false};
        std::binary_semaphore shown{0};
        std::thread guard([&] {
            if (!shown.try_acquire_for(kHangGuard)) {
                guardFired = true;
                reader.end();
            }
        });
        f.db.ShowRecordInPane(3, false);
        EXPECT_TRUE(newReadsHeldOff(file)) << "the click returned only after the commit";
        EXPECT_EQ(f.pane.texts.value(0), QStringLiteral("NAME"));
        EXPECT_EQ(f.pane.texts.value(1), QString()) << "a value read before the commit ended";
        const bool ended = f.showEnded();
        shown.release();
        guard.join();
        EXPECT_TRUE(ended);
        EXPECT_FALSE(guardFired) << "the window served nothing while the read waited";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(served, QList<bool>{false}) << "the window waited for the read";
        EXPECT_EQ(f.pane.texts.value(1), QStringLiteral("Bob"));
        writer.waitUntilWritten();
        EXPECT_EQ(f.markOf(8), QStringLiteral("*"));
    }
    EXPECT_TRUE(f.prompt.keys().isEmpty()) << qPrintable(f.prompt.keys().join(u' '));
}

} // namespace
