// A list of marks kept beside the project is this project's by its project and card
// database names; whatever became of the Backup copies since (a refresh, a trigger
// dropped by hand) its marks are set card by card, only where the record holds what its
// card was printed with. A card whose record holds other values is named, never marked.

#include "ProjectFixture.h"

#include "database/PrintedSinceBackup.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"

#include "PrintedMarksRefused.h"

#include <QFile>
#include <QFileInfo>

namespace {

using namespace Qt::StringLiterals;

bool runOn(const QString &path, const QString &sql)
{
    SQLiteWrapper database;
    if (!database.Open(path, theVantaDB.m_tableName))
        return false;
    const bool done = database.PrepareQuery(sql.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)));
    database.Close();
    return done;
}

QString markOf(qint64 index)
{
    QString mark = u"(none)"_s;
    theVantaDB.cardDatabase().ExcuseQuery(
        u"SELECT coalesce(PRTMARK, '') FROM %1 WHERE INDEX_ = %2"_s.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)).arg(index),
        [&](const QStringList &, const QStringList &row) { mark = row.value(0); });
    return mark;
}

using PendingMarksOwner = ProjectFixture;

} // namespace

TEST_F(PendingMarksOwner, MarksKeptBeforeTheBackupCopiesChangedAreSetCardByCard)
{
    const struct
    {
        const char *what;
        // After the close that kept the list: what became of the two card databases.
        bool dropInWorking;
        bool dropInBackup;
        bool refreshBackup; // the working database copied over the Backup copy
    } cases[] = {
        {"the trigger dropped from both databases", true, true, false},
        {"a Backup refresh the list's rewrite did not follow", true, false, true},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString vdq = makeProject(u"Own%1"_s.arg(++round));
        ASSERT_EQ(ops.OpenProject(vdq), 1);
        const QString working = theVantaDB.m_databasePath, backup = theVantaDB.m_backupDatabasePath;
        ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(
            u"INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO) VALUES (1, '', 'Ada'), (2, '', 'Bob'), (3, '', 'Cy')"_s.arg(
                SqlText::quoteIdentifier(theVantaDB.m_tableName))));
        ASSERT_TRUE(ops.saveProjectFiles());
        // Ada and Cy printed in the session; Cy's card was printed as "Cyd", which her
        // record never held.
        theVantaDB.printedSinceBackup().printed(1, PrintedSinceBackup::Values{{u"PRTINFO"_s, false, u"Ada"_s, {}}});
        theVantaDB.printedSinceBackup().printed(3, PrintedSinceBackup::Values{{u"PRTINFO"_s, false, u"Cyd"_s, {}}});
        ASSERT_TRUE(refusePrintedMarks(backup, theVantaDB.m_tableName, u"marks refused"_s));
        model.SetModifiedFlag(true);
        prompt.setAnswer(PromptButton::Cancel);
        ASSERT_TRUE(ops.prepareClose());
        ASSERT_TRUE(QFileInfo::exists(theVantaDB.pendingMarksPath()));
        ops.CloseProject();

        if (c.dropInWorking)
            ASSERT_TRUE(runOn(working, u"DROP TRIGGER no_marks"_s));
        if (c.dropInBackup)
            ASSERT_TRUE(runOn(backup, u"DROP TRIGGER no_marks"_s));
        if (c.refreshBackup) {
            ASSERT_TRUE(QFile::remove(backup));
            ASSERT_TRUE(QFile::copy(working, backup));
        }

        prompt.clear();
        ASSERT_EQ(ops.OpenProject(vdq), 1);
        EXPECT_FALSE(prompt.keys().contains(u"PENDING_MARKS_SET_ASIDE"_s)) << prompt.keys().join(u' ').toStdString();
        ASSERT_TRUE(prompt.keys().contains(u"PENDING_MARKS_SET_AT_OPEN"_s)) << prompt.keys().join(u' ').toStdString();
        EXPECT_EQ(markOf(1), u"*"_s);
        EXPECT_EQ(markOf(3), QString()) << "a card the record never held was marked";
        const QString text = Utils::PromptText(prompt.requests().value(prompt.keys().indexOf(u"PENDING_MARKS_SET_AT_OPEN"_s)));
        EXPECT_TRUE(text.contains(u"Cyd"_s)) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(theVantaDB.pendingMarksPath()));
        ops.CloseProject();
    }
}
