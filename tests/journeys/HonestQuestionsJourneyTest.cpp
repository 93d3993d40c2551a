// What the questions on the way out say is what their buttons do, and a refused way out
// leaves the operator where they were. A project never saved has no Backup copies to
// return to: its save question says that Cancel keeps the drawing too, and the drawing
// is there at the next open. Escape at the question of File → Exit on the Database tab
// leaves that tab with its records and panes (it showed Home over the record grid). New
// and Open answer their keys right after start-up, before the card was ever clicked. A
// save that fails says why in the operator's language (the Japanese program showed an
// English sentence with the system's English reason).

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "shell/project/ui/CNewProjectDlg.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ribbon/ui/WorkspacePanes.h"
#include "shell/ui/CMainFrame.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSave = 1179, kExit = 57665, kDatabaseTab = 2356, kToolGallery = 1161, kRectangle = 1438;
constexpr int kLanguage = 1315, kJapanese = 1234;

struct Language
{
    const char *code;
    bool japanese;
    QString cancel;
};
const Language kLanguages[] = {{"eng", false, u"Cancel"_s}, {"jpn", true, u"キャンセル"_s}};

void drawRectangle(AssembledProgram &run)
{
    CDView &view = run.program().design().view();
    ASSERT_TRUE(Hands::clickGalleryItem(run.ribbon(), kToolGallery, kRectangle));
    const POINT card = view.cardOriginClient();
    const QPoint origin(card.x, card.y);
    Hands::drag(view.viewport(), origin + QPoint(40, 40), origin + QPoint(200, 120));
}

// A start of the program, in Japanese chosen from the ribbon where the language says so.
bool startIn(AssembledProgram &run, const Language &language)
{
    return run.start() && (!language.japanese || Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
}

QStringList captionsOf(const QMessageBox &box)
{
    QStringList captions;
    for (const QAbstractButton *button : box.buttons())
        captions << button->text().remove(u'&');
    return captions;
}

} // namespace

// New Project, a rectangle, File → Exit: the question says there is nothing to return to
// and that Cancel keeps the changes; the Cancel button closes the program, and the
// project opened again shows the rectangle.
TEST(HonestQuestions, ANeverSavedProjectSaysItsCancelKeepsTheDrawing)
{
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.code);
        AssembledProgram run;
        ASSERT_TRUE(startIn(run, language));
        ASSERT_TRUE(Steps::newProject(run, u"Fresh"_s));
        const QString project = theVantaDB.m_projectFilePath;
        drawRectangle(run);
        ASSERT_EQ(Steps::objectsOnFront(), 1);

        MessageBoxPrompt boxes;
        bool cancelled = false;
        QString said;
        {
            Prompts::ScopedService shown(&boxes);
            Hands::whenModal<QMessageBox>([&](QMessageBox &box) {
                said = box.text();
                EXPECT_EQ(captionsOf(box).size(), 2) << captionsOf(box).join(u'|').toStdString();
                WidgetShot::save(&box, u"honest_never_saved_question_%1"_s.arg(QLatin1String(language.code)));
                cancelled = Hands::clickButton(box, language.cancel);
                if (!cancelled)
                    box.reject();
            });
            ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        }
        EXPECT_TRUE(cancelled) << "no Cancel button on the question";
        EXPECT_EQ(said, Utils::PromptText({PromptKind::SaveQuestion, u"SAVE_QUESTION_NO_BACKUP"_s, {}}));
        EXPECT_NE(said, Utils::PromptText({PromptKind::SaveQuestion, u"M0045"_s, {}}))
            << "the question promises a discard that cannot happen";
        EXPECT_TRUE(said.contains(language.japanese ? u"変更はすべて残ります"_s : u"keeps every change"_s)) << said.toStdString();
        EXPECT_FALSE(run.frame().isVisible());

        // As the box said: the rectangle is there.
        ASSERT_TRUE(run.start());
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, project));
        ASSERT_EQ(theVantaDB.m_projectFilePath, project);
        EXPECT_EQ(Steps::objectsOnFront(), 1) << "the rectangle the question said Cancel keeps is gone";

        // Saved once, the project has its Backup copies: the question is the usual one.
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Cancel);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s});
    }
}

// A saved project with records, the Database tab, File → Exit and Escape at the
// question: the program stays on the Database tab with the record grid and the
// "Preview / Fields" pane, its commands on, in both languages.
TEST(HonestQuestions, AnEscapedExitLeavesTheDatabaseTabShowing)
{
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.code);
        AssembledProgram run;
        ASSERT_TRUE(startIn(run, language));
        SpreadList *grid = Steps::projectWithRecords(run, u"Staying"_s, Steps::peopleCsv(4));
        ASSERT_NE(grid, nullptr);
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::click(run.ribbon(), 1179));
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        ASSERT_EQ(run.frame().workspace(), RibbonIds::DatabaseWorkspace);
        WorkspacePanes &panes = *run.frame().workspaces();
        QDockWidget *preview = panes.pane(RibbonIds::PreviewFieldsPane);
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(preview->isVisible());
        ASSERT_TRUE(Steps::commandEnabled(run.ribbon(), 1166));
        // A change of the session, so that the close asks.
        Steps::editCellInPlace(*grid, Steps::rowNamed(*grid, Steps::personName(1)), 3, u"Changed"_s);
        ASSERT_GE(Steps::rowNamed(*grid, u"Changed"_s), 2);

        MessageBoxPrompt boxes;
        int asked = 0;
        {
            Prompts::ScopedService shown(&boxes);
            Hands::whenModal<QMessageBox>([&](QMessageBox &box) {
                ++asked;
                QTest::keyClick(&box, Qt::Key_Escape);
            });
            ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        }
        Steps::runEventsBriefly();
        ASSERT_EQ(asked, 1);
        ASSERT_TRUE(run.frame().isVisible()) << "Escape closed the program";
        EXPECT_EQ(run.ribbon().currentTabId(), kDatabaseTab) << "the ribbon left the Database tab";
        EXPECT_EQ(run.frame().workspace(), RibbonIds::DatabaseWorkspace);
        ASSERT_NE(panes.databaseView(), nullptr);
        EXPECT_TRUE(panes.databaseView()->isVisible()) << "the record grid is not showing";
        EXPECT_FALSE(panes.designView()->isVisible()) << "the design shows under the Database tab";
        EXPECT_TRUE(preview->isVisible()) << "the Preview / Fields pane went";
        EXPECT_TRUE(Steps::commandEnabled(run.ribbon(), 1166)) << "Add Card is off";
        grid = Steps::recordGrid(run);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->rows(), 4 + 2);
        EXPECT_GE(Steps::rowNamed(*grid, u"Changed"_s), 2) << "the change went";
        WidgetShot::save(&run.frame(), u"honest_escaped_exit_database_tab_%1"_s.arg(QLatin1String(language.code)));

        run.prompt.setAnswer(PromptButton::Ok);
        run.frame().close();
    }
}

// Right after start-up, wherever the focus is: Ctrl+O opens the Open dialog (and the
// design chosen). Ctrl+N from the ribbon's tab row, clicked last, opens the New Project
// dialog, in English and in Japanese.
TEST(HonestQuestions, NewAndOpenKeysAnswerRightAfterStartUp)
{
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.code);
        AssembledProgram run;
        ASSERT_TRUE(startIn(run, language));
        // The language menu gone, the desktop makes the frame the active window again.
        run.frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.frame()));
        if (!language.japanese) {
            const QString lone = run.documents.file(u"Keys.vdz"_s);
            ASSERT_TRUE(TestCardDesign::write(lone));
            run.files.files = {lone};
            // The key goes where the focus is; the frame itself when nothing in it has one.
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &run.frame();
            QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_TRUE(run.files.files.isEmpty()) << "Ctrl+O asked for no file";
            EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
            EXPECT_EQ(theVantaDB.m_vdz_path, lone);
        }

        bool offered = false;
        Hands::whenModal<CNewProjectDlg>([&](CNewProjectDlg &dialog) {
            offered = true;
            WidgetShot::save(&dialog, u"honest_ctrl_n_new_project_%1"_s.arg(QLatin1String(language.code)));
            Hands::clickId(dialog, 1530);
        });
        ASSERT_TRUE(Hands::showTab(run.ribbon(), 2341));
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &run.frame();
        QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(offered) << "Ctrl+N showed no New Project dialog";
        run.prompt.setAnswer(PromptButton::Ok);
        run.frame().close();
    }
}

// A project whose design file has a folder in its place: Save, OK at the question. The
// box says in the program's language that the design was not saved and why, its whole
// text from the text database.
TEST(HonestQuestions, AFailedSaveSaysWhyInTheProgramsLanguage)
{
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.code);
        AssembledProgram run;
        ASSERT_TRUE(startIn(run, language));
        ASSERT_TRUE(Steps::newProject(run, u"Blocked"_s));
        const QString design = theVantaDB.m_vdz_path;
        drawRectangle(run);
        // Another program left a folder (not empty) where the design file was.
        const QString kept = run.documents.path() + u"/kept.vdz"_s;
        ASSERT_TRUE(QFile::rename(design, kept));
        ASSERT_TRUE(QDir().mkpath(design + u"/inside"_s));

        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
        ASSERT_FALSE(run.prompt.requests().isEmpty());
        const PromptRequest shown = run.prompt.requests().last();
        ASSERT_EQ(shown.kind, PromptKind::Error) << run.prompt.keys().join(u' ').toStdString();
        const QString said = Utils::PromptText(shown);
        const QString native = QDir::toNativeSeparators(design);
        EXPECT_EQ(said, Utils::PromptText({PromptKind::Error, u"DESIGN_NOT_SAVED"_s, {native, Utils::SystemReason(EINVAL)}}))
            << said.toStdString();
        EXPECT_EQ(said.contains(u"保存できませんでした"_s), language.japanese) << said.toStdString();
        EXPECT_EQ(said.contains(u"通常のファイル以外"_s), language.japanese) << "the reason is not the program's: " << said.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, said);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), u"honest_failed_save_%1"_s.arg(QLatin1String(language.code)));

        // The file back, and the save goes through.
        ASSERT_TRUE(QDir(design).removeRecursively());
        ASSERT_TRUE(QFile::rename(kept, design));
        run.prompt.clear();
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
        for (const PromptRequest &request : run.prompt.requests())
            EXPECT_NE(request.kind, PromptKind::Error) << Utils::PromptText(request).toStdString();
        run.prompt.setAnswer(PromptButton::Cancel);
        run.frame().close();
    }
}
