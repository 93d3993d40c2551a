// A project whose card table was replaced by a view of the same name is refused at its
// open from the command line with the view's own reason: the sentence about every
// record needing a key of its own points at the wrong repair for a view and is left out.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "platform/ui/RibbonBar.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSave = 1179, kExit = 57665, kLanguage = 1315, kJapanese = 1234;

} // namespace

TEST(CardTableViewJourney, AViewInTheTablesPlaceIsRefusedWithoutTheKeySentence)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Viewed"_s, "NAME\nAnn\nBen\n"), nullptr);
    const QString project = QDir::cleanPath(theVantaDB.m_projectFilePath);
    const QString database = theVantaDB.m_databasePath;
    const QString table = theVantaDB.m_tableName;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    run.prompt.clear();
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));

    // The table renamed by another tool and a view put in its place.
    {
        SQLiteWrapper cards;
        ASSERT_TRUE(cards.Open(database, table));
        const QString quoted = SqlText::quoteIdentifier(table);
        ASSERT_TRUE(cards.PrepareQuery(u"ALTER TABLE %1 RENAME TO kept_records"_s.arg(quoted)));
        ASSERT_TRUE(cards.PrepareQuery(u"CREATE VIEW %1 AS SELECT * FROM kept_records"_s.arg(quoted)));
        cards.Close();
    }

    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jpn" : "eng");
        if (japanese) {
            // The language chosen in a run of its own; the next run starts in it.
            ASSERT_TRUE(run.start());
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
            run.prompt.setAnswer(PromptButton::Cancel);
            run.frame().close();
            run.end();
        }
        run.prompt.clear();
        EXPECT_FALSE(run.start({project})) << "the program went on without the project it was given";
        ASSERT_EQ(run.prompt.keys(), QStringList{u"CARD_TABLE_KEYS_REFUSED"_s});
        const QString said = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(said.contains(Utils::GetMsgString(u"CARD_TABLE_IS_VIEW"))) << said.toStdString();
        // The key sentence as it follows a key's reason, without the reason.
        const QString keySentence = Utils::PromptText({PromptKind::Error, u"CARD_KEYS_OF_THEIR_OWN"_s, {QString()}}).mid(1).trimmed();
        ASSERT_FALSE(keySentence.isEmpty());
        EXPECT_FALSE(said.contains(keySentence)) << said.toStdString();
        EXPECT_FALSE(said.contains(u"INDEX_"_s)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK"))) << said.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, said);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), u"card_table_is_view_"_s + (japanese ? u"jpn"_s : u"eng"_s));
        run.end();
    }
}
