// The concatenation dialog of the imports and the field matching dialog: what each
// leaves in the database manager, the kinds they refuse, and both on screen in English
// and Japanese.

#include "ProjectFixture.h"

#include "database/ui/CConcatDlg.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/texts/LanguagePack.h"

#include "WidgetShot.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

using FieldDialogsTest = ProjectFixture;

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

TEST_F(FieldDialogsTest, ConcatenationIgnoresReturnAndEscape)
{
    CConcatDlg dialog(db, u"Name:String"_s);
    dialog.show();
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
        {"concat_dialog_jpn", QStringLiteral(JAPANESE_PACK), u"フィールドの連結"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CConcatDlg dialog(db, u"Name:String#Photo:Image#City:String"_s);
        dialog.sourceList()->setCurrentText(u"City"_s);
        dialog.addChosen();
        dialog.adjustSize();
        EXPECT_EQ(dialog.windowTitle(), language.title);
        EXPECT_FALSE(WidgetShot::save(&dialog, QString::fromLatin1(language.shot)).isNull());
    }
}

} // namespace
