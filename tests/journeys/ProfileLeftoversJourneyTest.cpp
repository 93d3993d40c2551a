// The program started after a copy was killed while it wrote its profile: the toolkit's
// lock left empty beside the profile (and that lock's removal guard) held the next start
// 35 s with no window, waiting out the lock's stale time. Now the program starts, writes
// its options at the start and its window and recent projects at the end, and waits on
// nothing. Run alone in a child whose hang guard is under the stale time.

#include "AssembledProgram.h"
#include "JourneySteps.h"

#include "ChildProcess.h"
#include "LockFileTexts.h"

#include "database/CVantaDB.h"
#include "foundation/ProfileWriteLock.h"
#include "foundation/RegistryStore.h"
#include "foundation/texts/TextLookup.h"
#include "shell/ui/CMainFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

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
