// The operator's journeys through the whole program, each step a click or a key on
// what the operator sees: designing a card from the template wizard to a reopened
// project; records imported, sorted, filtered and printed on a simulated printer; the
// language switched to Japanese and back; and the program left through File → Exit.
// Each journey ends with a screenshot of where it ends (English and Japanese).

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "encoding/ui/CDlgMagEdit.h"
#include "encoding/ui/CInputWidget.h"
#include "foundation/controls/ui/CImageButton.h"
#include "foundation/controls/ui/SStatusBar.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonTab.h"
#include "platform/workbook/XlsxWriter.h"
#include "printer/CDocDevManager.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "properties/ui/CImageViewer.h"
#include "shell/backstage/ui/CBackStageRecent.h"
#include "shell/templates/ui/CTemplateDesignDlg.h"
#include "shell/templates/ui/CTemplateDlg.h"
#include "shell/templates/ui/CTemplateEncodeDlg.h"
#include "shell/templates/ui/CTemplateFinishDlg.h"
#include "shell/ui/CAboutDesignDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"
#include "view/ui/CDView.h"
#include "view/ui/CInputValueDlg.h"
#include "view/ui/DesignWorkspace.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDirIterator>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356;
constexpr int kToolGallery = 1161;
constexpr int kDrawText = 1441, kDrawImage = 1430, kDrawBarcode = 1425, kDrawCode2D = 1426;
constexpr int kSave = 1179, kTemplate = 1053, kRecentPage = 1155, kExit = 57665;
constexpr int kLanguage = 1315, kEnglish = 1228, kJapanese = 1234;
constexpr int kStatusBar = 59393, kAbout = 57664;
constexpr int kPrintRecords = 2379, kPrintQueue = 1176, kMagneticSetup = 1248;

// The texts of the front's objects, an empty entry for an object without one. An
// undone object stays in its list, marked deleted, and is not on the card.
QStringList frontTexts()
{
    QStringList texts;
    for (const auto &layer : DesignState::current().LayerObjectLists[0])
        for (const auto &object : layer) {
            if (object->isDeleted())
                continue;
            const auto *text = dynamic_cast<const CGTxt *>(object->element());
            texts << (text ? text->text : QString());
        }
    return texts;
}

// A drag across a free stretch of the card with the tool chosen before; the
// Input Data box that follows a text or barcode gets the value and OK.
void drawWith(AssembledProgram &run, QRect frame, const QString &value = {})
{
    CDView &view = run.program().design().view();
    if (!value.isEmpty())
        Hands::whenModal<CInputValueDlg>([value](CInputValueDlg &box) {
            auto *edit = box.findChild<QLineEdit *>();
            QTest::keyClicks(edit, value);
            Hands::clickButton(box, u"OK"_s);
        });
    // The frame counts from the card's top left corner.
    const POINT card = view.cardOriginClient();
    frame.translate(card.x, card.y);
    Hands::drag(view.viewport(), frame.topLeft(), frame.bottomRight());
}

// The journey's last step as the operator sees it, in English and then in Japanese
// (switched from the Tools tab, the tab of the step shown again for the shot); English
// again after.
void shootInBothLanguages(AssembledProgram &run, QWidget *what, const QString &name)
{
    RibbonBar &ribbon = run.ribbon();
    const int tab = ribbon.currentTabId();
    WidgetShot::save(what, name + u"_eng"_s);
    ASSERT_TRUE(Hands::clickMenuItem(ribbon, kLanguage, kJapanese));
    ASSERT_TRUE(Hands::showTab(ribbon, tab));
    WidgetShot::save(what, name + u"_jpn"_s);
    ASSERT_TRUE(Hands::clickMenuItem(ribbon, kLanguage, kEnglish));
    ASSERT_TRUE(Hands::showTab(ribbon, tab));
}

// About from the tab row: the version with its build text, in the language shown.
void shootAbout(RibbonBar &ribbon, const QString &name)
{
    bool shown = false;
    Hands::whenModal<CAboutDesignDlg>([&](CAboutDesignDlg &about) {
        shown = true;
        QString texts;
        for (const QLabel *label : about.findChildren<QLabel *>())
            texts += label->text() + u'\n';
        EXPECT_FALSE(texts.contains(u"()"_s)) << "an empty build text: " << texts.toStdString();
        // The title bar shows the whole title, in a bold face, beside the window's icon and
        // its three buttons (a title bar's button is about 24 pixels wide).
        QFont bold = about.font();
        bold.setBold(true);
        EXPECT_GE(about.width(), QFontMetrics(bold).horizontalAdvance(about.windowTitle()) + 4 * 24)
            << "the title is cut: " << about.windowTitle().toStdString();
        WidgetShot::save(&about, name);
        about.accept();
    });
    ASSERT_TRUE(Hands::click(ribbon, kAbout));
    EXPECT_TRUE(shown);
}

} // namespace

// First start, the template wizard from the File tab, then a text from the Home tab's
// gallery (undone at once and redone with the keys), a picture and a 2D barcode from
// the Draw tab and a barcode from the Home tab's gallery; the View tab's status bar
// and the panes by F6; saved from the Home tab, and after a restart reopened from the
// File tab's recent list.
TEST(DesignJourney, TemplateWizardToAReopenedProject)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    RibbonBar &ribbon = run.ribbon();

    bool finished = false;
    Hands::whenModal<CTemplateDlg>([&](CTemplateDlg &wizard) {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // The card type as offered, the first encoding kind and the first design shown.
        Hands::clickId(wizard, 1577);
        const QList<CImageButton *> kinds = wizard.encodePage()->tiles()->buttons();
        EXPECT_FALSE(kinds.isEmpty()) << "no encoding kind to choose";
        if (!kinds.isEmpty())
            QTest::mouseClick(kinds.first(), Qt::LeftButton);
        Hands::clickId(wizard, 1577);
        const QList<CImageButton *> tiles = wizard.designPage()->tiles()->buttons();
        EXPECT_FALSE(tiles.isEmpty()) << "no design to choose";
        if (!tiles.isEmpty())
            QTest::mouseClick(tiles.first(), Qt::LeftButton);
        Hands::clickId(wizard, 1577);
        CTemplateFinishDlg *finish = wizard.finishPage();
        QTest::mouseClick(finish->nameEdit(), Qt::LeftButton);
        QTest::keyClick(finish->nameEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(finish->nameEdit(), u"Visitors"_s);
        QComboBox *printers = finish->printers();
        printers->setCurrentIndex(printers->findText(u"Corvel VANTA-31 Card Printer"_s, Qt::MatchStartsWith));
        QTest::mouseClick(finish->findChild<QPushButton *>(), Qt::LeftButton);
        WidgetShot::save(&wizard, u"journey_design_wizard"_s);
        finished = Hands::clickId(wizard, 1577);
        if (wizard.isVisible())
            wizard.reject();
    });
    ASSERT_TRUE(Hands::clickBackstage(ribbon, kTemplate));
    ASSERT_TRUE(finished);
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open) << run.prompt.keys().join(u',').toStdString();
    const int fromTemplate = Steps::objectsOnFront();

    // A text from the Home tab's gallery; Ctrl+Z right after the box takes it away,
    // Ctrl+Y brings it back.
    WidgetShot::save(&run.frame(), u"journey_design_home"_s);
    ASSERT_TRUE(Hands::clickGalleryItem(ribbon, kToolGallery, kDrawText));
    drawWith(run, QRect(40, 40, 160, 40), u"Visitor"_s);
    ASSERT_EQ(Steps::objectsOnFront(), fromTemplate + 1) << "the Home tab's gallery drew no text";
    const QStringList drawn = frontTexts();
    ASSERT_TRUE(drawn.contains(u"Visitor"_s)) << drawn.join(u'|').toStdString();
    ASSERT_TRUE(Hands::press(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_FALSE(frontTexts().contains(u"Visitor"_s)) << "Ctrl+Z after the Input Data box did nothing";
    ASSERT_TRUE(Hands::press(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(frontTexts(), drawn);

    // A barcode from the Home tab's gallery, a picture and a 2D barcode from the Draw tab.
    ASSERT_TRUE(Hands::clickGalleryItem(ribbon, kToolGallery, kDrawBarcode));
    drawWith(run, QRect(40, 120, 200, 60), u"12345678"_s);
    const QString picture = run.documents.file(u"badge.png"_s);
    QImage badge(120, 160, QImage::Format_RGB32);
    badge.fill(QColor(30, 110, 190));
    ASSERT_TRUE(badge.save(picture));
    run.files.files << picture;
    ASSERT_TRUE(Hands::click(ribbon, kDrawImage));
    drawWith(run, QRect(260, 40, 90, 120));
    ASSERT_TRUE(Hands::click(ribbon, kDrawCode2D));
    drawWith(run, QRect(260, 180, 80, 80), u"VISITOR-1"_s);
    EXPECT_EQ(Steps::objectsOnFront(), fromTemplate + 4) << run.prompt.keys().join(u',').toStdString();

    // The View tab's Status Bar hides the status bar and shows it again.
    auto *statusBar = run.frame().findChild<SStatusBar *>();
    ASSERT_NE(statusBar, nullptr);
    ASSERT_TRUE(Hands::click(ribbon, kStatusBar));
    EXPECT_FALSE(statusBar->isVisible());
    ASSERT_TRUE(Hands::click(ribbon, kStatusBar));
    EXPECT_TRUE(statusBar->isVisible());

    // F6 from the card to the properties pane, Shift+F6 back.
    CDView &view = run.program().design().view();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(view.hasFocus());
    ASSERT_TRUE(Hands::press(Qt::Key_F6));
    QWidget *pane = QApplication::focusWidget();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane == &view || view.isAncestorOf(pane)) << "F6 left the focus on the card";
    auto *dock = qobject_cast<QDockWidget *>(pane->parentWidget());
    for (QWidget *up = pane; up && !dock; up = up->parentWidget())
        dock = qobject_cast<QDockWidget *>(up);
    EXPECT_NE(dock, nullptr) << "F6 went to " << pane->metaObject()->className();
    ASSERT_TRUE(Hands::press(Qt::Key_F6, Qt::ShiftModifier));
    EXPECT_TRUE(QApplication::focusWidget() == &view || view.isAncestorOf(QApplication::focusWidget()));

    // Saved from the Home tab, the program left and started again, the project
    // reopened from the recent list.
    const QString projectFile = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(ribbon, kSave));
    WidgetShot::save(&run.frame(), u"journey_design_saved"_s);
    run.prompt.clear();
    ASSERT_TRUE(Hands::clickBackstage(ribbon, kExit));
    EXPECT_FALSE(run.frame().isVisible());
    EXPECT_EQ(run.prompt.keys(), QStringList()) << "saved: nothing to ask";

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kRecentPage));
    auto *recent = qobject_cast<CBackStageRecent *>(run.ribbon().backstage()->page(kRecentPage));
    ASSERT_NE(recent, nullptr);
    QListWidget *list = recent->list();
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(QDir::cleanPath(list->item(0)->text()), QDir::cleanPath(projectFile));
    WidgetShot::save(&run.frame(), u"journey_design_recent"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(Hands::waitFor([] { return g_docDevManager.m_open_state == CDocDevManager::Open; }));
    EXPECT_EQ(theVantaDB.m_projectFilePath, projectFile);
    EXPECT_EQ(Steps::objectsOnFront(), fromTemplate + 4) << "the reopened design keeps what was drawn";
    shootInBothLanguages(run, &run.frame(), u"journey_design_reopened"_s);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Records from a comma-separated text and an .xlsx workbook, sorted by a click on the column's header,
// filtered, then chosen and printed on the simulated VANTA-31; the print queue shows
// the jobs and the printer's driver wrote each card's panels.
TEST(RecordsJourney, ImportSortFilterAndPrint)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    RibbonBar &ribbon = run.ribbon();
    ASSERT_NE(Steps::projectWithRecords(run, u"Staff"_s, "NAME,TITLE\nKim,Clerk\nAbe,Manager\nLee,Guard\n"), nullptr);
    XlsxWriter workbook;
    for (const auto &[row, name] : {std::pair{1, "NAME"}, {2, "Ng"}, {3, "Ota"}})
        ASSERT_TRUE(workbook.setCell(1, row, QString::fromLatin1(name)).ok());
    const QString xlsx = run.documents.file(u"more.xlsx"_s);
    ASSERT_TRUE(workbook.save(xlsx).ok());
    ASSERT_TRUE(Steps::importWorkbook(run, xlsx, {u"NAME"_s}));

    ASSERT_TRUE(Hands::showTab(ribbon, kDatabaseTab));
    CVantaDBView *view = run.program().records().view();
    ASSERT_NE(view, nullptr);
    SpreadList &grid = view->page().grid();
    ASSERT_EQ(grid.rows(), 7);
    // The database commands are there as soon as the records show.
    for (int id : {kPrintRecords, kPrintQueue, 1166, 1182, 1170})
        EXPECT_TRUE(ribbon.findControls(id).first()->isEnabled()) << id;

    // Sorted by NAME: a click on its header.
    const QPoint header = grid.cellRect(1, 3).center();
    QWidget *headerWidget = grid.childAt(header);
    ASSERT_NE(headerWidget, nullptr);
    QTest::mouseClick(headerWidget, Qt::LeftButton, {}, headerWidget->mapFrom(&grid, header));
    EXPECT_EQ(grid.textMatrix(2, 3), u"Abe"_s);

    // The filter strip: NAME [<>] 'Lee'.
    QTest::keyClicks(view->page().filterEdit(), u"NAME [<>] 'Lee'"_s);
    QTest::mouseClick(view->page().applyButton(), Qt::LeftButton);
    ASSERT_EQ(grid.rows(), 6);

    // Both records chosen and printed on the design's printer; the imports' own
    // questions are behind.
    EXPECT_EQ(run.prompt.keys(), (QStringList{u"M0069"_s, u"M0069"_s}));
    // The workbook's and the text's question alike, captioned as a question, not as an error.
    for (const PromptRequest &question : run.prompt.requests())
        EXPECT_EQ(question.kind, PromptKind::Question) << question.messageKey.toStdString();
    run.prompt.clear();
    Steps::chooseRows(grid, 2, 3);
    ASSERT_EQ(grid.GetSelectedRows(), (QList<int>{2, 3}));
    CVantaPrintDlg *window = Steps::printChosenRecords(run, u"Corvel VANTA-31 Card Printer"_s);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Steps::printInWindow(*window));
    EXPECT_EQ(run.prompt.keys(), QStringList());

    // The print queue from the ribbon; the printed records show as printed.
    ASSERT_TRUE(Hands::click(ribbon, kPrintQueue));
    CVantaPrintQueueDlg *queue = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<CVantaPrintQueueDlg *>(top); found && found->isVisible())
            queue = found;
    ASSERT_NE(queue, nullptr) << "the print queue did not show";
    WidgetShot::save(queue, u"journey_records_queue"_s);
    // The last card's result reaches the grid just after its worker ends.
    for (int row : {2, 3})
        EXPECT_TRUE(Hands::waitFor([&] { return grid.GetRowBackColor(row) == 0xC0F4FAu; }))
            << row << " shows " << std::hex << grid.GetRowBackColor(row);
    shootInBothLanguages(run, &run.frame(), u"journey_records_printed"_s);

    // Two cards, each side's panels written by the driver.
    QStringList panels;
    QDirIterator it(run.programFolder() + u"/printed"_s, {u"*.png"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        panels << it.next();
    EXPECT_EQ(run.printers().journal().count(u"| VantaDCL_Print |"_s), 2);
    EXPECT_FALSE(panels.isEmpty()) << "no panel pictures under printed/";
    queue->close();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Records with a number; the Magnetic Setup from the Database tab: ISO track 2 switched
// on, four cells chosen and bound to NAME through the cells' context menu, Apply &
// Close. One record's number holds a letter the numeric track cannot hold: the binding
// asks about it by name, and at print that card fails with the field and the character
// named while the other card's stripe is written.
TEST(MagneticJourney, TrackBoundToAFieldThenPrintWithEncoding)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    RibbonBar &ribbon = run.ribbon();
    SpreadList *records = Steps::projectWithRecords(run, u"Badges"_s, "NAME\n1234\n12A4\n");
    ASSERT_NE(records, nullptr);
    SpreadList &grid = *records;
    ASSERT_EQ(grid.rows(), 4);

    const PromptRequest refusal{PromptKind::Question, u"MAG_BIND_UNWRITABLE"_s,
                                {u"NAME"_s, u"12A4"_s, MagTrackName(MagTrack::Iso2), u"A"_s}};
    QList<PromptRequest> askedAtBinding;
    bool applied = false;
    Hands::whenModal<CDlgMagEdit>([&](CDlgMagEdit &setup) {
        QCheckBox *iso2 = nullptr;
        for (QCheckBox *box : setup.findChildren<QCheckBox *>())
            if (box->text() == MagTrackName(MagTrack::Iso2) && box->isVisible() && box->isEnabled())
                iso2 = box;
        CInputWidget *editor = setup.editor(MagTrack::Iso2);
        if (!iso2) {
            ADD_FAILURE() << "no ISO track 2 to switch on";
            setup.reject();
            return;
        }
        QTest::mouseClick(iso2, Qt::LeftButton, {}, QPoint(8, iso2->height() / 2));
        EXPECT_TRUE(editor->isEnabled()) << "ISO track 2 did not come on";
        // Cells 1 to 4 chosen by a drag; a right click on them opens their menu.
        QTest::mousePress(editor, Qt::LeftButton, {}, editor->cellRect(1).center());
        QTest::mouseMove(editor, editor->cellRect(4).center());
        QTest::mouseRelease(editor, Qt::LeftButton, {}, editor->cellRect(4).center());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        const QPoint at = editor->cellRect(2).center();
        QTest::mouseClick(editor, Qt::RightButton, {}, at);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, editor->mapToGlobal(at));
        QApplication::sendEvent(editor, &rightClick);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        int nameItem = 0;
        for (QAction *item : menu ? menu->actions() : QList<QAction *>())
            if (item->menu())
                for (QAction *field : item->menu()->actions())
                    if (field->text() == u"NAME"_s)
                        nameItem = field->data().toInt();
        EXPECT_NE(nameItem, 0) << "the cells' menu offers no NAME";
        if (menu && nameItem)
            Hands::clickInMenu(*menu, nameItem);
        askedAtBinding = run.prompt.requests();
        WidgetShot::save(&setup, u"journey_magnetic_setup"_s);
        applied = Hands::clickButton(setup, u"Apply & Close"_s);
        if (setup.isVisible())
            setup.reject();
    });
    ASSERT_TRUE(Hands::click(ribbon, kMagneticSetup));
    ASSERT_TRUE(applied);
    EXPECT_EQ(askedAtBinding, QList<PromptRequest>{refusal}) << "the binding names the field, the value and the character";
    const MagTrackRecord &iso2 = MagTracks::track(DesignState::current(), MagTrack::Iso2);
    EXPECT_EQ(iso2.enabled, 1);
    EXPECT_GE(iso2.cells[1].fieldId, 0) << "the cells are not bound";

    // Both records chosen and printed with their stripes.
    Steps::chooseRows(grid, 2, 3);
    ASSERT_EQ(grid.GetSelectedRows(), (QList<int>{2, 3}));
    run.prompt.clear();
    CVantaPrintDlg *window = Steps::printChosenRecords(run, u"Corvel VANTA-31 Card Printer"_s);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Steps::printInWindow(*window));

    const PromptRequest notEncoded{PromptKind::Error, u"MAG_VALUE_NOT_ON_TRACK"_s,
                                   {u"NAME"_s, u"12A4"_s, MagTrackName(MagTrack::Iso2), u"A"_s}};
    // The reason first, then the print's own word that the stripe failed.
    EXPECT_EQ(run.prompt.requests().value(0), notEncoded) << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(run.prompt.keys(), (QStringList{notEncoded.messageKey, u"M0083"_s}));
    const QString journal = run.printers().journal();
    EXPECT_EQ(journal.count(u"VantaComm_MagWriteAction2"_s), 1) << qPrintable(journal);
    EXPECT_TRUE(journal.contains(u"1234"_s));
    EXPECT_FALSE(journal.contains(u"12A4"_s)) << "the refused value reached the printer";
    EXPECT_EQ(grid.GetRowBackColor(2), 0xC0F4FAu) << "the encoded card is not shown as printed";
    EXPECT_NE(grid.GetRowBackColor(3), 0xC0F4FAu) << "the refused card is shown as printed";
    WidgetShot::save(window, u"journey_magnetic_print_window"_s);
    shootInBothLanguages(run, &run.frame(), u"journey_magnetic_printed"_s);
    window->close();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Tools → Language → Japanese: the ribbon and the File tab in Japanese; English again
// from the same popup.
TEST(LanguageJourney, JapaneseAndBackFromTheToolsTab)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    RibbonBar &ribbon = run.ribbon();
    const QString english = ribbon.tabBar()->tabText(0);

    ASSERT_TRUE(Hands::clickMenuItem(ribbon, kLanguage, kJapanese));
    const QString japanese = ribbon.tabBar()->tabText(0);
    EXPECT_NE(japanese, english);
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](QChar c) { return c.unicode() >= 0x3000; }))
        << japanese.toStdString();
    WidgetShot::save(&run.frame(), u"journey_language_ribbon_jpn"_s);
    shootAbout(ribbon, u"journey_language_about_jpn"_s);
    ASSERT_TRUE(Hands::clickBackstage(ribbon, 1155));
    WidgetShot::save(&run.frame(), u"journey_language_file_jpn"_s);
    QTest::keyClick(ribbon.backstage(), Qt::Key_Escape);

    ASSERT_TRUE(Hands::clickMenuItem(ribbon, kLanguage, kEnglish));
    EXPECT_EQ(ribbon.tabBar()->tabText(0), english);
    ASSERT_TRUE(Hands::clickBackstage(ribbon, 1155));
    WidgetShot::save(&run.frame(), u"journey_language_file_eng"_s);
    QTest::keyClick(ribbon.backstage(), Qt::Key_Escape);
    shootAbout(ribbon, u"journey_language_about_eng"_s);
    run.frame().close();
}

// File → Exit in each workspace, asking exactly when closing asks: nothing to save,
// a drawn design without a project, a changed project, and a changed project whose
// design the switch to the database workspace saved. Cancel discards; the program
// ends in every case.
TEST(ExitJourney, ExitAsksWhenThereIsSomethingToSave)
{
    const struct
    {
        const char *what;
        std::function<void(AssembledProgram &)> before;
        QStringList asked;
    } cases[] = {
        {"nothing open, nothing changed", [](AssembledProgram &) {}, {}},
        {"a rectangle drawn, no project",
         [](AssembledProgram &run) {
             ASSERT_TRUE(Hands::click(run.ribbon(), 1438));
             drawWith(run, QRect(60, 60, 120, 80));
             ASSERT_EQ(Steps::objectsOnFront(), 1);
         },
         {u"M0045"_s}},
        // A new project has no Backup copies yet: the question says its Cancel keeps the
        // rectangle.
        {"a project with a rectangle drawn",
         [](AssembledProgram &run) {
             ASSERT_TRUE(Steps::newProject(run, u"Members"_s));
             ASSERT_TRUE(Hands::click(run.ribbon(), 1438));
             drawWith(run, QRect(60, 60, 120, 80));
         },
         {u"SAVE_QUESTION_NO_BACKUP"_s}},
        // The switch to the database workspace saved the design: nothing is left to ask.
        {"a project with a rectangle drawn, left from the database workspace",
         [](AssembledProgram &run) {
             ASSERT_TRUE(Steps::newProject(run, u"Members"_s));
             ASSERT_TRUE(Hands::click(run.ribbon(), 1438));
             drawWith(run, QRect(60, 60, 120, 80));
             // The frame left where the program had it when the project opened: a
             // window moved from there would be a change to ask about.
             ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
         },
         {}},
    };
    int shot = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AssembledProgram run;
        ASSERT_TRUE(run.start());
        c.before(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Cancel);
        // The File tab as the operator sees it before Exit.
        QTest::mouseClick(run.ribbon().systemButtonWidget(), Qt::LeftButton);
        WidgetShot::save(&run.frame(), u"journey_exit_%1"_s.arg(shot++));
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_FALSE(run.frame().isVisible()) << "the program is still open";
        EXPECT_EQ(run.prompt.keys(), c.asked);

    }
}

// The contactless popup follows the plug-in folder at every open of a project: a library
// removed leaves it, one replaced under its old name shows the new plug-in, one added
// shows; the libraries left as they were stay, open after open.
TEST(PluginJourney, ThePluginMenusFollowThePluginFolderAtEveryOpen)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    QStringList projects;
    for (const QString &name : {u"TagsA"_s, u"TagsB"_s}) {
        const QString design = run.documents.file(name + u".vdz"_s);
        ASSERT_TRUE(TestCardDesign::write(design) && Steps::newProject(run, name, design)) << qPrintable(name);
        projects << theVantaDB.m_projectFilePath;
    }
    // The popup's items as the ribbon holds them: the test design's printer leaves the
    // encoding popups disabled, so they are read rather than opened.
    const auto contactless = [&run] {
        QStringList items;
        const QList<RibbonControl *> popups = run.ribbon().findControls(2209);
        if (!popups.isEmpty() && popups.first()->menu())
            for (QAction *action : popups.first()->menu()->actions())
                if (!action->isSeparator())
                    items << action->text();
        return items;
    };
    const QString user = run.programFolder() + u"/plugin/User/"_s;
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // As an installer puts a library in place: written beside it, renamed over it.
    const auto install = [&user](const QString &name, const QByteArray &bytes) {
        QFile part(user + name + u".part"_s);
        return part.open(QIODevice::WriteOnly) && part.write(bytes) == bytes.size() && part.flush()
               && (part.close(), std::rename(QFile::encodeName(part.fileName()).constData(),
                                             QFile::encodeName(user + name).constData()) == 0);
    };
    const QByteArray uhf = bytesOf(user + u"Plugin_fartag.so"_s);
    const QByteArray trv = bytesOf(user + u"Plugin_lftag.so"_s);
    ASSERT_FALSE(uhf.isEmpty() || trv.isEmpty());

    ASSERT_TRUE(Steps::openFile(run, projects[0]));
    EXPECT_EQ(contactless(),
              (QStringList{u"UHF Card Encoding Sample"_s, u"TRV Encoding Sample"_s, u"pellam Card Encoding Sample"_s}));

    // The TRV library removed, and its bytes put in the place of the UHF one.
    ASSERT_TRUE(QFile::remove(user + u"Plugin_lftag.so"_s));
    ASSERT_TRUE(install(u"Plugin_fartag.so"_s, trv));
    ASSERT_TRUE(Steps::openFile(run, projects[1]));
    EXPECT_EQ(contactless(), (QStringList{u"TRV Encoding Sample"_s, u"pellam Card Encoding Sample"_s}));

    // The UHF library back under a new name.
    ASSERT_TRUE(install(u"Plugin_uhf.so"_s, uhf));
    ASSERT_TRUE(Steps::openFile(run, projects[0]));
    EXPECT_EQ(contactless(),
              (QStringList{u"TRV Encoding Sample"_s, u"pellam Card Encoding Sample"_s, u"UHF Card Encoding Sample"_s}));
    EXPECT_EQ(theVantaDB.m_projectFilePath, projects[0]);
}
