// The "Preview / Fields" pane shows the record of the grid's current row however the row
// became current: a click, a right-click (its context menu closed with Escape), the click
// after that menu, Up and Down, a Find and an applied filter. A right-click made its row
// current while the pane kept the record before, and the context menu swallowed the next
// click with the pane: the operator checked one person's card and printed another's.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CSearchDlg.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBar.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kFindText = 1182;
constexpr int kLanguage = 1315, kJapanese = 1234;
constexpr int kNameColumn = 3;
const QStringList kPeople{u"Ann"_s, u"Ben"_s, u"Cid"_s, u"Dee"_s, u"Eve"_s};

CVantaDBMainView &page(AssembledProgram &run)
{
    return run.program().records().view()->page();
}

// A right-click on the person's row: the context menu shows and is closed with Escape,
// as an operator who looked at the preview first does. False when no menu showed.
bool rightClickRow(AssembledProgram &run, const QString &shotName, const QString &name)
{
    SpreadList &grid = *Steps::recordGrid(run);
    bool shown = false;
    std::function<void()> closeMenu;
    closeMenu = [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(10, closeMenu);
            return;
        }
        shown = true;
        // The pane as it stands while the menu is open: the record the menu acts on.
        Hands::waitFor([&] { return run.program().records().fieldPane()->fieldGrid().textMatrix(1, 0) == name; });
        WidgetShot::save(&run.frame(), shotName);
        QTest::keyClick(menu, Qt::Key_Escape);
    };
    QTimer::singleShot(0, closeMenu);
    Steps::clickCell(grid, Steps::rowNamed(grid, name), kNameColumn, true);
    Hands::waitFor([&] { return shown && !QApplication::activePopupWidget(); });
    // The frame active again once the popup is gone, as the desktop makes it.
    run.frame().activateWindow();
    return shown && QTest::qWaitForWindowActive(&run.frame());
}

// Find → Text: the name searched, its hit clicked, the dialog closed.
bool findByName(AssembledProgram &run, const QString &name)
{
    bool clicked = false;
    Hands::whenModal<CSearchDlg>([&](CSearchDlg &dialog) {
        EXPECT_TRUE(Hands::typeInto(dialog, CSearchDlg::InputId, name));
        EXPECT_TRUE(Hands::clickId(dialog, CSearchDlg::SearchId));
        auto *hits = ControlIds::find<SpreadList>(&dialog, CSearchDlg::ResultsId);
        if (hits && hits->rows() > 1) {
            Steps::clickCell(*hits, 1, 2);
            clicked = true;
        }
        EXPECT_TRUE(Hands::clickId(dialog, CSearchDlg::CloseId));
    });
    return Hands::click(run.ribbon(), kFindText) && clicked;
}

// The filter builder: NAME = 'name', Add, Apply.
bool filterByName(AssembledProgram &run, const QString &name)
{
    CVantaDBMainView &records = page(run);
    QComboBox *field = records.fieldCombo();
    QComboBox *op = records.operatorCombo();
    const int nameField = field->findText(u"NAME"_s);
    if (nameField < 0 || op->findText(u"="_s) < 0)
        return false;
    field->setCurrentIndex(nameField);
    op->setCurrentIndex(op->findText(u"="_s));
    if (!Hands::typeInto(records, CVantaDBMainView::ValueId, name) || !Hands::clickId(records, CVantaDBMainView::AddId))
        return false;
    return Hands::clickId(records, CVantaDBMainView::ApplyId);
}

} // namespace

TEST(RecordPaneJourney, ThePaneShowsTheCurrentRecordHoweverTheRowBecameCurrent)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Desk"_s, (u"NAME\n"_s + kPeople.join(u'\n') + u'\n').toUtf8()), nullptr);
    ProgramRecordPane &records = run.program().records();

    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jpn" : "eng");
        const QString language = japanese ? u"jpn"_s : u"eng"_s;
        if (japanese)
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        ASSERT_NE(records.fieldPane(), nullptr);
        const auto paneName = [&] { return records.fieldPane()->fieldGrid().textMatrix(1, 0); };
        const auto currentName = [&] {
            SpreadList &grid = *Steps::recordGrid(run);
            return grid.textMatrix(grid.row(), kNameColumn);
        };

        // Each person's front preview as a click on their row shows it.
        QMap<QString, QImage> cards;
        for (const QString &name : kPeople) {
            SpreadList &grid = *Steps::recordGrid(run);
            Steps::clickCell(grid, Steps::rowNamed(grid, name), kNameColumn);
            // The name shows at once from the grid; the card follows from the pane's read.
            ASSERT_TRUE(Hands::waitFor([&] { return paneName() == name && theVantaDB.showsIdle(); })) << name.toStdString();
            Steps::runEventsBriefly();
            cards.insert(name, records.fieldPane()->shownPreview(0));
        }
        ASSERT_NE(cards.value(u"Ann"_s), cards.value(u"Ben"_s)) << "the preview does not tell people apart";

        struct Case
        {
            const char *what;
            std::function<bool()> step;
            QString shows;
        };
        SpreadList *grid = Steps::recordGrid(run);
        const auto click = [&](const QString &name) {
            Steps::clickCell(*grid, Steps::rowNamed(*grid, name), kNameColumn);
            return true;
        };
        const Case cases[] = {
            {"click", [&] { return click(u"Ben"_s); }, u"Ben"_s},
            {"right-click", [&] { return rightClickRow(run, u"record_pane_right_click_menu_"_s + language, u"Dee"_s); }, u"Dee"_s},
            {"Up", [&] { return Hands::press(Qt::Key_Up); }, u"Cid"_s},
            {"Down", [&] { return Hands::press(Qt::Key_Down); }, u"Dee"_s},
            {"right-click", [&] { return rightClickRow(run, u"record_pane_right_click_ann_"_s + language, u"Ann"_s); }, u"Ann"_s},
            {"the click after the menu", [&] { return click(u"Eve"_s); }, u"Eve"_s},
            {"Find", [&] { return findByName(run, u"Ben"_s); }, u"Ben"_s},
            {"right-click", [&] { return rightClickRow(run, u"record_pane_right_click_cid_"_s + language, u"Cid"_s); }, u"Cid"_s},
            {"Apply filter", [&] { return filterByName(run, u"Eve"_s); }, u"Eve"_s},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(c.step()) << c.what;
            EXPECT_TRUE(Hands::waitFor([&] { return currentName() == c.shows; })) << "current: " << currentName().toStdString();
            EXPECT_TRUE(Hands::waitFor([&] { return paneName() == c.shows; }))
                << "the pane shows " << paneName().toStdString() << ", the current record is " << c.shows.toStdString();
            EXPECT_TRUE(Hands::waitFor([&] { return records.fieldPane()->shownPreview(0) == cards.value(c.shows); }))
                << "the preview is not " << c.shows.toStdString() << "'s card";
        }
        WidgetShot::save(&run.frame(), u"record_pane_filtered_"_s + language);

        // The filter cleared for the next language.
        ASSERT_TRUE(Hands::typeInto(page(run), CVantaDBMainView::FilterTextId, QString()));
        ASSERT_TRUE(Hands::clickId(page(run), CVantaDBMainView::ApplyId));
        ASSERT_TRUE(Hands::waitFor([&] { return Steps::recordGrid(run)->rows() == int(kPeople.size()) + 2; }));
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
