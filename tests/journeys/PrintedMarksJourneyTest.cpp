// What was printed stays printed, and Print Cards prints the cards the operator sees
// chosen: a discard at File → Exit keeps the printed marks of the cards printed since
// the project was opened (and nothing else of the session), and a print window closed
// without printing leaves the record grid's selection to the operator.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"
#include "TruthfulPrompt.h"
#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kSave = 1179, kExit = 57665;
constexpr int kPrintRecords = 2379, kSetPrintedMark = 1173;
constexpr int kNameColumn = 3;
constexpr int kLanguage = 1315, kJapanese = 1234, kRectangle = 1438;
constexpr uint32_t kPrinted = 0xC0F4FA;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

// The close button of the print window, confirmed with OK.
void closeWithoutPrinting(AssembledProgram &run, CVantaPrintDlg &window)
{
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickId(window, 2));
    EXPECT_FALSE(window.isVisible()) << "the print window stays open";
}

// The operator's answers as recorded; the unsaved-changes question is also shown as
// the real box over the frame and kept as a screenshot, with the text it shows.
class ShootingQuestion : public TruthfulPrompt
{
public:
    ShootingQuestion(RecordingPrompt &answers, QWidget &frame, QString name)
        : m_answers(answers), m_frame(frame), m_name(std::move(name))
    {
    }
    QString shown;

protected:
    PromptButton answer(const PromptRequest &request) override
    {
        if (request.messageKey == u"M0045"_s || request.messageKey == u"SAVE_QUESTION_NO_BACKUP"_s) {
            shown = Utils::GetMsgString(request.messageKey);
            const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(request.kind, shown);
            box->show();
            QApplication::processEvents();
            QImage picture = WidgetShot::grab(&m_frame);
            const QImage boxPicture = WidgetShot::grab(box.get());
            QPainter painter(&picture);
            painter.drawImage(picture.rect().center() - boxPicture.rect().center(), boxPicture);
            painter.end();
            picture.save(WidgetShot::folder() + u'/' + m_name + u".png"_s);
            box->hide();
        }
        return m_answers.prompt(request);
    }

private:
    RecordingPrompt &m_answers;
    QWidget &m_frame;
    QString m_name;
};

} // namespace

// The unsaved-changes question serves a project, a lone design and a design without
// either: it speaks of changes, never of "the project" (nor does the question of a
// project never saved). Each is shot over the frame in
// English and in Japanese at File → Exit, answered with Cancel.
TEST(PrintedMarksJourney, TheUnsavedChangesQuestionFitsAProjectAndALoneDesign)
{
    for (const bool japanese : {false, true}) {
        for (const bool project : {true, false}) {
            const QString name = u"journey_unsaved_changes_%1_%2"_s.arg(project ? u"project"_s : u"lone_design"_s,
                                                                       japanese ? u"jpn"_s : u"eng"_s);
            SCOPED_TRACE(name.toStdString());
            AssembledProgram run;
            ASSERT_TRUE(run.start());
            if (japanese)
                ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
            if (project) {
                ASSERT_TRUE(Steps::newProject(run, u"Office"_s));
            } else {
                const QString design = run.documents.file(u"Badge.vdz"_s);
                ASSERT_TRUE(TestCardDesign::write(design));
                ASSERT_TRUE(Steps::openFile(run, design));
                ASSERT_EQ(g_docDevManager.ProjectKind, CDocDevManager::DesignOnly);
            }
            ASSERT_TRUE(Hands::click(run.ribbon(), kRectangle));
            CDView &view = run.program().design().view();
            const POINT card = view.cardOriginClient();
            Hands::drag(view.viewport(), QPoint(card.x + 60, card.y + 60), QPoint(card.x + 180, card.y + 140));
            run.prompt.clear();
            run.prompt.setAnswer(PromptButton::Cancel);
            ShootingQuestion question(run.prompt, run.frame(), name);
            Prompts::ScopedService scoped(&question);
            ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
            // A new project has no Backup copies yet: its question says Cancel keeps the work.
            EXPECT_EQ(run.prompt.keys(), QStringList{project ? u"SAVE_QUESTION_NO_BACKUP"_s : u"M0045"_s});
            EXPECT_FALSE(question.shown.isEmpty());
            for (const QString &project : {u"project"_s, u"プロジェクト"_s})
                EXPECT_FALSE(question.shown.contains(project, Qt::CaseInsensitive)) << question.shown.toStdString();
            EXPECT_EQ(question.shown.contains(u"変更"_s), japanese) << question.shown.toStdString();
        }
    }
}

// The office day of the discard: a project opened, five cards printed on the simulated
// VANTA-31, a sixth record marked printed by hand, a seventh renamed, then File → Exit
// and Cancel at the question. Reopened: the five printed cards are still marked, the
// hand mark and the rename are gone with the rest of the session.
TEST(PrintedMarksJourney, CardsPrintedBeforeADiscardStayMarked)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Office"_s, Steps::peopleCsv(8)), nullptr);
    const QString projectFile = theVantaDB.m_projectFilePath;
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    run.prompt.clear();
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());

    // Opened the next morning.
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_EQ(grid->rows(), 8 + 2);
    run.prompt.clear();

    Steps::chooseRows(*grid, 2, 6);
    ASSERT_EQ(grid->GetSelectedRows().size(), 5);
    QStringList printed;
    for (int row = 2; row <= 6; ++row)
        printed << grid->textMatrix(row, kNameColumn);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Steps::printInWindow(*window));
    for (const QString &name : printed)
        EXPECT_TRUE(Hands::waitFor([&] { return grid->GetRowBackColor(Steps::rowNamed(*grid, name)) == kPrinted; })) << name.toStdString();
    ASSERT_EQ(run.printers().journal().count(u"| VantaDCL_Print |"_s), 5);

    // A card handed out earlier, marked by hand; another record renamed.
    const QString byHand = grid->textMatrix(7, kNameColumn);
    const QString renamed = grid->textMatrix(8, kNameColumn);
    Steps::clickCell(*grid, 7, kNameColumn);
    ASSERT_EQ(grid->GetSelectedRows(), QList<int>{7});
    ASSERT_TRUE(Hands::click(run.ribbon(), kSetPrintedMark));
    Steps::editCellInPlace(*grid, 8, kNameColumn, u"Changed"_s);
    QMap<QString, QString> before = Steps::printedMarksByName();
    ASSERT_EQ(before.value(byHand), u"*"_s) << "the hand mark was not written";
    ASSERT_TRUE(before.contains(u"Changed"_s)) << "the rename was not written";
    for (const QString &name : printed)
        ASSERT_EQ(before.value(name), u"*"_s) << name.toStdString();

    // File → Exit, Cancel: the session's changes are discarded.
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    EXPECT_FALSE(run.frame().isVisible());
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s});

    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    const QMap<QString, QString> after = Steps::printedMarksByName();
    ASSERT_EQ(after.size(), 8);
    for (const QString &name : printed)
        EXPECT_EQ(after.value(name), u"*"_s) << name.toStdString() << " was printed and shows unprinted";
    EXPECT_EQ(after.value(byHand), QString()) << "the hand mark outlived the discard";
    EXPECT_TRUE(after.contains(renamed)) << "the renamed record is not back";
    EXPECT_FALSE(after.contains(u"Changed"_s)) << "the rename outlived the discard";
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    grid = Steps::recordGrid(run);
    for (const QString &name : printed)
        EXPECT_EQ(grid->GetRowBackColor(Steps::rowNamed(*grid, name)), kPrinted) << name.toStdString();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Two cards printed first, so a choice lost on the way would be refused as "already
// printed" (M0001) by the rows at the top. A print window opened for two more chosen
// records and closed without printing; then a fifth record chosen with a click and Print
// Cards: the printer choice counts one card and the print window lists exactly that
// person.
TEST(PrintedMarksJourney, PrintCardsTakesTheRowsChosenAfterAClosedPrintWindow)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Desk"_s, Steps::peopleCsv(6)), nullptr);
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList &grid = *Steps::recordGrid(run);
    ASSERT_EQ(grid.rows(), 6 + 2);
    run.prompt.clear();

    // The first two cards printed earlier in the day.
    Steps::chooseRows(grid, 2, 3);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Steps::printInWindow(*window));
    ASSERT_TRUE(Hands::waitFor([&] { return grid.GetRowBackColor(3) == kPrinted; }));

    Steps::chooseRows(grid, 4, 5);
    ASSERT_EQ(grid.GetSelectedRows(), (QList<int>{4, 5}));
    window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == 3; }));
    closeWithoutPrinting(run, *window);
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0072"_s});

    const QString third = grid.textMatrix(7, kNameColumn);
    Steps::clickCell(grid, 7, kNameColumn);
    ASSERT_EQ(grid.GetSelectedRows(), QList<int>{7});
    run.prompt.clear();
    QString counted;
    Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
        counted = dialog.findChild<QLineEdit *>()->text();
        QComboBox *printers = dialog.printerList();
        printers->setCurrentIndex(printers->findText(kPrinter, Qt::MatchStartsWith));
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Hands::click(run.ribbon(), kPrintRecords));
    EXPECT_EQ(run.prompt.keys(), QStringList()) << "Print Cards was refused";
    EXPECT_EQ(counted, u"1"_s);
    ASSERT_TRUE(window->isVisible()) << "no print window";
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() >= 2; }));
    QApplication::processEvents();
    ASSERT_EQ(window->grid()->rows(), 2) << "the window lists more than the chosen card";
    QStringList listed;
    for (int col = 3; col < window->grid()->cols(); ++col)
        listed << window->grid()->textMatrix(1, col);
    EXPECT_TRUE(listed.contains(third)) << listed.join(u',').toStdString();
    closeWithoutPrinting(run, *window);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
