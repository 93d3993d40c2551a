// The design's save, whichever way it comes (the first Database-tab visit after an open,
// File → Save, the save the close asks for): written and synced off the window thread,
// which serves its events meanwhile and goes on once the save is done; a design its file
// already holds is not written again. The project file of File → Save and the close's
// save is synced off the window thread too. Run on the project as opened and again after
// it was reopened.

#include "ProjectFixture.h"
#include "ServedWhileWaiting.h"

#include "database/DatabaseConstants.h"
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

// The saves a project's own button and its close ask for.
struct SaveWay
{
    const char *what;
    std::function<bool(ProjectOperations &)> save;
};
const SaveWay kSaveWays[] = {
    {"File → Save", [](ProjectOperations &o) { return o.SaveProject() == 1; }},
    {"the save the close asks for", [](ProjectOperations &o) { return o.prepareClose(); }},
};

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
            letGoWhenTheWindowServes(held.letGo, served);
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

TEST_F(ProjectFixture, SaveAndTheClosesSaveWriteTheDesignAndProjectFileWhileTheWindowServesEvents)
{
    const QString vdq = makeProject();
    const QString vdqFile = QFileInfo(vdq).canonicalFilePath();
    for (const SaveWay &way : kSaveWays) {
        for (const char *round : {"opened", "reopened"}) {
            SCOPED_TRACE(std::string(way.what) + ", " + round);
            ASSERT_EQ(ops.OpenProject(vdq), 1);
            addRectangle();
            model.SetModifiedFlag(true);
            const QByteArray before = bytes(theVantaDB.m_vdz_path);
            prompt.clear();
            prompt.setAnswer(PromptButton::Ok);

            // The design's write is held until the window serves a call posted now, the
            // project file's sync until it serves one posted when the sync is reached.
            HeldDesignWrite held;
            QList<bool> served;
            letGoWhenTheWindowServes(held.letGo, served);
            std::binary_semaphore letSyncGo{0};
            std::atomic<int> syncs{0};
            std::atomic<bool> syncGuardFired{false};
            NoLinkFile::setSyncObserver([&](const QString &path) {
                if (QFileInfo(path).canonicalFilePath() != vdqFile)
                    return;
                ++syncs;
                letGoWhenTheWindowServes(letSyncGo, served);
                if (!letSyncGo.try_acquire_for(std::chrono::seconds(20)))
                    syncGuardFired = true;
            });
            const bool saved = way.save(ops);
            NoLinkFile::setSyncObserver({});
            QCoreApplication::sendPostedEvents();

            EXPECT_TRUE(saved);
            EXPECT_FALSE(held.guardFired) << "the window served nothing while the design was saved";
            EXPECT_FALSE(syncGuardFired) << "the window served nothing while the project file was synced";
            EXPECT_EQ(served, (QList<bool>{true, true}));
            EXPECT_EQ(held.writes, 1) << "a design its file holds is written once";
            EXPECT_EQ(syncs, 1);
            EXPECT_NE(bytes(theVantaDB.m_vdz_path), before);
            EXPECT_EQ(IniFile(vdq).getString(DatabaseConstants::kSectionBackup, DatabaseConstants::kKeyBackup,
                                             QString(), 16),
                      DatabaseConstants::kTrue)
                << "the saved project file says the set is whole";
            EXPECT_FALSE(model.isModified());
            EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
            EXPECT_FALSE(BusyState::instance().isBusy());
            ops.CloseProject();
        }
    }
}
