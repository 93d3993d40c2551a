// The project's lock file at an open: what lies in its place decides whether the project
// opens, is refused with a box that says why, or opens after the operator agrees to take
// the lock over. Each test runs alone in a child process: a read that blocks on a FIFO
// fails it instead of stopping the run.

#include "ProjectFixture.h"

#include "AddressSpaceLimit.h"
#include "ChildProcess.h"
#include "FifoGuard.h"
#include "LockFileTexts.h"
#include "ProgramTexts.h"
#include "TestPaths.h"
#include "WidgetShot.h"

#include "foundation/OffGuiThread.h"
#include "foundation/texts/LanguagePack.h"
#include "shell/project/ProjectLock.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QSysInfo>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace LockFileTexts;

namespace {

constexpr int kHangGuardSeconds = 30;

void writeLock(const QString &path, const QByteArray &text)
{
    ASSERT_FALSE(text.isEmpty()) << "no lock text made";
    ASSERT_TRUE(write(path, text));
}

// The project is open here with its lock of its own.
bool openHere(const QString &project)
{
    return theVantaDB.m_projectFilePath == project && g_docDevManager.m_open_state == CDocDevManager::Open;
}

struct LockCase
{
    const char *what;
    std::function<void(const QString &lock)> place;
    PromptButton answer;
    QString key;          // the one box shown; empty: none
    bool opens;
    QStringList shown;    // what the box's text names besides the project and the lock file
    QStringList hidden = {}; // what it must not say
};

class ProjectLockFixture : public ProjectFixture
{
protected:
    // In the child that runs the test alone: the program's texts loaded and a project
    // made and closed. False in the parent, which took the child's result over.
    bool aloneWithAProject()
    {
        if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
            return false;
        m_texts.emplace(0);
        EXPECT_TRUE(m_texts->loaded());
        project = makeProject();
        return true;
    }

    QString project;

private:
    std::optional<ProgramTexts> m_texts;
};

} // namespace

TEST_F(ProjectLockFixture, OnlyARegularFileInTheLocksPlaceIsReadAndAnUnjudgedLockIsTakenOverOnlyWhenAgreed)
{
    if (!aloneWithAProject())
        return;
    const QString lock = lockOf(project);
    const QString elsewhere = folder.file(u"elsewhere.txt"_s);
    ASSERT_TRUE(write(elsewhere, "someone else's file"));
    QLockFile held(folder.file(u"held.lock"_s));
    ASSERT_TRUE(held.tryLock(0));

    const QString otherHost = u"front-desk-pc"_s;
    // Locks a running copy holds now: a file of this test's own locked as that copy does.
    QList<int> holders;
    const auto heldLock = [&](const QByteArray &text) {
        return [&, text](const QString &at) {
            writeLock(at, text);
            const int fd = ::open(QFile::encodeName(at).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            holders << fd;
        };
    };
    // Another copy of the program running on this computer, which holds nothing.
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        std::_Exit(0);
    }
    const QList<LockCase> cases{
        {"a FIFO", [](const QString &at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); },
         PromptButton::Ok, u"PROJECT_LOCK_NOT_A_FILE"_s, false, {u"special file"_s}},
        {"a folder", [](const QString &at) { ASSERT_TRUE(QDir().mkdir(at)); }, PromptButton::Ok,
         u"PROJECT_LOCK_NOT_A_FILE"_s, false, {u"a folder"_s}},
        {"a link to a file", [&](const QString &at) { ASSERT_TRUE(QFile::link(elsewhere, at)); }, PromptButton::Ok,
         u"PROJECT_LOCK_NOT_A_FILE"_s, false, {u"a link"_s}},
        {"a link to a held lock", [&](const QString &at) { ASSERT_TRUE(QFile::link(held.fileName(), at)); },
         PromptButton::Ok, u"PROJECT_LOCK_NOT_A_FILE"_s, false, {u"a link"_s}},
        // What a copy that could not remove the lock it took over leaves at a clean close:
        // nobody's, whatever the answer to a question would be.
        {"an empty file nobody holds, a Cancel at hand", [](const QString &at) { ASSERT_TRUE(write(at, {})); },
         PromptButton::Cancel, QString(), true, {}},
        {"an empty file nobody holds, an OK at hand", [](const QString &at) { ASSERT_TRUE(write(at, {})); },
         PromptButton::Ok, QString(), true, {}},
        {"another computer's lock, not agreed",
         [&](const QString &at) { writeLock(at, lockText(4242, otherHost, "0123456789abcdef0123456789abcdef")); },
         PromptButton::Cancel, u"PROJECT_LOCK_UNSURE"_s, false, {otherHost, u"4242"_s}},
        {"another computer's lock, agreed",
         [&](const QString &at) { writeLock(at, lockText(4242, otherHost, "0123456789abcdef0123456789abcdef")); },
         PromptButton::Ok, u"PROJECT_LOCK_UNSURE"_s, true, {otherHost, u"4242"_s}},
        {"a lock naming a running copy on this computer that does not hold it (a copied lock)",
         [&](const QString &at) {
             writeLock(at, lockText(::getpid(), QSysInfo::machineHostName()));
         },
         PromptButton::Ok, u"PROJECT_LOCK_UNSURE"_s, true, {QString::number(::getpid())}},
        {"a lock copied from another running copy on this computer",
         [&](const QString &at) { writeLock(at, lockText(running, QSysInfo::machineHostName())); }, PromptButton::Cancel,
         u"PROJECT_LOCK_UNSURE"_s, false, {QString::number(running)}, {QString::number(::getpid())}},
        // Computers installed from one disk image share the machine id.
        {"a lock of an ended copy with this machine id and another computer's name",
         [&](const QString &at) { writeLock(at, lockText(endedProcess(), otherHost)); }, PromptButton::Cancel,
         u"PROJECT_LOCK_UNSURE"_s, false, {otherHost}},
        // Held now: never "cannot tell", never taken over, never to be removed.
        {"another computer's lock, held now",
         heldLock(lockText(4242, otherHost, "0123456789abcdef0123456789abcdef")), PromptButton::Ok,
         u"PROJECT_HELD_ELSEWHERE"_s, false, {otherHost, u"4242"_s, u"Close the project in that copy"_s},
         {u"Remove"_s, u"cannot tell"_s}},
        {"an empty lock, held now", heldLock(QByteArray("\n")), PromptButton::Ok, u"PROJECT_HELD_ELSEWHERE"_s, false,
         {u"cannot be read"_s, u"Close the project in that copy"_s}, {u"Remove"_s, u"cannot tell"_s}},
        {"a lock left by a copy on this computer that has ended",
         [&](const QString &at) {
             writeLock(at, lockText(endedProcess(), QSysInfo::machineHostName()));
         },
         PromptButton::Cancel, QString(), true, {}},
    };
    for (const LockCase &row : cases) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink());
        row.place(lock);
        const QFileInfo before(lock);
        const QByteArray beforeBytes = before.isFile() && !before.isSymLink() ? bytesOf(lock) : QByteArray();
        prompt.clear();
        prompt.setAnswer(row.answer);
        const bool opened = ops.OpenProject(project) != 0;
        EXPECT_EQ(opened, row.opens) << prompt.keys().join(u',').toStdString();
        EXPECT_EQ(openHere(project), row.opens);
        EXPECT_EQ(prompt.keys(), row.key.isEmpty() ? QStringList() : QStringList{row.key});
        if (!row.key.isEmpty() && !prompt.requests().isEmpty()) {
            const QString text = Utils::PromptText(prompt.requests().first());
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(project))) << text.toStdString();
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(lock))) << text.toStdString();
            EXPECT_FALSE(text.contains(u"another window"_s)) << text.toStdString();
            for (const QString &part : row.shown)
                EXPECT_TRUE(text.contains(part)) << text.toStdString();
            for (const QString &part : row.hidden)
                EXPECT_FALSE(text.contains(part)) << text.toStdString();
        }
        if (row.opens) {
            // The lock is this copy's now: a second holder is kept out, and it goes with
            // the close, so the next open asks nothing.
            QLockFile other(lock);
            EXPECT_FALSE(other.tryLock(0));
            EXPECT_EQ(other.error(), QLockFile::LockFailedError);
            ops.CloseProject();
            EXPECT_FALSE(QFileInfo::exists(lock));
            prompt.clear();
            EXPECT_EQ(ops.OpenProject(project), 1) << prompt.keys().join(u',').toStdString();
            for (const QString &key : prompt.keys())
                EXPECT_FALSE(key.contains(u"LOCK"_s) || key == u"PROJECT_OPEN_ELSEWHERE"_s) << key.toStdString();
            ops.CloseProject();
        } else {
            // What was there stays as it was: never read, removed or replaced.
            const QFileInfo after(lock);
            EXPECT_EQ(after.isSymLink(), before.isSymLink());
            EXPECT_EQ(after.isDir(), before.isDir());
            if (before.isFile() && !before.isSymLink())
                EXPECT_EQ(bytesOf(lock), beforeBytes);
            if (before.isSymLink())
                EXPECT_EQ(bytesOf(elsewhere), QByteArray("someone else's file"));
            QFile::remove(lock);
            QDir().rmdir(lock);
        }
    }
    EXPECT_TRUE(held.isLocked());
    for (const int fd : std::as_const(holders))
        ::close(fd);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

// A project held by a running copy on this computer is refused with a box that says so
// and names the copy's process; nothing is asked.
TEST_F(ProjectLockFixture, AProjectHeldByARunningCopyIsRefusedAndTheBoxSaysWhatFollows)
{
    if (!aloneWithAProject())
        return;
    QLockFile holder(lockOf(project));
    ASSERT_TRUE(holder.tryLock(0));

    struct Way
    {
        const char *what;
        std::function<bool()> open;
        bool programEnds;
    } ways[] = {
        {"an open in the window", [&] { return ops.OpenProject(project) != 0; }, false},
        {"the command line's open", [&] { return ops.openAtStart(project); }, true},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        EXPECT_FALSE(way.open());
        ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_OPEN_ELSEWHERE"_s});
        const QString text = Utils::PromptText(prompt.requests().first());
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(project))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(::getpid()))) << text.toStdString();
        EXPECT_EQ(text.contains(u"ends when you press OK"_s), way.programEnds) << text.toStdString();
        EXPECT_FALSE(openHere(project));
        EXPECT_TRUE(holder.isLocked());
    }
    // The lock question at the command line's open says that Cancel ends the program.
    holder.unlock();
    ASSERT_TRUE(write(lockOf(project), lockText(4242, u"front-desk-pc"_s, "0123456789abcdef0123456789abcdef")));
    prompt.clear();
    prompt.setAnswer(PromptButton::Cancel);
    EXPECT_FALSE(ops.openAtStart(project));
    ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_LOCK_UNSURE"_s});
    EXPECT_TRUE(Utils::PromptText(prompt.requests().first()).contains(u"Cancel also ends this copy of the program"_s));
    // A refusal at the start leaves later opens in the window with their own words.
    ASSERT_TRUE(holder.tryLock(0) || (QFile::remove(lockOf(project)) && holder.tryLock(0)));
    prompt.clear();
    EXPECT_FALSE(ops.OpenProject(project));
    ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_OPEN_ELSEWHERE"_s});
    EXPECT_FALSE(Utils::PromptText(prompt.requests().first()).contains(u"ends when you press OK"_s));
}

// A project folder copied while its project was open carries that copy's lock: the copy
// opens once the operator agrees, and the original stays held by its own lock.
TEST_F(ProjectLockFixture, AFolderCopiedWhileItsProjectWasOpenOpensAfterTheOperatorAgrees)
{
    if (!aloneWithAProject())
        return;
    ASSERT_EQ(ops.OpenProject(project), 1);
    const QString original = QFileInfo(project).path();
    const QString copied = folder.file(u"Staff copy"_s);
    ASSERT_TRUE(QDir().mkpath(copied));
    QDirIterator files(original, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    int lockCopied = 0;
    while (files.hasNext()) {
        const QString from = files.next();
        lockCopied += from == lockOf(project);
        ASSERT_TRUE(QFile::copy(from, copied + u'/' + QFileInfo(from).fileName()));
    }
    ASSERT_EQ(lockCopied, 1) << "the open project has no lock file to copy";
    ASSERT_TRUE(QDir().mkpath(copied + u"/Backup"_s));
    for (const QString &name : QDir(original + u"/Backup"_s).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(original + u"/Backup/"_s + name, copied + u"/Backup/"_s + name));
    const QString copy = copied + u"/Staff.vdq"_s;
    ops.CloseProject();
    // The original's lock went with the close; reopen it to have it held again here.
    QLockFile originalHolder(lockOf(project));
    ASSERT_TRUE(originalHolder.tryLock(0));

    prompt.clear();
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(ops.OpenProject(copy), 1) << prompt.keys().join(u',').toStdString();
    ASSERT_FALSE(prompt.keys().isEmpty());
    EXPECT_EQ(prompt.keys().first(), u"PROJECT_LOCK_UNSURE"_s);
    EXPECT_TRUE(openHere(copy));
    EXPECT_TRUE(originalHolder.isLocked());
    QLockFile second(lockOf(copy));
    EXPECT_FALSE(second.tryLock(0));
    ops.CloseProject();
}

// A FIFO in the place of a Backup copy the open compares or copies never blocks the
// open: it is not read, and the open ends with a box that names it. Both after a clean
// end (the copies are only made again) and after an open that never ended (they are
// compared first).
TEST_F(ProjectLockFixture, AFifoInTheBackupIsNeverRead)
{
    if (!aloneWithAProject())
        return;
    const QString backup = QFileInfo(project).path() + u"/Backup/"_s;
    for (const auto &[name, compared] : {std::pair{u"Staff.vdz"_s, false}, {u"Staff.vdq"_s, false}, {u"Staff.db"_s, false},
                                         {u"Staff.vdz"_s, true}, {u"Staff.vdq"_s, true}, {u"Staff.db"_s, true}}) {
        SCOPED_TRACE(name.toStdString() + (compared ? ", compared first" : ""));
        if (compared) {
            // Opened and closed without a save: the next open compares the copies.
            prompt.setAnswer(PromptButton::Ok);
            ASSERT_EQ(ops.OpenProject(project), 1) << prompt.keys().join(u',').toStdString();
            ops.CloseProject();
        }
        const QString copy = backup + name;
        const QByteArray kept = bytesOf(copy);
        ASSERT_FALSE(kept.isEmpty());
        ASSERT_TRUE(QFile::remove(copy));
        const FifoGuard fifo(copy);
        ASSERT_TRUE(fifo.made());
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        const int opened = ops.OpenProject(project);
        // The Backup copy cannot be made in the FIFO's place: the box names it.
        ASSERT_FALSE(prompt.requests().isEmpty()) << "the open said nothing of the FIFO";
        const QString text = Utils::PromptText(prompt.requests().last());
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(copy))) << text.toStdString();
        EXPECT_TRUE(fifo.stillAFifo());
        if (opened)
            ops.CloseProject();
        ASSERT_TRUE(QFile::remove(copy));
        ASSERT_TRUE(write(copy, kept));
    }
}

// A copy that crashed left its lock, and something other than a lock file lies where the
// removal's guard (".rmlock") goes: the open ends with a box that names it, never waiting
// on it or reading it; a guard left by an ended copy is cleared and the open goes on.
TEST_F(ProjectLockFixture, WhatLiesInTheRemovalGuardsPlaceIsNeverRead)
{
    if (!aloneWithAProject())
        return;
    const QString lock = lockOf(project);
    const QString guard = lock + u".rmlock"_s;
    const struct
    {
        const char *what;
        std::function<void()> place;
        bool opens;
        QString shown;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(guard).constData(), 0600), 0); }, false, u"special file"_s},
        {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(u"/dev/zero"_s, guard)); }, false, u"a link"_s},
        {"a guard an ended copy left", [&] { writeLock(guard, lockText(endedProcess(), QSysInfo::machineHostName())); },
         true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeLock(lock, lockText(endedProcess(), QSysInfo::machineHostName()));
        c.place();
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        EXPECT_EQ(ops.OpenProject(project) != 0, c.opens) << prompt.keys().join(u',').toStdString();
        if (c.opens) {
            EXPECT_EQ(prompt.keys(), QStringList());
            EXPECT_FALSE(QFileInfo::exists(guard));
            ops.CloseProject();
            continue;
        }
        ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_LOCK_NOT_A_FILE"_s});
        const QString text = Utils::PromptText(prompt.requests().first());
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(guard))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
        EXPECT_FALSE(openHere(project));
        EXPECT_TRUE(QFileInfo(guard).isSymLink() || !QFileInfo(guard).isFile()) << "the guard's place was replaced";
        ASSERT_TRUE(QFile::remove(guard));
        ASSERT_TRUE(QFile::remove(lock));
    }
}

// The lock's place replaced by a FIFO after the program looked at it and before it opens
// it: the open ends with the box, without waiting for a writer.
TEST_F(ProjectLockFixture, AFifoPutInTheLocksPlaceAfterTheLookIsNotWaitedOn)
{
    if (!aloneWithAProject())
        return;
    const QString lock = lockOf(project);
    writeLock(lock, lockText(4242, u"front-desk-pc"_s, "0123456789abcdef0123456789abcdef"));
    int swapped = 0;
    ProjectLock::setBeforeOpenForTests([&](const QString &at) {
        if (at != lock || swapped++)
            return;
        ASSERT_TRUE(QFile::remove(at));
        ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
    });
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(ops.OpenProject(project), 0);
    ProjectLock::setBeforeOpenForTests({});
    EXPECT_EQ(swapped, 1);
    ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_LOCK_NOT_A_FILE"_s});
    EXPECT_TRUE(Utils::PromptText(prompt.requests().first()).contains(u"special file"_s));
    EXPECT_FALSE(openHere(project));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was removed";
}

// A lock of 2 GB (a sparse file) on a computer with little memory: not read, named as
// one that cannot be read, and the program goes on.
TEST_F(ProjectLockFixture, ALockLargerThanALockCanBeIsNotRead)
{
    if (!aloneWithAProject())
        return;
    const QString lock = lockOf(project);
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    }
    ASSERT_TRUE(AddressSpaceLimit::allowMore(qint64(1536) << 20));
    prompt.setAnswer(PromptButton::Cancel);
    EXPECT_EQ(ops.OpenProject(project), 0);
    ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_LOCK_UNSURE"_s});
    EXPECT_TRUE(Utils::PromptText(prompt.requests().first()).contains(u"cannot be read"_s));
    EXPECT_EQ(QFileInfo(lock).size(), qint64(2) << 30);
    // Agreed: taken over without a read.
    prompt.clear();
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(ops.OpenProject(project), 1) << prompt.keys().join(u',').toStdString();
    EXPECT_TRUE(openHere(project));
    EXPECT_LT(QFileInfo(lock).size(), 4096);
    ops.CloseProject();
}

// Thirty copies opening one project at once, from a free place and from a crashed copy's
// lock: exactly one holds it, and every other is refused while it does.
TEST_F(ProjectLockFixture, OfCopiesOpeningAtOnceExactlyOneHoldsTheLock)
{
    if (!aloneWithAProject())
        return;
    constexpr int kCopies = 30;
    const QString lock = lockOf(project);
    for (const bool crashedFirst : {false, true}) {
        SCOPED_TRACE(crashedFirst ? "a crashed copy's lock first" : "no lock first");
        if (crashedFirst)
            writeLock(lock, lockText(endedProcess(), QSysInfo::machineHostName()));
        int tried[2];
        int release[2];
        ASSERT_EQ(::pipe(tried), 0);
        ASSERT_EQ(::pipe(release), 0);
        QList<pid_t> copies;
        for (int i = 0; i < kCopies; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(tried[0]);
                ::close(release[1]);
                const OffGuiThread::InlineForTests inlineWork;
                ProjectLock own;
                prompt.setAnswer(PromptButton::Cancel);
                const bool took = own.take(project, ProjectLock::AfterRefusal::WindowStays);
                const char done = 1;
                [[maybe_unused]] const ssize_t told = ::write(tried[1], &done, 1);
                char end = 0;
                [[maybe_unused]] const ssize_t read = ::read(release[0], &end, 1);
                own.release();
                std::_Exit(took ? 1 : 0);
            }
            copies << pid;
        }
        ::close(tried[1]);
        ::close(release[0]);
        char done = 0;
        int triedCount = 0;
        while (triedCount < kCopies && ::read(tried[0], &done, 1) == 1)
            ++triedCount;
        EXPECT_EQ(triedCount, kCopies);
        ::close(release[1]);
        int holders = 0;
        for (const pid_t pid : std::as_const(copies)) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            holders += WEXITSTATUS(status);
        }
        ::close(tried[0]);
        EXPECT_EQ(holders, 1);
        EXPECT_FALSE(QFileInfo::exists(lock)) << "the holder's lock stayed after its release";
        QFile::remove(lock);
    }
}

// The box of a lock held now, as the operator reads it in English and in Japanese: it
// names the holder and says to close the project there.
TEST_F(ProjectLockFixture, TheBoxOfALockHeldNowInEachLanguage)
{
    if (!aloneWithAProject())
        return;
    const QString lock = lockOf(project);
    writeLock(lock, lockText(4242, u"front-desk-pc"_s, "0123456789abcdef0123456789abcdef"));
    const int holder = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &language) {
        prompt.clear();
        EXPECT_EQ(ops.OpenProject(project), 0);
        ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_HELD_ELSEWHERE"_s});
        const QString text = Utils::PromptText(prompt.requests().first());
        EXPECT_TRUE(text.contains(u"front-desk-pc"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(language == u"jpn" ? u"そちらのプログラムでプロジェクトを閉じて"_s
                                                     : u"Close the project in that copy of the program"_s))
            << text.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), u"project_lock_held_"_s + language);
    });
    ::close(holder);
}
