// The concatenation dialog of the imports and the field matching dialog: what each
// leaves in the database manager, the kinds they refuse, and both on screen in English
// and Japanese.

#include "ProjectFixture.h"

#include "database/ui/CConcatDlg.h"
#include "database/ui/CConnectFieldDlg.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/LanguagePack.h"

#include "WidgetShot.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

using FieldDialogsTest = ProjectFixture;

// The constructor's text lists the columns, parted by "#", each as name and type. All three appear
// in the source list; Photo is turned away only when it is added.
TEST_F(FieldDialogsTest, ConcatenationListsEachTextColumnOnce)
{
    const struct
    {
        const char *what;
        QStringList picks;
        QString text;
    } cases[] = {
        {"nothing listed gives the empty text", {}, QString()},
        {"one column", {u"Name"_s}, u"=CON(Name)"_s},
        {"in the order picked, a repeat not taken", {u"City"_s, u"Name"_s, u"City"_s}, u"=CON(City,Name)"_s},
        {"a picture column is not taken", {u"Photo"_s, u"Name"_s}, u"=CON(Name)"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A leftover value, so the row without picks shows that OK stores the empty text rather
        // than leaving the member alone.
        db.m_lastConcatenation = u"stale"_s;
        CConcatDlg dialog(db, u"Name:String#Photo:Image#City:String"_s);
        ASSERT_EQ(dialog.sourceList()->count(), 3);
        for (const QString &pick : c.picks) {
            dialog.sourceList()->setCurrentText(pick);
            ControlIds::find<QPushButton>(&dialog, CConcatDlg::AddId)->click();
        }
        ControlIds::find<QPushButton>(&dialog, CConcatDlg::OkId)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(db.m_lastConcatenation, c.text);
    }
}

// A plain QDialog is closed by Escape, and Return presses its default button. Here both keys must
// leave the dialog open; closing the window still counts as a cancel.
TEST_F(FieldDialogsTest, ConcatenationIgnoresReturnAndEscape)
{
    CConcatDlg dialog(db, u"Name:String"_s);
    dialog.show();
    // The keys are cast to int so that a failed check prints the key's number.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        QTest::keyClick(&dialog, Qt::Key(key));
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
    dialog.close();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(FieldDialogsTest, ConcatenationDialogOnScreen)
{
    const struct
    {
        const char *shot;
        QString pack;
        QString title;
    } languages[] = {
        {"concat_dialog_eng", QString(), u"Concatenate Fields"_s},
        {"concat_dialog_jpn", TestPaths::japanesePack(), u"フィールドの連結"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        // Loaded before the dialog is built, so its texts come up in that language. Being declared
        // first, the pack also outlives the dialog in each pass. An empty path loads nothing and
        // leaves the English texts.
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CConcatDlg dialog(db, u"Name:String#Photo:Image#City:String"_s);
        dialog.sourceList()->setCurrentText(u"City"_s);
        // Puts a column into the result, so the screenshot shows the dialog in use.
        dialog.addChosen();
        // The dialog is not shown here, so it is given its laid-out size before the picture is
        // taken.
        dialog.adjustSize();
        EXPECT_EQ(dialog.windowTitle(), language.title);
        EXPECT_FALSE(WidgetShot::save(&dialog, QString::fromLatin1(language.shot)).isNull());
    }
}

class ConnectFieldTest : public ProjectFixture
{
protected:
    // One text and one image field, each bound to a column of its kind, and Note as a free text
    // column to choose. The table must exist before CheckDBFieldInfo reads its columns.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(db.OpenDatabase());
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, "
                                                   "PRTINFO TEXT, a TEXT, Note TEXT, Photo BLOB, Photo_CONFIG TEXT)"_s));
        ASSERT_TRUE(db.CheckDBFieldInfo());
        db.m_designFields = {{u"A"_s, 32}, {u"Photo"_s, 16}};
        db.m_bindings = {{u"A"_s, u"a"_s, 100, 10, 10, 0}, {u"Photo"_s, u"Photo"_s, 120, 11, 11, 0}};
    }
};

TEST_F(ConnectFieldTest, ShowsEachFieldWithItsColumnAndTheTableBeside)
{
    CConnectFieldDlg dialog(db);
    SpreadList *match = dialog.matchGrid();
    // A heading row and one row for each of the two design fields, so row 1 is A and row 2 is
    // Photo.
    ASSERT_EQ(match->rows(), 3);
    EXPECT_EQ(match->textMatrix(0, 1), u"VDZ Field"_s);
    EXPECT_EQ(match->textMatrix(0, 2), u"DB Field"_s);
    // Only columns a field can be bound to are offered: the record's index, its print columns and
    // Photo_CONFIG, which goes with Photo, are left out.
    EXPECT_EQ(match->GetColComboList(2), u"a|Note|Photo"_s);
    EXPECT_EQ(match->textMatrix(1, 1), u"A"_s);
    EXPECT_EQ(match->textMatrix(1, 2), u"a"_s);
    EXPECT_EQ(match->textMatrix(2, 2), u"Photo"_s);
    EXPECT_TRUE(match->selectedRowList().isEmpty());

    SpreadList *columns = dialog.columnList();
    // One heading, then three rows for each of the three columns: name, type and an empty gap, 1 +
    // 3 * 3 = 10. Row 4 is therefore the name of the second column, Note, and row 6 the gap after
    // it.
    ASSERT_EQ(columns->rows(), 10);
    const QStringList expected = {u"DB Field"_s, u"a"_s, u"String Type"_s, QString(), u"Note"_s, u"String Type"_s,
                                  QString(), u"Photo"_s, u"Image Type"_s, QString()};
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(columns->textMatrix(row, 0), expected[row]) << row;
    EXPECT_EQ(columns->cellBackColor(4, 0), CConnectFieldDlg::kColumnNameColour);
    // The gap row is as thin as the grid can draw it (40 twips, a few pixels).
    EXPECT_LT(columns->rowHeight(6), columns->rowHeight(5) / 4);
}

// A refused choice returns false, puts the earlier column back in the cell and shows one message
// that begins with the field's name. An accepted one shows nothing.
TEST_F(ConnectFieldTest, AChoiceOfTheWrongKindIsRefusedAtOnce)
{
    const struct
    {
        const char *what;
        int row;
        QString column;
        bool taken;
        QString message; // the box's text begins so
        QString after;
    } cases[] = {
        {"a text field to an image column", 1, u"Photo"_s, false, u"[A] "_s, u"a"_s},
        {"an image field to a text column", 2, u"Note"_s, false, u"[Photo] "_s, u"Photo"_s},
        {"a text field to another text column", 1, u"Note"_s, true, QString(), u"Note"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row from the bindings in db, so a choice made in one row is not the
        // starting point of the next.
        CConnectFieldDlg dialog(db);
        prompts.clear();
        EXPECT_EQ(dialog.choose(c.row, c.column), c.taken);
        EXPECT_EQ(dialog.matchGrid()->textMatrix(c.row, 2), c.after);
        if (c.taken) {
            EXPECT_TRUE(prompts.requests().isEmpty());
        } else {
            ASSERT_EQ(prompts.requests().size(), 1);
            // The field's name is the first argument of the message, in brackets, so the check
            // does not depend on the message's wording.
            EXPECT_TRUE(prompts.requests().first().arguments.value(0).startsWith(c.message));
        }
    }
    // Long text columns are text columns.
    EXPECT_TRUE(CConnectFieldDlg::kindsMatch(10, 12));
    // 10 is text, 11 image and 12 long text: a text field may take a long text column, an image
    // field may not.
    EXPECT_FALSE(CConnectFieldDlg::kindsMatch(11, 12));
}

// Only the first row is changed, so Photo must come out as it was, and the design list keeps its
// order beside the new column list. A save that works shows no message.
TEST_F(ConnectFieldTest, MatchFieldsStoresTheChoicesWithTheProject)
{
    CConnectFieldDlg dialog(db);
    ASSERT_TRUE(dialog.choose(1, u"Note"_s));
    dialog.matchFields();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.m_bindings[0].tableField, u"Note"_s);
    EXPECT_EQ(key(u"BIND"_s, u"TBL_Fields"_s), u"Note|Photo"_s);
    EXPECT_EQ(key(u"BIND"_s, u"VDZ_Fields"_s), u"A|Photo"_s);
    EXPECT_TRUE(prompts.requests().isEmpty());
}

TEST_F(ConnectFieldTest, AFailedSaveSaysSo)
{
    // The project file's place is taken by a folder: the save cannot write it.
    QDir().mkpath(db.m_projectFilePath);
    CConnectFieldDlg dialog(db);
    // Nothing was chosen, yet the lists are still written, so the failure is reported even for an
    // unchanged match.
    dialog.matchFields();
    EXPECT_EQ(prompts.keys(), QStringList{u"M0109"_s});
}

// The dialog is told apart by the text of its match button, not by its title, to show that the
// pack reached the controls.
TEST_F(ConnectFieldTest, OnScreen)
{
    const struct
    {
        const char *shot;
        QString pack;
        QString match;
    } languages[] = {
        {"connect_field_dialog_eng", QString(), u"Match Fields"_s},
        {"connect_field_dialog_jpn", TestPaths::japanesePack(), u"フィールドを対応付け"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CConnectFieldDlg dialog(db);
        dialog.show();
        EXPECT_EQ(ControlIds::find<QPushButton>(&dialog, CConnectFieldDlg::MatchId)->text(), language.match);
        EXPECT_FALSE(WidgetShot::save(&dialog, QString::fromLatin1(language.shot)).isNull());
    }
}

} // namespace
