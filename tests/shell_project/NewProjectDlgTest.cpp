// The New Project dialog: its look in English and Japanese, the fixed Tab cycle, the
// name's length limit, and a failed creation that shows the dialog again with the
// operator's entries.

#include "ProjectFixture.h"
#include "WidgetShot.h"

#include "shell/project/ui/CNewProjectDlg.h"

#include "foundation/texts/LanguagePack.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Looks a child up by its object name, which this dialog gives as a number in text form. The type
// takes part in the match, so a widget with the right name but another class gives nullptr and a
// failed expectation that prints the id. The default QWidget is enough where only focus or the
// enabled state matters.
template <typename T = QWidget>
T *control(CNewProjectDlg &dialog, const char *id)
{
    T *found = dialog.findChild<T *>(QString::fromLatin1(id));
    EXPECT_NE(found, nullptr) << id;
    return found;
}

} // namespace

TEST_F(ProjectFixture, NewProjectDialogScreenshots)
{
    // An empty pack path means no pack is loaded, and the built-in English caption is expected.
    const struct {
        const char *shot;
        QString pack;
        QString caption;
    } languages[] = {
        {"new_project_eng", QString(), QStringLiteral("New Project")},
        {"new_project_jpn", TestPaths::japanesePack(), QStringLiteral("新しいプロジェクト")},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        // Declared before the dialog and loaded before its construction, so the caption comes out
        // in that language; locals are destroyed in reverse order, so the pack also outlives the
        // dialog in each pass.
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CNewProjectDlg dialog(ops);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), language.caption);
        // The name box starts with this as real text, not as a placeholder hint, so text() returns
        // it.
        EXPECT_EQ(control<QLineEdit>(dialog, "1825")->text(), QStringLiteral("<Enter_Name>"));
        EXPECT_TRUE(control<QLineEdit>(dialog, "1824")->text().endsWith(QDir::separator()));
        EXPECT_FALSE(control(dialog, "1555")->isEnabled());
        EXPECT_FALSE(WidgetShot::save(&dialog, QString::fromLatin1(language.shot)).isNull());
    }
}

// Tab reaches every control in the dialog's order, the pickers and the Import VDZ box
// included, passing over only the import box and its picker while they are off; Shift+Tab
// goes the other way.
TEST_F(ProjectFixture, NewProjectDialogTabVisitsEveryControlInOrderSkippingOnlyDisabledOnes)
{
    // Focus starts on 1825, so each order ends there and proves that the cycle closes: six presses
    // with import off, eight with it on. The backwards row is the import-on cycle read in reverse
    // from the same start.
    const struct {
        const char *what;
        bool importOn;
        Qt::Key key;
        QStringList order;
    } cases[] = {
        {"import off", false, Qt::Key_Tab, QStringLiteral("1824 1558 1653 1559 1530 1825").split(u' ')},
        {"import on", true, Qt::Key_Tab, QStringLiteral("1824 1558 1780 1555 1653 1559 1530 1825").split(u' ')},
        {"import on, backwards", true, Qt::Key_Backtab, QStringLiteral("1530 1559 1653 1555 1780 1558 1824 1825").split(u' ')},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        CNewProjectDlg dialog(ops);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Set before the first key press, because the box decides whether 1780 and 1555 can take
        // focus.
        control<QCheckBox>(dialog, "1653")->setChecked(row.importOn);
        control(dialog, "1825")->setFocus();
        QStringList seen;
        // Each press goes to whichever widget holds focus now, not to the expected one, so a wrong
        // hop shows in the rest of the recorded list.
        for (qsizetype i = 0; i < row.order.size(); ++i) {
            ASSERT_NE(dialog.focusWidget(), nullptr);
            QTest::keyClick(dialog.focusWidget(), row.key, row.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            seen << (dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString());
        }
        EXPECT_EQ(seen, row.order);
    }
}

TEST_F(ProjectFixture, NewProjectDialogCutsTheNameAndShowsAFailureAgainWithTheEntries)
{
    TempFolder place;
    // Made beforehand so that the second case's name collides with an existing folder.
    ASSERT_TRUE(QDir().mkpath(place.file(QStringLiteral("Staff"))));
    struct Case
    {
        const char *what;
        QString typed;
        QString kept;
        QString key;
    };
    // 300 typed characters are cut to 255, which with the four of ".vdq" makes a file name of 259,
    // past the usual limit of 255.
    const QList<Case> cases{
        {"name cut to 255 and too long for its project file", QString(300, u'n'), QString(255, u'n'),
         QStringLiteral("M0030")},
        {"folder exists", QStringLiteral("Staff"), QStringLiteral("Staff"), QStringLiteral("M0028")},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        CNewProjectDlg dialog(ops);
        dialog.show();
        auto *name = control<QLineEdit>(dialog, "1825");
        auto *location = control<QLineEdit>(dialog, "1824");
        name->setText(row.typed);
        location->setText(place.path());
        // Leaves only this attempt's messages, so the exact comparison below also catches a second
        // box.
        prompt.clear();
        // Return in the name box runs OK.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(prompt.keys(), QStringList{row.key});
        EXPECT_TRUE(dialog.isVisible());
        // 0 is also the result of a dialog not yet finished; together with the visibility check it
        // shows that the failure did not close it.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(name->text(), row.kept);
        EXPECT_EQ(location->text(), place.path());
        // A failed creation must leave no project open and no busy state behind, or the next
        // attempt would start from them.
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::NothingOpen);
        EXPECT_FALSE(BusyState::instance().isBusy());
    }
}

TEST_F(ProjectFixture, NewProjectDialogCreatesAndOpensTheProjectWithTheCurrentOrAnImportedDesign)
{
    // Three rectangles, the count that tells the imported design from the current one, which has
    // none.
    const QString imported = writeDesign(QStringLiteral("import/Three.vdz"), false, 3);
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "imported design" : "current design");
        // The previous pass leaves its project open; each pass starts closed and in a fresh
        // folder, so the same name "Badge" does not collide.
        ops.CloseProject();
        TempFolder place;
        CNewProjectDlg dialog(ops);
        dialog.show();
        control<QLineEdit>(dialog, "1825")->setText(QStringLiteral("Badge"));
        // Doubled separators typed into the location are taken as single ones.
        control<QLineEdit>(dialog, "1824")->setText(QString(place.path()).replace(u'/', QStringLiteral("\\\\")));
        control<QCheckBox>(dialog, "1653")->setChecked(import);
        if (import)
            control<QLineEdit>(dialog, "1780")->setText(imported);
        prompt.clear();
        // Calls the OK handler directly instead of pressing a key; if it fails, the keys of the
        // messages shown are printed as the reason.
        EXPECT_TRUE(dialog.OnBnClickedBtnSetProject()) << prompt.keys().join(u',').toStdString();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const QString folder = place.file(QStringLiteral("Badge"));
        for (const char *file : {"/Badge.vdq", "/Badge.vdz", "/Badge.db", "/Backup"})
            EXPECT_TRUE(QFileInfo::exists(folder + QString::fromLatin1(file))) << file;
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(frame.title, QStringLiteral("Badge.vdq"));
        EXPECT_EQ(rectangles(), import ? 3 : 0);
    }
}
