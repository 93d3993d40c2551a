// A project in a folder another account shares, whose Backup folder that account made
// with an earlier version (drwxr-xr-x: nobody else may write it). Opening it closed the
// operator's open project first and then ended in the backup copies' box, which ends the
// program. Now it is refused before anything is closed, with one box naming the folder,
// its owner and who can make it writable. The file layer answers as the other account's
// rights would: the suite runs as root, which every permission lets through.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "LockFileTexts.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "database/HandedCardsFile.h"
#include "foundation/LockFileCalls.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"
#include "foundation/texts/TextLookup.h"
#include "platform/win/NoLinkFile.h"
#include "printer/CDocDevManager.h"
#include "shell/ui/CMainFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSave = 1179;

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The file layer answering for one file as another account's rights would: its write
// (0, or the error) and its removal or replacement, which a folder with the sticky bit
// keeps to the file's owner.
class OtherAccountsFile
{
public:
    OtherAccountsFile(const QString &path, int write, int removal)
    {
        const QString clean = QDir::cleanPath(path);
        const auto answer = [clean](int error) {
            return [clean, error](const QByteArray &asked) {
                if (error == 0 || QDir::cleanPath(QFile::decodeName(asked)) != clean)
                    return 0;
                errno = error;
                return -1;
            };
        };
        NoLinkFile::setAccessForTests(answer(write));
        NoLinkFile::setRemovalForTests(answer(removal));
    }
    ~OtherAccountsFile()
    {
        NoLinkFile::setAccessForTests({});
        NoLinkFile::setRemovalForTests({});
    }
};

} // namespace

TEST(SharedProjectJourney, ABackupFolderThisAccountMayNotWriteIsNamedBeforeAnythingCloses)
{
    AssembledProgram run;
    const QString shared = Steps::savedProject(run, 3, u"Shared"_s);
    ASSERT_FALSE(shared.isEmpty());
    const QString backupFolder = QFileInfo(shared).path() + u"/Backup"_s;
    const QString backupCopy = backupFolder + u"/Shared.db"_s;
    const QByteArray copyBefore = bytesOf(backupCopy);
    for (const int error : {EACCES, EPERM}) {
        SCOPED_TRACE(error == EACCES ? "access denied" : "operation not permitted");
        NoLinkFile::setAccessForTests([&](const QByteArray &path) {
            if (QDir::cleanPath(QFile::decodeName(path)) != QDir::cleanPath(backupFolder))
                return 0;
            errno = error;
            return -1;
        });
        const auto realRights = qScopeGuard([] { NoLinkFile::setAccessForTests({}); });

        // From the File tab, with the operator's own project open: it stays open.
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(run.start());
        ASSERT_EQ(run.prompt.keys(), QStringList());
        ASSERT_NE(Steps::projectWithRecords(run, u"Mine%1"_s.arg(error), "NAME\nAnn\n"), nullptr);
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
        const QString mine = theVantaDB.m_projectFilePath;
        run.prompt.clear();
        ASSERT_TRUE(Steps::openFile(run, shared));
        ASSERT_EQ(run.prompt.keys(), QStringList{u"PROJECT_FOLDER_NOT_WRITABLE"_s});
        const QString said = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(backupFolder))) << said.toStdString();
        EXPECT_TRUE(said.contains(Utils::AccountName(QFileInfo(backupFolder).ownerId()))) << said.toStdString();
        EXPECT_FALSE(said.contains(Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK"))) << "the window stays";
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(theVantaDB.m_projectFilePath, mine) << "the operator's project was closed";
        EXPECT_EQ(bytesOf(backupCopy), copyBefore);
        run.prompt.setAnswer(PromptButton::Cancel);
        run.frame().close();
        run.end();

        // Named on the command line: the same one box, with the line that the program ends.
        run.prompt.clear();
        EXPECT_FALSE(run.start({shared}));
        ASSERT_EQ(run.prompt.keys(), QStringList{u"PROJECT_FOLDER_NOT_WRITABLE"_s});
        EXPECT_TRUE(Utils::PromptText(run.prompt.requests().last()).contains(QDir::toNativeSeparators(backupFolder)));
        EXPECT_EQ(bytesOf(backupCopy), copyBefore);
        run.end();
    }

    // Made writable, it opens without a box.
    run.prompt.clear();
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, shared));
    EXPECT_EQ(run.prompt.keys(), QStringList());
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Another account's list of cards at a printer, in a folder with the sticky bit: this
// account may not remove it nor put a new one in its place. It was read and named again at
// every open, and a failed card's mark was cleared again at each, after a later print too.
// Now a list this account may write is emptied in place (read as no list), and one it may
// not write either is named once with its owner, then passed over while it stays as it is.
TEST(SharedProjectJourney, AListThisAccountMayNeitherRewriteNorRemoveIsNamedOnce)
{
    constexpr int kExit = 57665;
    const QString printer = u"Corvel VANTA-31 Card Printer"_s;
    const auto cardOf = [&](int n, bool failed) {
        const QString name = Steps::personName(n);
        HandedCardsFile::Card card{n, printer, {name}, 7, quint64(n), {{u"NAME"_s, name}}};
        card.failed = failed;
        return card;
    };
    const struct
    {
        const char *name;
        int write; // the list's write: 0 allowed, else its error
        bool named;
    } cases[] = {
        {"a list this account may write but not remove", 0, false},
        {"a list made by an earlier version: neither written nor removed, access denied", EACCES, true},
        {"a list made by an earlier version: neither written nor removed, not permitted", EPERM, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AssembledProgram run;
        const QString project = Steps::savedProject(run, 3, u"Sticky"_s);
        ASSERT_FALSE(project.isEmpty());
        const QString folder = QFileInfo(project).path();
        const QString database = folder + u"/Sticky.db"_s;
        const QString table = CVantaDB::tableNameFor(u"Sticky"_s);
        const QString list = HandedCardsFile::pathFor(folder, u"Sticky"_s);
        // Person 1's card was at the printer when the other account's program ended;
        // person 2's failed after its mark was set.
        ASSERT_TRUE(Steps::onCards(database, u"UPDATE \"%1\" SET PRTMARK = '*' WHERE INDEX_ = 2"_s.arg(table)));
        ASSERT_TRUE(HandedCardsFile::write(folder, list, {cardOf(1, false), cardOf(2, true)}));
        const QByteArray listBefore = bytesOf(list);
        const OtherAccountsFile others(list, c.write, EPERM);

        // The open's boxes; the marks as the open left them.
        QMap<QString, QString> marks;
        const auto openAndExit = [&] {
            run.prompt.clear();
            run.prompt.setAnswer(PromptButton::Ok);
            EXPECT_TRUE(run.start());
            EXPECT_TRUE(Steps::openFile(run, project));
            QString told;
            for (const PromptRequest &request : run.prompt.requests())
                told += Utils::PromptText(request) + u'\n';
            marks = Steps::printedMarksByName();
            EXPECT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
            run.end();
            return told;
        };
        const QString first = openAndExit();
        EXPECT_TRUE(first.contains(u"Record 1: "_s + Steps::personName(1))) << first.toStdString();
        const QString kept = Utils::PromptText({PromptKind::Error, u"LIST_KEPT_FROM_ACCOUNT"_s,
                                                {QDir::toNativeSeparators(list),
                                                 Utils::AccountName(QFileInfo(list).ownerId())}});
        EXPECT_EQ(first.contains(kept), c.named) << first.toStdString();
        if (c.named)
            EXPECT_EQ(bytesOf(list), listBefore) << "a list this account may not write was written";
        else
            EXPECT_EQ(QFileInfo(list).size(), 0) << "the list was not emptied in place";
        EXPECT_EQ(marks.value(Steps::personName(1)), u"*"_s);
        EXPECT_EQ(marks.value(Steps::personName(2)), QString()) << "the failed card's mark stayed";

        // Person 2 printed since: the list, as it was, neither names nor clears anything.
        ASSERT_TRUE(Steps::onCards(database, u"UPDATE \"%1\" SET PRTMARK = '*' WHERE INDEX_ = 2"_s.arg(table)));
        const QString second = openAndExit();
        EXPECT_FALSE(second.contains(u"Record "_s)) << second.toStdString();
        EXPECT_FALSE(second.contains(kept)) << second.toStdString();
        EXPECT_EQ(marks.value(Steps::personName(2)), u"*"_s) << "the list cleared a later print's mark";

        if (c.named) {
            // The owner's program wrote to it since: a list that changed is news again.
            QFile owners(list);
            ASSERT_TRUE(owners.open(QIODevice::WriteOnly | QIODevice::Append) && owners.write("\n") == 1);
            owners.close();
            EXPECT_TRUE(openAndExit().contains(kept));
        }
    }
}

namespace {

// What the two accounts' steps below are told by the journey that runs them.
constexpr const char *kLocationVariable = "KALVIO_ACCOUNT_STEP_LOCATION";
constexpr const char *kCrashVariable = "KALVIO_ACCOUNT_STEP_CRASH";
constexpr const char *kProjectVariable = "KALVIO_ACCOUNT_STEP_PROJECT";
constexpr const char *kRefusedVariable = "KALVIO_ACCOUNT_STEP_REFUSED";
constexpr const char *kShareVariable = "KALVIO_ACCOUNT_STEP_SHARE";

// Whether the journey puts the step's project folder on a network share (its lock calls
// answered as one answers them).
bool onShare()
{
    return qEnvironmentVariable(kShareVariable) == u"1"_s;
}
constexpr uid_t kAccountA = 64111, kAccountB = 64112;
constexpr gid_t kOwnGroupA = 64111, kOwnGroupB = 64112, kSharedGroup = 64110;

uid_t ownerOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// Runs one of the steps below in this test binary started again as the account (its own
// group first, then the shared one, and the umask), in a home of the account's own.
int runAsAccount(const QString &step, uid_t user, gid_t own, mode_t mask, const QString &home,
                 const QMap<QString, QString> &told)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"KALVIO_OWN_HOME"_s);
    environment.insert(u"TMPDIR"_s, home);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    for (auto it = told.cbegin(); it != told.cend(); ++it)
        environment.insert(it.key(), it.value());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([user, own, mask] {
        const gid_t groups[] = {own, kSharedGroup};
        if (::setgroups(2, groups) != 0 || ::setgid(own) != 0 || ::setuid(user) != 0)
            std::_Exit(97);
        ::umask(mask);
    });
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=SharedProjectAccountStep."_s + step});
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished(10000);
        ADD_FAILURE() << "the step " << step.toStdString() << " hung";
        return -1;
    }
    const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 100;
    if (code != 0)
        ADD_FAILURE() << step.toStdString() << " as account " << user << ":\n"
                      << child.readAll().toStdString();
    return code;
}

} // namespace

// Account A makes the project Office in the shared location through File → New, saves
// it, and then either ends cleanly (File → Exit) or crashes with the project open (its
// lock and the project file's unclean end left behind).
TEST(SharedProjectAccountStep, AMakesTheProject)
{
    const QString location = qEnvironmentVariable(kLocationVariable);
    if (location.isEmpty())
        GTEST_SKIP() << "a step of SharedProjectJourney.AnotherAccountOpensTheProjectAndWritesItsFiles";
    constexpr int kExit = 57665;
    std::optional<LockFileTexts::FakedLockCalls> share;
    if (onShare())
        share.emplace(LockFileTexts::networkShareFlock);
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Office"_s, Steps::peopleCsv(3), location), nullptr);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    if (qEnvironmentVariable(kCrashVariable) == u"1"_s) {
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    run.end();
}

// Account B opens A's project through File → Open and ends with File → Exit, its work
// saved. Where the journey names a refused folder, only its one box may come.
TEST(SharedProjectAccountStep, BOpensTheProject)
{
    const QString project = qEnvironmentVariable(kProjectVariable);
    if (project.isEmpty())
        GTEST_SKIP() << "a step of SharedProjectJourney.AnotherAccountOpensTheProjectAndWritesItsFiles";
    constexpr int kExit = 57665;
    const QString refused = qEnvironmentVariable(kRefusedVariable);
    std::optional<LockFileTexts::FakedLockCalls> share;
    if (onShare())
        share.emplace(LockFileTexts::networkShareFlock);
    AssembledProgram run;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(run.start());
    if (qEnvironmentVariable(kCrashVariable) == u"1"_s)
        Steps::answerTheChooser(false);
    ASSERT_TRUE(Steps::openFile(run, project));
    if (!refused.isEmpty()) {
        ASSERT_EQ(run.prompt.keys(), QStringList{u"PROJECT_FOLDER_NOT_WRITABLE"_s});
        const QString said = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(refused))) << said.toStdString();
        EXPECT_TRUE(said.contains(Utils::AccountName(kAccountA))) << said.toStdString();
        EXPECT_NE(theVantaDB.m_projectFilePath, project);
    } else {
        // A crash right after a Save may leave nothing to tell of an unclean end.
        const QStringList allowed{u"M0120"_s};
        for (const QString &key : run.prompt.keys())
            EXPECT_TRUE(allowed.contains(key)) << run.prompt.keys().join(u',').toStdString();
        EXPECT_EQ(theVantaDB.m_projectFilePath, project);
        EXPECT_EQ(Steps::printedMarksByName().size(), 3);
    }
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    run.end();
}

// Two accounts of one group share a project folder: a world-writable one, a group folder
// with the set-group-ID bit, a sticky one, on a local disk or a network share (its lock
// calls faked in both accounts' programs). A made the project (umask 022) and crashed or
// ended cleanly; B (umask 022 or 077) opens it. The Backup folder and its copies took A's
// umask, so B's open ended in the backup copies' box, which ends the program. Now B opens
// it without a box but the unclean end's, and what B's open and Save write anew (the
// project file and its Backup copy) are B's. An earlier version's Backup folder of A
// (drwxr-xr-x) is named in one box with its owner. Only root can be two accounts.
TEST(SharedProjectJourney, AnotherAccountOpensTheProjectAndWritesItsFiles)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need root to become them";
    const struct
    {
        const char *name;
        mode_t location;
        bool crashed;
        mode_t umaskB;
        bool share = false;
        bool earlierBackup = false;
    } cases[] = {
        {"folder everyone writes, A crashed, B umask 022", 0777, true, 022},
        {"folder everyone writes, A closed, B umask 077", 0777, false, 077},
        {"group folder with set-group-ID, A crashed, B umask 077", 02775, true, 077},
        {"group folder with set-group-ID, A closed, B umask 022", 02775, false, 022},
        {"sticky folder everyone writes, A crashed, B umask 022", 01777, true, 022},
        {"sticky folder everyone writes, A closed, B umask 077", 01777, false, 077},
        {"on a network share: folder everyone writes, A crashed, B umask 077", 0777, true, 077, true},
        {"on a network share: group folder with set-group-ID, A crashed, B umask 022", 02775, true, 022, true},
        {"on a network share: sticky folder everyone writes, A closed, B umask 077", 01777, false, 077, true},
        {"group folder, A's Backup folder of an earlier version", 02775, false, 022, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0755), 0);
        // The shared location as an administrator sets it up; a home for each account.
        const QString location = temp.file(u"Cards"_s);
        const QString homeA = temp.file(u"homeA"_s), homeB = temp.file(u"homeB"_s);
        for (const auto &[folder, owner, group, mode] :
             {std::tuple{location, uid_t(0), kSharedGroup, c.location}, std::tuple{homeA, kAccountA, kOwnGroupA, mode_t(0700)},
              std::tuple{homeB, kAccountB, kOwnGroupB, mode_t(0700)}}) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), owner, group), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        }
        const QString crash = c.crashed ? u"1"_s : u"0"_s;
        const QString share = c.share ? u"1"_s : u"0"_s;
        ASSERT_EQ(runAsAccount(u"AMakesTheProject"_s, kAccountA, kOwnGroupA, 022, homeA,
                               {{QString::fromLatin1(kLocationVariable), location},
                                {QString::fromLatin1(kCrashVariable), crash},
                                {QString::fromLatin1(kShareVariable), share}}),
                  0);
        const QString folder = location + u"/Office"_s;
        const QString project = folder + u"/Office.vdq"_s;
        ASSERT_TRUE(QFileInfo::exists(project)) << "A made no project";
        ASSERT_EQ(ownerOf(folder + u"/Backup/Office.vdq"_s), kAccountA);
        QString refused;
        if (c.earlierBackup) {
            // An earlier version made the Backup folder and its copies with A's umask alone.
            refused = folder + u"/Backup"_s;
            ASSERT_EQ(::chmod(QFile::encodeName(refused).constData(), 0755), 0);
        }
        const QByteArray projectBefore = bytesOf(project);
        EXPECT_EQ(runAsAccount(u"BOpensTheProject"_s, kAccountB, kOwnGroupB, c.umaskB, homeB,
                               {{QString::fromLatin1(kProjectVariable), project},
                                {QString::fromLatin1(kCrashVariable), crash},
                                {QString::fromLatin1(kShareVariable), share},
                                {QString::fromLatin1(kRefusedVariable), refused}}),
                  0);
        if (c.earlierBackup) {
            EXPECT_EQ(bytesOf(project), projectBefore) << "the refused open wrote the project file";
            EXPECT_EQ(ownerOf(folder + u"/Backup/Office.vdq"_s), kAccountA);
        } else {
            EXPECT_EQ(ownerOf(project), kAccountB) << "B's open did not write the project file";
            EXPECT_EQ(ownerOf(folder + u"/Backup/Office.vdq"_s), kAccountB) << "B's Save made no Backup copy";
        }
    }
}
