// Writing the profile after a copy was killed while it wrote: whatever the write left
// (the toolkit's lock, empty or naming an ended process or dated a year ahead, that
// lock's removal guard, the profile's own write lock) is taken over at once, and the
// write is made with nothing in the toolkit's lock place for it to wait out. A lock a
// running copy holds is waited for, briefly, and never removed. Waits are shown by what
// they wait on (the pause hook), never by a clock; each test runs alone in a child with a
// hang guard below the toolkit's stale time.

#include "ProfileScope.h"

#include "ChildProcess.h"
#include "FifoGuard.h"
#include "LockFileTexts.h"

#include "DatedLogs.h"

#include "foundation/Places.h"
#include "foundation/ProfileWriteLock.h"
#include "foundation/ProgramLog.h"
#include "foundation/RegistryStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <utime.h>

using namespace Qt::StringLiterals;
using namespace LockFileTexts;

namespace {

// Under the toolkit's stale time of 30 s: a write that waited it out fails as hung.
constexpr int kHangGuardSeconds = 20;

class ProfileWrite : public ::testing::Test
{
protected:
    // In the child running the test alone: the profile of the program in a folder of the
    // test's own, and every pause recorded. False in the parent.
    bool alone()
    {
        if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
            return false;
        QCoreApplication::setOrganizationName(u"Corvel"_s);
        QCoreApplication::setApplicationName(u"VantaLumidesk"_s);
        file = RegistryStore::profile()->fileName();
        toolkitLock = file + u".lock"_s;
        ProfileWriteLock::setPauseForTests([this](const QString &lockFile, int round) {
            waitedOn << lockFile;
            if (onPause)
                onPause(lockFile, round);
        });
        return true;
    }
    void TearDown() override { ProfileWriteLock::setPauseForTests({}); }

    // In the child running the test alone: the profile written once, and its write lock
    // then held by another copy. Null in the parent.
    std::unique_ptr<Holder> aloneWithTheLockHeld()
    {
        if (!alone())
            return nullptr;
        EXPECT_TRUE(writeValue(u"before"_s));
        auto holder = std::make_unique<Holder>(ProfileWriteLock::lockPathOf(file));
        EXPECT_TRUE(holder->holds());
        waitedOn.clear();
        return holder;
    }

    // The value written, with what lay in the toolkit's lock place as it was written.
    bool writeValue(const QString &value, bool *toolkitLockThere = nullptr)
    {
        // By value: a refused change is made again with the next write.
        return RegistryStore::writeProfile([toolkitLock = toolkitLock, toolkitLockThere, value](QSettings &profile) {
            if (toolkitLockThere)
                *toolkitLockThere = QFileInfo::exists(toolkitLock) || QFileInfo(toolkitLock).isSymLink();
            profile.setValue(u"LastWindow/Width"_s, value);
        });
    }
    QString valueRead() { return RegistryStore::profile()->value(u"LastWindow/Width"_s).toString(); }

    ProfileScope m_profile;
    QString file;
    QString toolkitLock;
    QStringList waitedOn;
    std::function<void(const QString &, int)> onPause;
};

void datedAYearAhead(const QString &path)
{
    const time_t ahead = ::time(nullptr) + 365 * 24 * 3600;
    const utimbuf times{ahead, ahead};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

TEST_F(ProfileWrite, WhatAKilledWriteLeftIsTakenOverAtOnce)
{
    if (!alone())
        return;
    const struct
    {
        const char *what;
        std::function<void()> leave;
    } cases[] = {
        {"an empty toolkit lock", [&] { ASSERT_TRUE(write(toolkitLock, {})); }},
        {"a toolkit lock naming an ended process", [&] { ASSERT_TRUE(write(toolkitLock, crashedCopysLock())); }},
        {"an empty toolkit lock dated a year ahead",
         [&] {
             ASSERT_TRUE(write(toolkitLock, {}));
             datedAYearAhead(toolkitLock);
         }},
        {"an empty toolkit lock and its empty removal guard",
         [&] {
             ASSERT_TRUE(write(toolkitLock, {}));
             ASSERT_TRUE(write(toolkitLock + u".rmlock"_s, {}));
         }},
        {"the profile's write lock of a copy killed while it wrote", [&] {
             ASSERT_TRUE(ChildProcess::endsKilled([&] {
                 RegistryStore::writeProfile([](QSettings &profile) {
                     profile.setValue(u"LastWindow/Width"_s, u"killed"_s);
                     ::raise(SIGKILL);
                 });
             }));
             ASSERT_TRUE(write(toolkitLock, {}));
         }},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeValue(u"before"_s));
        c.leave();
        waitedOn.clear();
        bool toolkitLockThere = true;
        const QString value = QString::number(++round);
        EXPECT_TRUE(writeValue(value, &toolkitLockThere));
        EXPECT_FALSE(toolkitLockThere) << "the toolkit's write found a lock to wait out";
        EXPECT_EQ(waitedOn, QStringList());
        EXPECT_EQ(valueRead(), value);
        EXPECT_FALSE(QFileInfo::exists(toolkitLock));
        EXPECT_FALSE(QFileInfo::exists(toolkitLock + u".rmlock"_s));
    }
}

TEST_F(ProfileWrite, ALockARunningCopyHoldsIsWaitedForBrieflyAndNeverRemoved)
{
    if (!alone())
        return;
    ASSERT_TRUE(writeValue(u"before"_s));
    const QString ownLock = ProfileWriteLock::lockPathOf(file);
    const struct
    {
        const char *what;
        QString held;
        bool letGo; // the holder lets go while it is waited for
    } cases[] = {
        {"the profile's write lock, let go", ownLock, true},
        {"the toolkit's lock of an older copy writing, let go", toolkitLock, true},
        {"the profile's write lock, kept", ownLock, false},
        {"the toolkit's lock, kept", toolkitLock, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!QFileInfo::exists(c.held))
            ASSERT_TRUE(write(c.held, crashedCopysLock()));
        Holder holder(c.held);
        ASSERT_TRUE(holder.holds());
        waitedOn.clear();
        bool removedWhileHeld = false;
        onPause = [&](const QString &lockFile, int round) {
            removedWhileHeld |= holder.holds() && !QFileInfo::exists(lockFile);
            if (c.letGo && round == 2)
                holder.release();
        };
        const QString was = valueRead();
        EXPECT_EQ(writeValue(QString::fromLatin1(c.what)), c.letGo);
        EXPECT_EQ(valueRead(), c.letGo ? QString::fromLatin1(c.what) : was);
        EXPECT_FALSE(removedWhileHeld);
        ASSERT_FALSE(waitedOn.isEmpty());
        EXPECT_EQ(waitedOn.first(), c.held);
        EXPECT_EQ(waitedOn.count(c.held), c.letGo ? 3 : waitedOn.size());
        if (!c.letGo) {
            EXPECT_TRUE(QFileInfo::exists(c.held)) << "a held lock was removed";
            holder.release();
            EXPECT_TRUE(writeValue(u"before"_s));
        }
        onPause = {};
    }
}

TEST_F(ProfileWrite, SomethingElseInTheToolkitsLockPlaceKeepsTheWriteFromBeingMade)
{
    if (!alone())
        return;
    ASSERT_TRUE(writeValue(u"before"_s));
    const FifoGuard fifo(toolkitLock);
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(writeValue(u"after"_s));
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(valueRead(), u"before"_s);
}

// Writes a held lock refused, each after one round of tries, are made with the next write
// once it is free, in the order they came; a file of the toolkit's temporary's name beside
// the profile that no write of this program was cut short before stays, as does a file of
// the operator's own.
TEST_F(ProfileWrite, RefusedWritesAreMadeWithTheNextAndAFileBesideTheProfileStays)
{
    const std::unique_ptr<Holder> holder = aloneWithTheLockHeld();
    if (!holder)
        return;
    EXPECT_FALSE(RegistryStore::writeProfile([](QSettings &profile) { profile.setValue(u"Kept/First"_s, 1); }));
    EXPECT_FALSE(RegistryStore::writeProfile([](QSettings &profile) {
        profile.setValue(u"Kept/First"_s, 2);
        profile.setValue(u"Kept/Second"_s, 2);
    }));
    EXPECT_EQ(waitedOn.size(), 2 * (ProfileWriteLock::kTriesInARound - 1));
    EXPECT_FALSE(RegistryStore::profile()->contains(u"Kept/First"_s));
    holder->release();
    const QString temporary = file + u".qX7fT2"_s;
    const QString operatorsOwn = file + u".backup"_s;
    ASSERT_TRUE(write(temporary, "[LastWindow]\nWidth=half"));
    ASSERT_TRUE(write(operatorsOwn, "kept"));
    waitedOn.clear();
    EXPECT_TRUE(writeValue(u"after"_s));
    EXPECT_EQ(waitedOn, QStringList());
    const auto profile = RegistryStore::profile();
    EXPECT_EQ(profile->value(u"Kept/First"_s).toInt(), 2);
    EXPECT_EQ(profile->value(u"Kept/Second"_s).toInt(), 2);
    EXPECT_EQ(valueRead(), u"after"_s);
    EXPECT_TRUE(QFileInfo::exists(temporary));
    EXPECT_TRUE(QFileInfo::exists(operatorsOwn));
    // Made once: the next write does not make them again.
    ASSERT_TRUE(RegistryStore::writeProfile([](QSettings &profile) { profile.remove(u"Kept"_s); }));
    EXPECT_TRUE(writeValue(u"again"_s));
    EXPECT_FALSE(RegistryStore::profile()->contains(u"Kept/First"_s));
}

// What the window hands over is written by the writer thread, never the window's; a change
// handed over while the writer waits for another copy's lock is written with the one it
// waits for, after the same wait (the frame's placement and the recent projects at Exit).
TEST_F(ProfileWrite, ChangesHandedOverWhileTheWriterWaitsAreWrittenInTheSameWrite)
{
    const std::unique_ptr<Holder> holder = aloneWithTheLockHeld();
    if (!holder)
        return;
    std::atomic<int> syncs{0};
    std::atomic<bool> onCallingThread{false};
    const QThread *caller = QThread::currentThread();
    RegistryStore::setSyncHookForTests([&](QThread *syncing) {
        ++syncs;
        onCallingThread = onCallingThread || syncing == caller;
    });
    onPause = [&](const QString &, int round) {
        if (round != 2)
            return;
        RegistryStore::writeProfileLater([](QSettings &profile) { profile.setValue(u"Recent File List/File1"_s, u"Staff.vdq"_s); });
        holder->release();
    };
    RegistryStore::writeProfileLater([](QSettings &profile) { profile.setValue(u"LastWindow/Width"_s, u"handed over"_s); });
    RegistryStore::finishWrites();
    RegistryStore::setSyncHookForTests({});
    onPause = {};
    EXPECT_EQ(waitedOn.size(), 3);
    EXPECT_EQ(syncs.load(), 1);
    EXPECT_FALSE(onCallingThread.load());
    EXPECT_EQ(valueRead(), u"handed over"_s);
    EXPECT_EQ(RegistryStore::profile()->value(u"Recent File List/File1"_s).toString(), u"Staff.vdq"_s);
}

// A temporary profile beside the profile is removed only when this program's note shows a
// write that never ended and the file is dated with that write: what a write killed in its
// sync left goes at the next write; the operator's own copies, dated before, stay, and so
// does a file of the temporary's name dated long after, or when no write was cut short.
TEST_F(ProfileWrite, OnlyWhatACutShortWriteLeftBesideTheProfileIsRemoved)
{
    if (!alone())
        return;
    ASSERT_TRUE(writeValue(u"before"_s));
    const QString temporary = file + u".qX7fT2"_s;
    const QStringList operatorsOwn = {file + u".Backup"_s, file + u".OLD001"_s, file + u".bak"_s};
    const struct
    {
        const char *what;
        bool cutShort; // a copy was killed in its write after the note
        int datedLater; // seconds the file is dated after it was made
        bool removed;
    } cases[] = {
        {"a write killed in its sync", true, 0, true},
        {"a file of its name made long after a killed write", true, 3600, false},
        {"every write ended", false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &own : operatorsOwn) {
            ASSERT_TRUE(write(own, "[LastWindow]\nWidth=own"));
            const time_t anHourAgo = ::time(nullptr) - 3600;
            const utimbuf times{anHourAgo, anHourAgo};
            ASSERT_EQ(::utime(QFile::encodeName(own).constData(), &times), 0);
        }
        if (c.cutShort) {
            ASSERT_TRUE(ChildProcess::endsKilled([&] {
                RegistryStore::writeProfile([](QSettings &profile) {
                    profile.setValue(u"LastWindow/Width"_s, u"killed"_s);
                    ::raise(SIGKILL);
                });
            }));
        }
        // Made by the killed write's sync (dated after its note), or by someone else.
        ASSERT_TRUE(write(temporary, "[LastWindow]\nWidth=half"));
        if (c.datedLater) {
            const time_t later = ::time(nullptr) + c.datedLater;
            const utimbuf times{later, later};
            ASSERT_EQ(::utime(QFile::encodeName(temporary).constData(), &times), 0);
        }
        EXPECT_TRUE(writeValue(u"after"_s));
        EXPECT_EQ(valueRead(), u"after"_s);
        EXPECT_EQ(QFileInfo::exists(temporary), !c.removed);
        for (const QString &own : operatorsOwn)
            EXPECT_TRUE(QFileInfo::exists(own)) << own.toStdString();
        // The note went with the write that found it: the next write removes nothing.
        ASSERT_TRUE(write(temporary, "[LastWindow]\nWidth=half"));
        EXPECT_TRUE(writeValue(u"again"_s));
        EXPECT_TRUE(QFileInfo::exists(temporary));
        QFile::remove(temporary);
    }
}

// Another copy keeps the lock through the program's end: the changes handed over at the
// end, and those an earlier refused write kept, are tried once more within a write's one
// round of tries, then logged as lost; nothing is logged as kept after that, and a later
// write does not bring them back.
TEST_F(ProfileWrite, WritesRefusedAtTheEndAreTriedOnceMoreThenLoggedAsLost)
{
    const std::unique_ptr<Holder> holder = aloneWithTheLockHeld();
    if (!holder)
        return;
    Utils::SetLogSwitch(true);
    const qsizetype logStart = programLogText(Places::logFolder()).size();
    RegistryStore::writeProfileLater([](QSettings &profile) { profile.setValue(u"LastWindow/Width"_s, u"at the close"_s); });
    RegistryStore::finishWrites();
    EXPECT_EQ(waitedOn.size(), ProfileWriteLock::kTriesInARound - 1);
    waitedOn.clear();
    RegistryStore::writeProfileLater([](QSettings &profile) { profile.setValue(u"Recent File List/File1"_s, u"Staff.vdq"_s); });
    RegistryStore::stopWriter();
    const QString log = programLogText(Places::logFolder()).mid(logStart);
    Utils::SetLogSwitch(false);
    // One write's round, or two when the end's change was taken before the end was asked
    // for (kept then, and tried again).
    const qsizetype rounds = waitedOn.size() / (ProfileWriteLock::kTriesInARound - 1);
    EXPECT_EQ(waitedOn.size() % (ProfileWriteLock::kTriesInARound - 1), 0);
    EXPECT_TRUE(rounds == 1 || rounds == 2) << rounds;
    const qsizetype lost = log.lastIndexOf(u"SETTINGS LOST: 2 CHANGES NOT WRITTEN"_s);
    ASSERT_GE(lost, 0) << log.toStdString();
    EXPECT_FALSE(log.mid(lost).contains(u"KEPT"_s)) << log.toStdString();
    EXPECT_EQ(log.count(u"SETTINGS KEPT FOR THE NEXT WRITE"_s), rounds) << log.toStdString();

    holder->release();
    EXPECT_TRUE(writeValue(u"later"_s));
    EXPECT_EQ(valueRead(), u"later"_s);
    EXPECT_FALSE(RegistryStore::profile()->contains(u"Recent File List/File1"_s));
}
