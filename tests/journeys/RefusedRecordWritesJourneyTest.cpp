// A record command whose write the card database refuses is told: Mark as Printed,
// Clear Printed Mark and Delete Card each show a box naming every chosen record and the
// database's reason, and the card database and the record grid stay as they were (the
// write is one transaction: all or nothing). A trigger refuses the writes, as a card
// database another tool guards does; root ignores file permissions, a trigger it does not.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "platform/ui/RibbonBar.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QMessageBox>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kLanguage = 1315, kJapanese = 1234;
constexpr int kMarkPrinted = 1173, kClearPrinted = 1174, kDeleteCard = 1167;
constexpr int kNameColumn = 3;
const QString kRule = u"cards are kept as they are for the audit"_s;

struct RefusedCommand
{
    const char *name;
    int command;
    QString question; // the key of the question OK answers; empty for the delete's own
    QString refusal;
};

// Each person's printed mark, as the card database holds it.
QMap<QString, QString> marksInFile()
{
    return Steps::printedMarksByName();
}

struct GridRow
{
    QString name;
    quint32 colour;
    bool operator==(const GridRow &) const = default;
};

QList<GridRow> gridRows(SpreadList &grid)
{
    QList<GridRow> rows;
    for (int row = 2; row < grid.rows(); ++row)
        rows.append({grid.textMatrix(row, kNameColumn), quint32(grid.GetRowBackColor(row))});
    return rows;
}

bool guardCards(const QString &table)
{
    SQLiteWrapper &db = theVantaDB.cardDatabase();
    const QString literal = u"'"_s + kRule + u"'"_s;
    const QString quoted = SqlText::quoteIdentifier(table);
    return db.PrepareQuery(u"CREATE TRIGGER keep_changes BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, %2); END"_s.arg(
               quoted, literal))
           && db.PrepareQuery(u"CREATE TRIGGER keep_records BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, %2); END"_s.arg(
                  quoted, literal));
}

} // namespace

TEST(RefusedRecordWritesJourney, EachRefusedRecordCommandNamesItsRecordsAndTheReasonAndChangesNothing)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Audit"_s, Steps::peopleCsv(6));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows(), 6 + 2);

    // Two records printed before the guard came: Clear Printed Mark has marks to clear.
    Steps::chooseRows(*grid, 3, 4);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kMarkPrinted));
    ASSERT_EQ(marksInFile().values().count(u"*"_s), 2);
    ASSERT_TRUE(guardCards(theVantaDB.m_tableName));

    const QList<RefusedCommand> commands{
        {"Mark as Printed", kMarkPrinted, u"M0049"_s, u"RECORDS_NOT_MARKED_PRINTED"_s},
        {"Clear Printed Mark", kClearPrinted, u"M0048"_s, u"RECORDS_MARK_NOT_CLEARED"_s},
        {"Delete Card", kDeleteCard, QString(), u"RECORDS_NOT_DELETED"_s},
    };
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jpn" : "eng");
        const QString language = japanese ? u"jpn"_s : u"eng"_s;
        if (japanese) {
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
            ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
            grid = Steps::recordGrid(run);
        }
        for (const RefusedCommand &command : commands) {
            SCOPED_TRACE(command.name);
            // The second time too: a refusal leaves nothing behind that changes the next.
            for (int time = 1; time <= 2; ++time) {
                SCOPED_TRACE(time);
                Steps::chooseRows(*grid, 2, 5);
                QList<qint64> keys;
                for (int row = 2; row <= 5; ++row)
                    keys.append(theVantaDB.GetRecordIndex(row));
                const QMap<QString, QString> fileBefore = marksInFile();
                const QList<GridRow> gridBefore = gridRows(*grid);

                run.prompt.clear();
                run.prompt.setAnswer(PromptButton::Ok);
                ASSERT_TRUE(Hands::click(run.ribbon(), command.command));
                ASSERT_EQ(run.prompt.keys(), (QStringList{command.question, command.refusal}));

                const PromptRequest refusal = run.prompt.requests().last();
                EXPECT_EQ(refusal.kind, PromptKind::Error);
                const QString text = Utils::PromptText(refusal);
                const QString reason = Utils::PromptText({PromptKind::Error, u"DATABASE_REASON_RULE"_s, {kRule}});
                EXPECT_TRUE(text.contains(reason + (japanese ? u"。"_s : u"."_s))) << text.toStdString();
                for (const qint64 key : keys) {
                    const QString line = Utils::PromptText({PromptKind::Error, u"RECORD_LINE"_s, {QString::number(key)}});
                    EXPECT_TRUE(text.split(u'\n').contains(line)) << line.toStdString() << " missing: " << text.toStdString();
                }
                EXPECT_EQ(marksInFile(), fileBefore) << "the card database changed";
                Steps::runEventsBriefly();
                EXPECT_TRUE(gridRows(*grid) == gridBefore) << "the grid changed";

                if (time == 1) {
                    const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
                    box->show();
                    QApplication::processEvents();
                    WidgetShot::save(box.get(), u"refused_"_s + command.refusal.toLower() + u"_"_s + language);
                }
            }
        }
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
