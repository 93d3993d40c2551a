// The design's save, whichever way it comes (the first Database-tab visit after an open,
// File → Save, the save the close asks for): written and synced off the window thread,
// which serves its events meanwhile and goes on once the save is done; a design its file
// already holds is not written again. The project file of File → Save and the close's
// save is synced off the window thread too. Run on the project as opened and again after
// it was reopened.

#include "ProjectFixture.h"

#include "database/DatabaseConstants.h"
#include "foundation/OffGuiThread.h"
#include "platform/win/IniFile.h"
#include "platform/win/NoLinkFile.h"

#include <QFileInfo>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <semaphore>

namespace {

constexpr int kDatabaseTab = 2321;
constexpr int kHomeTab = 2341;

// Holds each design write until let go (the hang guard lets it go in the end).
struct HeldDesignWrite
{
    HeldDesignWrite()
    {
        CDDoc::setWriteHook([this](const QString &) {
            ++writes;
            guardFired = !letGo.try_acquire_for(std::chrono::seconds(20));
        });
    }
    ~HeldDesignWrite() { CDDoc::setWriteHook({}); }
    std::binary_semaphore letGo{0};
    std::atomic<int> writes{0};
    std::atomic<bool> guardFired{false};
};

// Lets the held write go from the window's event loop, and notes whether the window was
// waiting for the save when it served it.
void letGoFromTheWindow(HeldDesignWrite &held, QList<bool> &served)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            served.append(OffGuiThread::waiting());
            held.letGo.release();
        },
        Qt::QueuedConnection);
}

} // namespace

TEST_F(ProjectFixture, TheDatabaseTabsOwnSaveRunsWhileTheWindowServesEvents)
{
    const QString vdq = makeProject();
    const struct
    {
        const char *what;
        bool drawnOn;
    } cases[] = {
        {"the design as its file holds it", false},
        {"a rectangle drawn since the open", true},
    };
    for (const char *round : {"opened", "reopened"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(round) + ", " + c.what);
            ASSERT_EQ(ops.OpenProject(vdq), 1);
            ASSERT_EQ(theVantaDB.m_modified, 1) << "an open leaves the project counted as changed";
            if (c.drawnOn) {
                addRectangle();
                model.SetModifiedFlag(true);
            }
            const QByteArray before = bytes(theVantaDB.m_vdz_path);
            frame.workspace = 2;
            theVantaDB.m_activeRibbonTab = kHomeTab;
            prompt.clear();

            HeldDesignWrite held;
            // Served by the window while it waits for the save: only then is the write let go.
            QList<bool> served;
            letGoFromTheWindow(held, served);
            ops.OnTabChanged(kDatabaseTab);
            QCoreApplication::sendPostedEvents();

            EXPECT_FALSE(held.guardFired) << "the window served nothing while the design was saved";
            EXPECT_EQ(served, QList<bool>{true});
            EXPECT_EQ(held.writes, c.drawnOn ? 1 : 0);
            EXPECT_EQ(bytes(theVantaDB.m_vdz_path) != before, c.drawnOn);
            EXPECT_EQ(theVantaDB.m_modified, 0);
            EXPECT_FALSE(model.isModified());
            EXPECT_EQ(frame.workspace, 1);
            EXPECT_EQ(theVantaDB.m_activeRibbonTab, kDatabaseTab);
            EXPECT_TRUE(prompt.keys().isEmpty()) << qPrintable(prompt.keys().join(u' '));
            EXPECT_FALSE(BusyState::instance().isBusy());
            ops.CloseProject();
        }
    }
}

TEST_F(ProjectFixture, SaveAndTheClosesSaveWriteTheDesignWhileTheWindowServesEvents)
{
    const QString vdq = makeProject();
    const struct
    {
        const char *what;
        std::function<bool(ProjectOperations &)> save;
    } ways[] = {
        {"File → Save", [](ProjectOperations &o) { return o.SaveProject() == 1; }},
        {"the save the close asks for", [](ProjectOperations &o) { return o.prepareClose(); }},
    };
    for (const auto &way : ways) {
        for (const char *round : {"opened", "reopened"}) {
            SCOPED_TRACE(std::string(way.what) + ", " + round);
            ASSERT_EQ(ops.OpenProject(vdq), 1);
            addRectangle();
            model.SetModifiedFlag(true);
            const QByteArray before = bytes(theVantaDB.m_vdz_path);
            prompt.clear();
            prompt.setAnswer(PromptButton::Ok);

            HeldDesignWrite held;
            QList<bool> served;
            letGoFromTheWindow(held, served);
            EXPECT_TRUE(way.save(ops));
            QCoreApplication::sendPostedEvents();

            EXPECT_FALSE(held.guardFired) << "the window served nothing while the design was saved";
            EXPECT_EQ(served, QList<bool>{true});
            EXPECT_EQ(held.writes, 1) << "a design its file holds is written once";
            EXPECT_NE(bytes(theVantaDB.m_vdz_path), before);
            EXPECT_FALSE(model.isModified());
            EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
            EXPECT_FALSE(BusyState::instance().isBusy());
            ops.CloseProject();
        }
    }
}

TEST_F(ProjectFixture, SaveAndTheClosesSaveSyncTheProjectFileWhileTheWindowServesEvents)
{
    const QString vdq = makeProject();
    const QString vdqFile = QFileInfo(vdq).canonicalFilePath();
    const struct
    {
        const char *what;
        std::function<bool(ProjectOperations &)> save;
    } ways[] = {
        {"File → Save", [](ProjectOperations &o) { return o.SaveProject() == 1; }},
        {"the save the close asks for", [](ProjectOperations &o) { return o.prepareClose(); }},
    };
    for (const auto &way : ways) {
        for (const char *round : {"opened", "reopened"}) {
            SCOPED_TRACE(std::string(way.what) + ", " + round);
            ASSERT_EQ(ops.OpenProject(vdq), 1);
            addRectangle();
            model.SetModifiedFlag(true);
            prompt.clear();
            prompt.setAnswer(PromptButton::Ok);

            // The project file's sync is held until the window serves a call posted then
            // (the hang guard lets it go in the end).
            std::binary_semaphore letGo{0};
            std::atomic<int> syncs{0};
            std::atomic<bool> guardFired{false};
            QList<bool> served;
            NoLinkFile::setSyncObserver([&](const QString &path) {
                if (QFileInfo(path).canonicalFilePath() != vdqFile)
                    return;
                ++syncs;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [&] {
                        served.append(OffGuiThread::waiting());
                        letGo.release();
                    },
                    Qt::QueuedConnection);
                if (!letGo.try_acquire_for(std::chrono::seconds(20)))
                    guardFired = true;
            });
            const bool saved = way.save(ops);
            NoLinkFile::setSyncObserver({});
            QCoreApplication::sendPostedEvents();

            EXPECT_TRUE(saved);
            EXPECT_FALSE(guardFired) << "the window served nothing while the project file was synced";
            EXPECT_EQ(syncs, 1);
            EXPECT_EQ(served, QList<bool>{true});
            EXPECT_EQ(IniFile(vdq).getString(DatabaseConstants::kSectionBackup, DatabaseConstants::kKeyBackup,
                                             QString(), 16),
                      DatabaseConstants::kTrue)
                << "the saved project file says the set is whole";
            EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
            EXPECT_FALSE(BusyState::instance().isBusy());
            ops.CloseProject();
        }
    }
}
