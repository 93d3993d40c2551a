// The project's lock file at an open: what lies in its place decides whether the project
// opens, is refused with a box that says why, or opens after the operator agrees to take
// the lock over. Each test runs alone in a child process: a read that blocks on a FIFO
// fails it instead of stopping the run.

#include "ProjectFixture.h"

#include "ChildProcess.h"
#include "FifoGuard.h"
#include "ProgramTexts.h"

#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/MessageBoxes.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kHangGuardSeconds = 30;

QString lockOf(const QString &project)
{
    const QFileInfo info(project);
    return info.path() + u"/."_s + info.completeBaseName() + u".lock"_s;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process number that no process has: a child that has ended and was waited for.
qint64 endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        std::_Exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// What a copy of the program writes into its lock file, with the holder's process,
// computer and (when given) machine id put in.
QByteArray lockText(qint64 pid, const QString &host, const QByteArray &machine = {})
{
    const QString path = QDir::tempPath() + u"/probe-"_s + QString::number(::getpid()) + u".lock"_s;
    QLockFile real(path);
    if (!real.tryLock(0))
        return {};
    QList<QByteArray> lines = bytesOf(path).split('\n');
    real.unlock();
    if (lines.size() < 3)
        return {};
    lines[0] = QByteArray::number(pid);
    lines[2] = host.toUtf8();
    if (!machine.isEmpty() && lines.size() > 3)
        lines[3] = machine;
    return lines.join('\n');
}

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
    const QList<LockCase> cases{
        {"a FIFO", [](const QString &at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); },
         PromptButton::Ok, u"PROJECT_LOCK_NOT_A_FILE"_s, false, {u"special file"_s}},
        {"a folder", [](const QString &at) { ASSERT_TRUE(QDir().mkdir(at)); }, PromptButton::Ok,
         u"PROJECT_LOCK_NOT_A_FILE"_s, false, {u"a folder"_s}},
        {"a link to a file", [&](const QString &at) { ASSERT_TRUE(QFile::link(elsewhere, at)); }, PromptButton::Ok,
         u"PROJECT_LOCK_NOT_A_FILE"_s, false, {u"a link"_s}},
        {"a link to a held lock", [&](const QString &at) { ASSERT_TRUE(QFile::link(held.fileName(), at)); },
         PromptButton::Ok, u"PROJECT_LOCK_NOT_A_FILE"_s, false, {u"a link"_s}},
        {"an empty file, not agreed", [](const QString &at) { ASSERT_TRUE(write(at, {})); }, PromptButton::Cancel,
         u"PROJECT_LOCK_UNSURE"_s, false, {u"empty"_s}},
        {"an empty file, agreed", [](const QString &at) { ASSERT_TRUE(write(at, {})); }, PromptButton::Ok,
         u"PROJECT_LOCK_UNSURE"_s, true, {u"empty"_s}},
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
    ASSERT_TRUE(write(lockOf(project), {}));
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
