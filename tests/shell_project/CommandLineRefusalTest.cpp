// A project named on the command line that is refused ends the program: whatever refuses
// it, the box says so and names the project's file, once. Opened from the window, the
// same refusal says nothing of an end. Each test runs alone in a child process, so an
// open that blocks fails it.

#include "ProjectFixture.h"

#include "ChildProcess.h"
#include "FifoGuard.h"
#include "LockFileTexts.h"
#include "ProgramTexts.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace LockFileTexts;

namespace {

constexpr int kHangGuardSeconds = 60;

// Runs the statements in order and gives up at the first that fails. The assertions only leave
// this function, so a caller has to check for a fatal failure itself, as the loop over the cases
// does.
void changeTable(const QString &database, const QString &table, const QStringList &statements)
{
    SQLiteWrapper cards;
    ASSERT_TRUE(cards.Open(database, table));
    for (const QString &statement : statements)
        ASSERT_TRUE(cards.PrepareQuery(statement)) << statement.toStdString();
    cards.Close();
}

class CommandLineRefusal : public ProjectFixture
{
protected:
    // Returns false in the process that only had the test run in a child, and true in the one that
    // is to run the body. Each test therefore starts with this call and returns at once on false;
    // the texts are loaded only where the body runs.
    bool alone()
    {
        if (ChildProcess::ranAloneWithin(kHangGuardSeconds))
            return false;
        m_texts.emplace(0);
        EXPECT_TRUE(m_texts->loaded());
        return true;
    }

private:
    std::optional<ProgramTexts> m_texts;
};

} // namespace

TEST_F(CommandLineRefusal, EveryRefusalSaysTheProgramEndsAndNamesTheProjectsFile)
{
    if (!alone())
        return;
    const QString otherHost = u"front-desk-pc"_s;
    // These live outside the cases because a refusal has to last after its lambda returns, through
    // both ways of opening the project.
    std::unique_ptr<Holder> holder;
    std::unique_ptr<FakedLockCalls> faked;
    std::unique_ptr<FifoGuard> fifo;
    const struct
    {
        const char *what;
        std::function<void(const QString &project)> refuse;
        QString key;
    } cases[] = {
        {"a key held twice",
         [&](const QString &project) {
             const QString db = QFileInfo(project).path() + u"/"_s + QFileInfo(project).completeBaseName() + u".db"_s;
             const QString table = QFileInfo(project).completeBaseName() + u"_tbl"_s;
             // CREATE TABLE AS SELECT copies columns and rows but no primary key or unique
             // constraint. The rebuilt table therefore accepts two rows with INDEX_ 1, which a
             // table with its key would refuse.
             changeTable(db, table, {u"CREATE TABLE loose AS SELECT * FROM %1"_s.arg(table), u"DROP TABLE %1"_s.arg(table),
                                     u"ALTER TABLE loose RENAME TO %1"_s.arg(table),
                                     u"INSERT INTO %1 (INDEX_) VALUES (1), (1)"_s.arg(table)});
         },
         u"CARD_TABLE_KEYS_REFUSED"_s},
        {"a view in the card table's place",
         [&](const QString &project) {
             const QString db = QFileInfo(project).path() + u"/"_s + QFileInfo(project).completeBaseName() + u".db"_s;
             const QString table = QFileInfo(project).completeBaseName() + u"_tbl"_s;
             // The view answers the same SELECT under the table's name, so a check that merely
             // reads rows wouldn't notice the difference.
             changeTable(db, table, {u"ALTER TABLE %1 RENAME TO rows_kept"_s.arg(table),
                                     u"CREATE VIEW %1 AS SELECT * FROM rows_kept"_s.arg(table)});
         },
         u"CARD_TABLE_KEYS_REFUSED"_s},
        {"the design missing",
         [&](const QString &project) {
             ASSERT_TRUE(QFile::remove(QFileInfo(project).path() + u"/"_s + QFileInfo(project).completeBaseName() + u".vdz"_s));
         },
         u"M0055"_s},
        {"the card database no database at all",
         [&](const QString &project) {
             ASSERT_TRUE(write(QFileInfo(project).path() + u"/"_s + QFileInfo(project).completeBaseName() + u".db"_s,
                               QByteArray(4096, 'x')));
         },
         u"CARD_DATABASE_UNUSABLE"_s},
        {"a FIFO in the lock's place",
         [&](const QString &project) {
             // Opening a FIFO for reading normally blocks until a writer comes, so an open that
             // doesn't look at the file's kind first would run into the hang guard.
             fifo = std::make_unique<FifoGuard>(lockOf(project));
             ASSERT_TRUE(fifo->made());
         },
         u"PROJECT_LOCK_NOT_A_FILE"_s},
        {"a lock held on another computer",
         [&](const QString &project) {
             ASSERT_TRUE(write(lockOf(project), lockText(4242, otherHost, "0123456789abcdef0123456789abcdef")));
             holder = std::make_unique<Holder>(lockOf(project));
             ASSERT_TRUE(holder->holds());
         },
         u"PROJECT_HELD_ELSEWHERE"_s},
        {"a lock held in another window here",
         [&](const QString &project) {
             // Our own process id and host name make the lock name a process that is alive on this
             // computer.
             ASSERT_TRUE(write(lockOf(project), lockText(::getpid(), QSysInfo::machineHostName())));
             holder = std::make_unique<Holder>(lockOf(project));
             ASSERT_TRUE(holder->holds());
         },
         u"PROJECT_OPEN_ELSEWHERE"_s},
        {"a removal guard held by a copy taking the lock over",
         [&](const QString &project) {
             // Both files carry a crashed copy's text, but only the guard is held. The lock alone
             // could be taken over; the held guard is what makes the answer "being opened".
             ASSERT_TRUE(write(lockOf(project), crashedCopysLock()));
             ASSERT_TRUE(write(guardOf(project), crashedCopysLock()));
             holder = std::make_unique<Holder>(guardOf(project));
             ASSERT_TRUE(holder->holds());
         },
         u"PROJECT_BEING_OPENED"_s},
        {"a share that answers its lock calls with an input/output error",
         [&](const QString &project) {
             ASSERT_TRUE(write(lockOf(project), crashedCopysLock()));
             faked = std::make_unique<FakedLockCalls>(everyLockRefused(EIO));
         },
         u"PROJECT_LOCK_NOT_JUDGED"_s},
    };
    // An empty sentence would be found in every text and make the counts below meaningless.
    const QString ends = Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK");
    ASSERT_FALSE(ends.isEmpty());
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Letters only: the card table is named after the project without its digits.
        const QString project = makeProject(u"Case"_s + QChar(char16_t(u'A' + n++)));
        ASSERT_NO_FATAL_FAILURE(c.refuse(project));
        // The same refused project is opened twice, so the first attempt must leave the cause of
        // the refusal in place for the second.
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(atStart ? "named on the command line" : "opened in the window");
            prompt.clear();
            prompt.setAnswer(PromptButton::Ok);
            EXPECT_FALSE(atStart ? ops.openAtStart(project) : ops.OpenProject(project) != 0);
            ASSERT_FALSE(prompt.requests().isEmpty());
            // Other boxes may come before the refusal, so only the last one is matched with the
            // key. The loop further down makes sure that none of the earlier ones announces the
            // end.
            EXPECT_EQ(prompt.keys().last(), c.key) << prompt.keys().join(u',').toStdString();
            const QString text = Utils::PromptText(prompt.requests().last());
            EXPECT_EQ(text.count(ends), atStart ? 1 : 0) << text.toStdString();
            if (atStart) {
                EXPECT_TRUE(text.endsWith(ends)) << text.toStdString();
                EXPECT_TRUE(text.contains(QDir::toNativeSeparators(project))) << text.toStdString();
            }
            for (qsizetype i = 0; i + 1 < prompt.requests().size(); ++i)
                EXPECT_FALSE(Utils::PromptText(prompt.requests().at(i)).contains(ends));
        }
        // Everything is let go before the next project is made. Faked lock calls left in place
        // would go on failing and refuse the next case for the wrong reason.
        holder.reset();
        faked.reset();
        fifo.reset();
    }
}

// M0055 keeps its own words and names the missing design file on a line of its own.
TEST_F(CommandLineRefusal, AMissingDesignIsNamed)
{
    if (!alone())
        return;
    const QString project = makeProject();
    const QString design = QFileInfo(project).path() + u"/Staff.vdz"_s;
    ASSERT_TRUE(QFile::remove(design));
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(ops.OpenProject(project), 0);
    ASSERT_EQ(prompt.keys(), QStringList{u"M0055"_s});
    // The box's text separates its lines with CR LF. Splitting there lets the path be compared as
    // a whole line, so a path run into the message's own words would fail.
    const QStringList lines = Utils::PromptText(prompt.requests().first()).split(u"\r\n"_s);
    EXPECT_EQ(lines.value(0), Utils::GetMsgString(u"M0055"));
    EXPECT_TRUE(lines.contains(QDir::toNativeSeparators(design))) << lines.join(u'|').toStdString();
}
