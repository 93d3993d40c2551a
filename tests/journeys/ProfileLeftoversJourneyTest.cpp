// The program started after a copy was killed while it wrote its profile: the toolkit's
// lock left empty beside the profile (and that lock's removal guard) held the next start
// 35 s with no window, waiting out the lock's stale time. Now the program starts, writes
// its options at the start and its window and recent projects at the end, and waits on
// nothing. Run alone in a child whose hang guard is under the stale time.

#include "AssembledProgram.h"
#include "JourneySteps.h"

#include "ChildProcess.h"
#include "DatedLogs.h"
#include "HeldFileSyncs.h"
#include "OperatorHands.h"
#include "LockFileTexts.h"

#include "database/CVantaDB.h"
#include "foundation/Places.h"
#include "foundation/ProfileWriteLock.h"
#include "foundation/ProgramLog.h"
#include "foundation/RegistryStore.h"
#include "foundation/texts/TextLookup.h"
#include "shell/ui/CMainFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using namespace Qt::StringLiterals;
using namespace LockFileTexts;

constexpr int kHangGuardSeconds = 25;

} // namespace

TEST(ProfileLeftoversJourney, TheProgramStartsAndWritesItsProfileWithoutWaitingOnWhatAKilledWriteLeft)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    const QString profile = RegistryStore::profile()->fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));
    const QString toolkitLock = profile + u".lock"_s;
    ASSERT_TRUE(write(toolkitLock, {}));
    ASSERT_TRUE(write(toolkitLock + u".rmlock"_s, {}));
    ASSERT_TRUE(write(ProfileWriteLock::lockPathOf(profile), {}));
    QStringList waitedOn;
    ProfileWriteLock::setPauseForTests([&](const QString &lockFile, int) { waitedOn << lockFile; });

    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::newProject(run, u"Staff"_s));
    const QString project = theVantaDB.m_projectFilePath;
    // The group of the options' key path (a text of the program).
    const QString options = RegistryStore::groupOf(Utils::GetResString(2319));
    ASSERT_FALSE(options.isEmpty());
    run.frame().close();
    run.end();
    ProfileWriteLock::setPauseForTests({});

    EXPECT_EQ(waitedOn, QStringList());
    EXPECT_FALSE(QFileInfo::exists(toolkitLock));
    EXPECT_FALSE(QFileInfo::exists(toolkitLock + u".rmlock"_s));
    // Written at the start (the options), at the close (the window) and at the end (the
    // recent projects).
    const QSettings written(profile, QSettings::IniFormat);
    EXPECT_TRUE(written.contains(options + u"/Language"_s)) << written.allKeys().join(u',').toStdString();
    EXPECT_TRUE(written.contains(u"LastWindow/Width"_s)) << written.allKeys().join(u',').toStdString();
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(written.value(u"Recent File List/File1"_s).toString())),
              QDir::cleanPath(project));
}

// Another copy keeps the profile's write lock all through a start: the window waits for
// none of it, the writer for one round of tries (counted, not timed), the start's settings are kept and the refusal
// logged once the log is on, and they are written with the first write after the lock is
// free (the project folder's key, written when a project opens). Every sync of the settings
// - at the start, the open, File → New, Save and Exit - is made off the window thread.
TEST(ProfileLeftoversJourney, AHeldSettingsLockKeepsTheStartOneRoundAndItsWritesAreMadeLater)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    constexpr int kSave = 1179;
    constexpr int kExit = 57665;
    Utils::SetLogSwitch(false);
    AssembledProgram run;
    // The log goes on from the settings file, read after the start's settings write.
    const QString settingsFile = run.programFolder() + u"/VANTA_Lumidesk.ini"_s;
    QByteArray settings = bytesOf(settingsFile);
    ASSERT_TRUE(settings.contains("SETLOG=\n"));
    ASSERT_TRUE(write(settingsFile, settings.replace("SETLOG=\n", "SETLOG=YES\n")));
    const QString profile = RegistryStore::profile()->fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));
    ASSERT_TRUE(write(ProfileWriteLock::lockPathOf(profile), {}));
    Holder otherCopy(ProfileWriteLock::lockPathOf(profile));
    ASSERT_TRUE(otherCopy.holds());
    std::atomic<int> pauses{0};
    ProfileWriteLock::setPauseForTests([&](const QString &, int) { ++pauses; });
    std::mutex syncsMutex;
    QStringList syncs; // where each sync ran, by the step that made it
    QString step;
    const auto stepIs = [&](const QString &now) {
        const std::lock_guard<std::mutex> hold(syncsMutex);
        step = now;
    };
    RegistryStore::setSyncHookForTests([&](QThread *syncing) {
        const std::lock_guard<std::mutex> hold(syncsMutex);
        syncs << step + (syncing == QCoreApplication::instance()->thread() ? u" on the window thread"_s : u" off it"_s);
    });
    const qsizetype logStart = programLogText(Places::logFolder()).size();

    stepIs(u"start, held"_s);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.frame().isVisible());
    // The window waited for none of it; the writer waits one round, a pause between each
    // two of its tries.
    EXPECT_LE(pauses.load(), ProfileWriteLock::kTriesInARound - 1);
    RegistryStore::finishWrites();
    EXPECT_EQ(pauses.load(), ProfileWriteLock::kTriesInARound - 1);
    EXPECT_EQ(syncs, QStringList());
    const QString log = programLogText(Places::logFolder()).mid(logStart);
    EXPECT_TRUE(log.contains(u"PROFILE NOT WRITTEN: ANOTHER COPY KEEPS"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"SETTINGS KEPT FOR THE NEXT WRITE"_s)) << log.toStdString();
    const QString options = RegistryStore::groupOf(Utils::GetResString(2319));
    EXPECT_FALSE(QSettings(profile, QSettings::IniFormat).contains(options + u"/Language"_s));

    otherCopy.release();
    stepIs(u"File → New"_s);
    ASSERT_TRUE(Steps::newProject(run, u"Staff"_s));
    const QString staff = theVantaDB.m_projectFilePath;
    ASSERT_TRUE(Steps::newProject(run, u"Visitors"_s));
    stepIs(u"File → Open"_s);
    ASSERT_TRUE(Steps::openFile(run, staff));
    ASSERT_EQ(theVantaDB.m_projectFilePath, staff);
    // The start's options, kept, are written with the open's.
    EXPECT_TRUE(QSettings(profile, QSettings::IniFormat).contains(options + u"/Language"_s));
    stepIs(u"Save"_s);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    stepIs(u"Exit"_s);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    run.end();

    // And a start with the lock free writes its options off the window thread too.
    stepIs(u"start"_s);
    ASSERT_TRUE(run.start());
    run.frame().close();
    run.end();
    RegistryStore::setSyncHookForTests({});
    ProfileWriteLock::setPauseForTests({});
    Utils::SetLogSwitch(false);
    for (const QString &made : {u"File → Open off it"_s, u"Exit off it"_s, u"start off it"_s})
        EXPECT_TRUE(syncs.contains(made)) << syncs.join(u", "_s).toStdString();
    EXPECT_EQ(syncs.filter(u"on the window thread"_s), QStringList());
    const QSettings written(profile, QSettings::IniFormat);
    EXPECT_TRUE(written.contains(u"LastWindow/Width"_s));
    EXPECT_TRUE(written.contains(u"Recent File List/File1"_s));
}

// The start writes its options through the settings writer and goes on: the window shows
// while the writer's sync of the profile is still held by the disk, for everything the
// start reads of the profile was read before. Then the held sync ends and the options are
// in the profile.
TEST(ProfileLeftoversJourney, TheWindowShowsWhileTheSettingsWritersSyncIsHeld)
{
    if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
        return;
    AssembledProgram run;
    const QString profile = RegistryStore::profile()->fileName();
    // A failed check never leaves the writer waiting.
    const auto letGo = qScopeGuard([] { HeldFileSyncs::letGo(); });
    HeldFileSyncs::holdNextSyncOf(QFile::encodeName(profile).toStdString(), std::chrono::seconds(15));
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.frame().isVisible());
    EXPECT_TRUE(HeldFileSyncs::holding()) << "the start waited for the settings writer's sync";
    HeldFileSyncs::letGo();
    RegistryStore::finishWrites();
    const QString options = RegistryStore::groupOf(Utils::GetResString(2319));
    EXPECT_TRUE(QSettings(profile, QSettings::IniFormat).contains(options + u"/Language"_s));
    run.frame().close();
    run.end();
}
