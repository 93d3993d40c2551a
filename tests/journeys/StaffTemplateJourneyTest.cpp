// A project made from the program's Staff_Landscape sample in the template wizard,
// filled from a text file with long names and departments: the record grid shows each
// name and department whole, in English and in Japanese.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/CImageButton.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "properties/ui/CImageViewer.h"
#include "shell/templates/ui/CTemplateDesignDlg.h"
#include "shell/templates/ui/CTemplateDlg.h"
#include "shell/templates/ui/CTemplateEncodeDlg.h"
#include "shell/templates/ui/CTemplateFinishDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Ids the test passes to the Hands helpers. kNext serves all the way through the wizard: it leaves
// each page and, clicked on the last one, completes the project.
constexpr int kTemplate = 1053, kNext = 1577, kDatabaseTab = 2356;
constexpr int kLanguage = 1315, kEnglish = 1228, kJapanese = 1234;

// The column of the record grid that shows the design field (its name in row 0).
int columnOf(SpreadList &grid, const QString &field)
{
    // Row 0 holds the field names, and the match is exact and case-sensitive. A field without a
    // column gives -1, which callers must check before using it as an index.
    for (int col = 0; col < grid.cols(); ++col)
        if (grid.textMatrix(0, col) == field)
            return col;
    return -1;
}

// Each listed cell's text fits its column as the grid draws it.
void expectWhole(SpreadList &grid, const QStringList &fields, const char *language)
{
    // The label only marks failure messages; the last call passes "reopened" rather than a
    // language.
    SCOPED_TRACE(language);
    const QFontMetrics metrics(grid.font());
    for (const QString &field : fields) {
        const int col = columnOf(grid, field);
        // ASSERT leaves this helper only, so the remaining fields go unchecked while the calling
        // test runs on, already marked as failed.
        ASSERT_GE(col, 0) << field.toStdString() << " has no column";
        // Records start at row 2. A grid with no records would pass without a single check, so the
        // test asserts the row count before it calls this.
        for (int row = 2; row < grid.rows(); ++row) {
            const QString text = grid.textMatrix(row, col);
            // One pixel of border and three of margin at each side.
            const int room = grid.cellRect(row, col).width() - 8;
            // A column 100 pixels wide leaves 92: a text of 92 passes, one of 93 fails. EXPECT
            // lets one run report every cut cell.
            EXPECT_GE(room, metrics.horizontalAdvance(text))
                << field.toStdString() << " \"" << text.toStdString() << "\" is cut in a column of " << room;
        }
    }
}

} // namespace

// The stages build on each other: the wizard makes the project, the import fills it, and the same
// cells are then measured in English, in Japanese and after a reopen. A stage that later ones need
// is therefore checked with ASSERT.
TEST(StaffTemplateJourney, TheRecordGridShowsNamesAndDepartmentsWhole)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    bool finished = false;
    // Registered before the click that opens the wizard, because the steps must run while the
    // dialog is up. If they never run, finished stays false and the test stops there.
    Hands::whenModal<CTemplateDlg>([&](CTemplateDlg &wizard) {
        Hands::clickId(wizard, kNext);
        const QList<CImageButton *> kinds = wizard.encodePage()->tiles()->buttons();
        if (!kinds.isEmpty())
            QTest::mouseClick(kinds.first(), Qt::LeftButton);
        Hands::clickId(wizard, kNext);
        // The page chooses its first tile once it shows; the operator's click comes after.
        QTest::qWait(50);
        // A tile's design is known only once it is chosen, so tiles are clicked in turn until the
        // wanted name shows. Without a match the last tile stays chosen and the check below fails.
        for (CImageButton *tile : wizard.designPage()->tiles()->buttons()) {
            QTest::mouseClick(tile, Qt::LeftButton);
            if (wizard.designPage()->chosenName() == u"Staff_Landscape"_s)
                break;
        }
        EXPECT_EQ(wizard.designPage()->chosenName(), u"Staff_Landscape"_s);
        Hands::clickId(wizard, kNext);
        CTemplateFinishDlg *finish = wizard.finishPage();
        QTest::mouseClick(finish->nameEdit(), Qt::LeftButton);
        // Selecting everything first makes the typed name replace whatever the box already holds.
        QTest::keyClick(finish->nameEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(finish->nameEdit(), u"Staff"_s);
        QComboBox *printers = finish->printers();
        printers->setCurrentIndex(printers->findText(u"Corvel VANTA-31 Card Printer"_s, Qt::MatchStartsWith));
        QTest::mouseClick(finish->findChild<QPushButton *>(), Qt::LeftButton);
        finished = Hands::clickId(wizard, kNext);
        // A wizard still open after the last click is dismissed, so that a failed step ends in a
        // failed assertion and not in a dialog left waiting.
        if (wizard.isVisible())
            wizard.reject();
    });
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kTemplate));
    ASSERT_TRUE(finished);
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open) << run.prompt.keys().join(u',').toStdString();

    const QString text = run.documents.write(
        u"staff.csv"_s, "NAME,DEPARTMENT\n"
                        "Alice Johnson-Whitfield,Human Resources\n"
                        "Bartholomew Okonkwo,Facilities Management\n"
                        "Chen Xiaoling,Research and Development\n");
    ASSERT_TRUE(Steps::importText(run, text, {u"NAME"_s, u"DEPARTMENT"_s}));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    CVantaDBView *view = run.program().records().view();
    ASSERT_NE(view, nullptr);
    SpreadList &grid = view->page().grid();
    // Two rows above the records plus the three imported people make 5.
    ASSERT_EQ(grid.rows(), 5);
    expectWhole(grid, {u"NAME"_s, u"DEPARTMENT"_s}, "eng");
    WidgetShot::save(&run.frame(), u"staff_template_grid_eng"_s);

    ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    expectWhole(grid, {u"NAME"_s, u"DEPARTMENT"_s}, "jpn");
    WidgetShot::save(&run.frame(), u"staff_template_grid_jpn"_s);
    // Back to English before the restart, so the reopened grid is measured under the first
    // language again.
    ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kEnglish));

    // Saved, and opened again after a restart: the widths are the project's own.
    const QString project = theVantaDB.m_projectFilePath;
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), 57665));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, project));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    ASSERT_NE(run.program().records().view(), nullptr);
    // Fetched anew, since the earlier grid reference belongs to the program run that has ended.
    SpreadList &reopened = run.program().records().view()->page().grid();
    ASSERT_EQ(reopened.rows(), 5);
    expectWhole(reopened, {u"NAME"_s, u"DEPARTMENT"_s}, "reopened");
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
