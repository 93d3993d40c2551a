// Small journeys on the design workspace, each through what the operator sees: the
// status bar and rulers following a selection, the keys after Save As and after the
// Zoom box, the Arrange and font size unit drop-downs, the Tools tab's start-up switches
// on a fresh program folder, the close question, the import dialogs' wording and a lone
// design beside a linked folder.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TempFolder.h"
#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "document/CWObj.h"
#include "document/DesignState.h"
#include "foundation/SettingsFile.h"
#include "foundation/controls/ui/SRulerBar.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "import/ui/CImportExcelDlg.h"
#include "import/ui/CImportTextDlg.h"
#include "platform/workbook/XlsxWriter.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "printer/CDocDevManager.h"
#include "shell/ui/CMainFrame.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kToolGallery = 1161, kRectangle = 1438;
constexpr int kArrange = 2387, kSaveAs = 1336, kTools = 2346, kAutoStart = 2423, kAutoUpdate = 2424;
constexpr int kExit = 57665, kLanguage = 1315, kJapanese = 1234;
constexpr int kFontUnit = 2370, kUnitPixels = 2368, kUnitPoints = 2369, kViewTab = 2358, kZoomBox = 1484;
constexpr int kWorkbookButton = 1616, kTextButton = 1617;

CDView &designView(AssembledProgram &run)
{
    return run.program().design().view();
}

// A rectangle dragged with the Home tab's gallery, from and to card pixels at the zoom shown.
void drawRectangle(AssembledProgram &run, QPoint from, QPoint to)
{
    CDView &view = designView(run);
    ASSERT_TRUE(Hands::clickGalleryItem(run.ribbon(), kToolGallery, kRectangle));
    const POINT card = view.cardOriginClient();
    const QPoint origin(card.x, card.y);
    Hands::drag(view.viewport(), origin + from, origin + to);
}

QString pane(AssembledProgram &run, int id)
{
    const auto *label = run.frame().findChild<QLabel *>(u"StatusPane%1"_s.arg(id));
    return label && label->isVisible() ? label->text() : u"<not shown>"_s;
}

QString millimetres(int a, int b, const char *between)
{
    return u"%1%2%3 mm"_s.arg(a / 300.0 * 25.4, 0, 'f', 1).arg(QLatin1String(between)).arg(b / 300.0 * 25.4, 0, 'f', 1);
}

// The position and size panes and both rulers' marks, against the selection's bounds.
void expectPanesShow(AssembledProgram &run, const QString &step)
{
    SCOPED_TRACE(step.toStdString());
    const RECT bounds = designView(run).selectionBounds();
    EXPECT_EQ(pane(run, 1220).toStdString(), millimetres(bounds.left, bounds.top, ", ").toStdString());
    EXPECT_EQ(pane(run, 1221).toStdString(),
              millimetres(bounds.right - bounds.left, bounds.bottom - bounds.top, " x ").toStdString());
    for (const char *name : {"TopRuler", "LeftRuler"}) {
        const auto *ruler = run.frame().findChild<SRulerBar *>(QLatin1String(name));
        ASSERT_NE(ruler, nullptr);
        EXPECT_EQ(ruler->markedRange, bounds) << name;
    }
}

} // namespace

// A drawn rectangle is selected; the panes and ruler marks show where it is and how
// big, and follow a drag that moves it and one that resizes it, with no zoom or
// scroll in between.
TEST(DesignDesk, StatusBarAndRulersFollowTheSelection)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    drawRectangle(run, QPoint(40, 40), QPoint(200, 120));
    ASSERT_EQ(DesignState::current().SelectionList.size(), 1u) << "the drawn rectangle is not selected";
    const RECT drawn = designView(run).selectionBounds();
    ASSERT_GT(drawn.right - drawn.left, 0);
    EXPECT_NE(pane(run, 1220).toStdString(), "0.0, 0.0 mm");
    expectPanesShow(run, u"drawn"_s);

    // Dragged by its middle (drawing ends in the select tool), 60 pixels right and 30 down.
    CDView &view = designView(run);
    const POINT card = view.cardOriginClient();
    const QPoint middle = QPoint(card.x, card.y) + QPoint(120, 80);
    Hands::drag(view.viewport(), middle, middle + QPoint(60, 30));
    const RECT moved = view.selectionBounds();
    ASSERT_NE(moved.left, drawn.left) << "the drag did not move the rectangle";
    expectPanesShow(run, u"moved"_s);

    // Its bottom right handle dragged 40 pixels further out.
    const QPoint corner = QPoint(card.x, card.y) + QPoint(260, 150);
    Hands::drag(view.viewport(), corner, corner + QPoint(40, 40));
    const RECT resized = view.selectionBounds();
    ASSERT_GT(resized.right - resized.left, moved.right - moved.left) << "the handle did not resize the rectangle";
    expectPanesShow(run, u"resized"_s);
    WidgetShot::save(&run.frame(), u"desk_status_bar_selection"_s);
}

// Save As from the File tab, then Ctrl+Z at once: the last edit on the card is undone
// (the keys are the design's again, not the ribbon's font box's).
TEST(DesignDesk, CtrlZAfterSaveAsUndoesTheLastEdit)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    const int before = Steps::objectsOnFront();
    drawRectangle(run, QPoint(40, 40), QPoint(200, 120));
    ASSERT_EQ(Steps::objectsOnFront(), before + 1);
    const QString copy = run.documents.file(u"copy.vdz"_s);
    run.files.files << copy;
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kSaveAs));
    ASSERT_TRUE(QFileInfo::exists(copy)) << "Save As wrote no copy";
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == &designView(run) || designView(run).isAncestorOf(focus)))
        << "the focus is on " << (focus ? focus->metaObject()->className() : "nothing");
    ASSERT_TRUE(Hands::press(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(Steps::objectsOnFront(), before) << "Ctrl+Z after Save As left the rectangle";
    ASSERT_TRUE(Hands::press(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(Steps::objectsOnFront(), before + 1) << "Ctrl+Y did not bring it back";
}

// The Home tab's Arrange drop-down opens whatever is selected; inside, each item is
// enabled as its own rule says: order and rotation with one object, align and
// distribute with two, flip only for lines and pictures.
TEST(DesignDesk, ArrangeOpensWithNoOneAndTwoObjectsSelected)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    const auto enabledIn = [](QMenu &menu) {
        QMap<int, bool> states;
        const std::function<void(QMenu &)> walk = [&](QMenu &m) {
            for (QAction *action : m.actions()) {
                int id = action->data().isValid() ? action->data().toInt() : 0;
                if (const auto *control = qobject_cast<const RibbonControl *>(action->parent());
                    control && control->action() == action)
                    id = control->id();
                if (id != 0 && !action->isSeparator())
                    states[id] = action->isEnabled();
                if (action->menu())
                    walk(*action->menu());
            }
        };
        walk(menu);
        return states;
    };
    struct Case
    {
        int selected;
        QMap<int, bool> expected;
    };
    // 1017 to the front and 1014 backward (off while nothing else is there to pass),
    // 1012 centre, 1027 align left, 1021 distribute, 1283 rotate, 1286 flip.
    const QList<Case> cases{
        {0, {{1017, false}, {1012, false}, {1027, false}, {1021, false}, {1283, false}, {1286, false}}},
        {1, {{1017, false}, {1014, false}, {1012, true}, {1027, false}, {1021, false}, {1283, true}, {1286, false}}},
        {2, {{1012, true}, {1027, true}, {1021, true}, {1283, true}, {1286, false}}},
    };
    CDView &view = designView(run);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected);
        if (c.selected == 1)
            drawRectangle(run, QPoint(40, 40), QPoint(200, 120));
        if (c.selected == 2) {
            drawRectangle(run, QPoint(260, 60), QPoint(360, 160));
            const POINT card = view.cardOriginClient();
            QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                              QPoint(card.x, card.y) + QPoint(120, 80));
        }
        ASSERT_EQ(int(DesignState::current().SelectionList.size()), c.selected);
        QMap<int, bool> seen;
        ASSERT_TRUE(Hands::openMenu(run.ribbon(), kArrange, [&](QMenu &menu) {
            seen = enabledIn(menu);
            WidgetShot::save(&menu, u"desk_arrange_%1_selected"_s.arg(c.selected));
        }));
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(seen.value(it.key(), !it.value()), it.value()) << "item " << it.key();
    }
}

// On a fresh program folder the Tools tab's two start-up switches are off, and one
// click turns each on.
TEST(DesignDesk, ToolsSwitchesTurnOnAtTheFirstClick)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kTools));
    for (const auto &[id, key] : {std::pair{kAutoStart, Utils::SettingKey::TemplateAutoStart},
                                  std::pair{kAutoUpdate, Utils::SettingKey::UpdateAuto}}) {
        SCOPED_TRACE(id);
        RibbonControl *toggle = run.ribbon().findControls(id).first();
        EXPECT_FALSE(toggle->isChecked());
        ASSERT_TRUE(Hands::click(run.ribbon(), id));
        EXPECT_EQ(Utils::GetSetting(key).toStdString(), "YES");
        EXPECT_TRUE(toggle->isChecked());
    }
}

// The question on closing a changed design, read in English and in Japanese: it says
// what OK and what Cancel do, in the captions the box's buttons show; Cancel lets the
// changes go and the program closes.
TEST(DesignDesk, TheCloseQuestionSaysWhatEachButtonDoes)
{
    const struct {
        const char *code;
        bool japanese;
        QString cancel;
        QString says;
    } languages[] = {
        {"eng", false, u"Cancel"_s, u"OK saves it. Cancel discards any changes made since it was last saved"_s},
        {"jpn", true, u"キャンセル"_s, u"[OK] で保存します。[キャンセル] で最後に保存した後の変更をすべて破棄します"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        AssembledProgram run;
        ASSERT_TRUE(run.start());
        if (language.japanese)
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
        drawRectangle(run, QPoint(40, 40), QPoint(200, 120));
        // The real box this time, answered by a click on its button.
        MessageBoxPrompt boxes;
        Prompts::ScopedService shown(&boxes);
        bool asked = false;
        Hands::whenModal<QMessageBox>([&](QMessageBox &box) {
            asked = true;
            EXPECT_TRUE(box.text().contains(language.says)) << box.text().toStdString();
            QStringList captions;
            for (const QAbstractButton *button : box.buttons())
                captions << button->text().remove(u'&');
            EXPECT_EQ(captions.size(), 2);
            EXPECT_TRUE(captions.contains(u"OK"_s)) << captions.join(u'|').toStdString();
            EXPECT_TRUE(captions.contains(language.cancel)) << captions.join(u'|').toStdString();
            WidgetShot::save(&box, u"desk_close_question_%1"_s.arg(QLatin1String(language.code)));
            if (!Hands::clickButton(box, language.cancel))
                box.reject();
        });
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_TRUE(asked) << "no question on closing a changed design";
        EXPECT_FALSE(run.frame().isVisible()) << "Cancel let the changes go: the program closes";
    }
}

// The text and workbook import dialogs in Japanese call the field binding by one word.
TEST(DesignDesk, ImportDialogsInJapaneseUseOneWordForTheBinding)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Staff"_s, "NAME,TITLE\nKim,Clerk\n"), nullptr);
    ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
    const QString text = run.documents.file(u"more.csv"_s);
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("NAME,TITLE\nNg,Guard\n");
    }
    XlsxWriter workbook;
    for (const auto &[row, name] : {std::pair{1, "NAME"}, {2, "Ota"}})
        ASSERT_TRUE(workbook.setCell(1, row, QString::fromLatin1(name)).ok());
    const QString xlsx = run.documents.file(u"more.xlsx"_s);
    ASSERT_TRUE(workbook.save(xlsx).ok());

    const struct {
        const char *name;
        int button;
        const char *dialogClass;
        QString file;
    } dialogs[] = {
        {"text", kTextButton, CImportTextDlg::staticMetaObject.className(), text},
        {"workbook", kWorkbookButton, CImportExcelDlg::staticMetaObject.className(), xlsx},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.name);
        QStringList captions;
        bool shown = false;
        ASSERT_TRUE(Steps::openImport(run, d.button, d.file, d.dialogClass, [&](QDialog &dialog) {
            shown = true;
            for (const QPushButton *button : dialog.findChildren<QPushButton *>())
                if (button->isVisible())
                    captions << button->text();
            WidgetShot::save(&dialog, u"desk_import_%1_jpn"_s.arg(QLatin1String(d.name)));
            dialog.reject();
        }));
        ASSERT_TRUE(Hands::waitFor([&shown] { return shown; }));
        const QString all = captions.join(u'|');
        EXPECT_TRUE(captions.contains(u"対応付けの読み込み"_s)) << all.toStdString();
        EXPECT_TRUE(captions.contains(u"対応付けの保存"_s)) << all.toStdString();
        EXPECT_FALSE(all.contains(u"連結"_s)) << all.toStdString();
    }
}

// A lone design in a folder that also holds "Backup" as a link to someone's folder: the
// program backs a lone design up into its Backup folder and copies that copy back over
// it, so the design is not opened. The box names the folder and the design, not a
// project, in English and in Japanese; what the link names keeps its files, and with an
// ordinary Backup folder the design opens.
TEST(DesignDesk, ALoneDesignBesideALinkedBackupIsRefusedInItsOwnWords)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    TempFolder elsewhere;
    const QString theirs = elsewhere.write(u"Badge.vdz"_s, "someone's design");
    const QString folder = run.documents.file(u"cards"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString design = folder + u"/Badge.vdz"_s;
    ASSERT_TRUE(TestCardDesign::write(design));
    const QString backup = folder + u"/Backup"_s;
    ASSERT_TRUE(QFile::link(elsewhere.path(), backup));

    const struct
    {
        const char *code;
        bool japanese;
        QString says;
        QString notSaid;
    } languages[] = {
        {"eng", false, u"The design"_s, u"project"_s},
        {"jpn", true, u"デザイン"_s, u"プロジェクト"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        if (language.japanese)
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
        run.prompt.clear();
        ASSERT_TRUE(Steps::openFile(run, design));
        EXPECT_NE(g_docDevManager.m_open_state, CDocDevManager::Open);
        ASSERT_EQ(run.prompt.keys(), QStringList{u"DESIGN_FOLDER_IS_LINK"_s});
        EXPECT_EQ(run.prompt.requests().first().arguments, (QStringList{backup, design}));
        const QString text = Utils::PromptText(run.prompt.requests().first());
        EXPECT_TRUE(text.contains(language.says)) << text.toStdString();
        EXPECT_FALSE(text.contains(language.notSaid, Qt::CaseInsensitive)) << text.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), u"desk_design_folder_is_link_%1"_s.arg(QLatin1String(language.code)));
    }
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"Badge.vdz"_s});
    // Nothing of the program's is left beside a design it did not open.
    EXPECT_FALSE(QFileInfo::exists(folder + u"/ImageTmp"_s)) << "an empty ImageTmp was made beside the refused design";
    QFile kept(theirs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "someone's design");

    ASSERT_TRUE(QFile::remove(backup));
    run.prompt.clear();
    ASSERT_TRUE(Steps::openFile(run, design));
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open) << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(g_docDevManager.ProjectKind, CDocDevManager::DesignOnly);
}

// The font size unit drop-down ("Size in Points") opens with nothing open, with a
// design open alone and in a project, from the Home and the Draw tab; each unit chosen
// in it is the design's and names the drop-down.
TEST(DesignDesk, FontSizeUnitOpensInEveryState)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    const auto chooseBoth = [&](const char *state) {
        SCOPED_TRACE(state);
        RibbonBar &ribbon = run.ribbon();
        for (const auto &[unit, size, caption] :
             {std::tuple{kUnitPixels, 96, u"Size in Pixels"_s}, std::tuple{kUnitPoints, 72, u"Size in Points"_s}}) {
            ASSERT_TRUE(Hands::clickMenuItem(ribbon, kFontUnit, unit));
            EXPECT_EQ(DesignState::current().FontSizeUnit, size);
            QStringList captions;
            for (RibbonControl *control : ribbon.findControls(kFontUnit))
                captions << control->caption();
            EXPECT_TRUE(captions.contains(caption)) << captions.join(u'|').toStdString();
        }
        for (RibbonControl *control : ribbon.findControls(kFontUnit))
            EXPECT_TRUE(control->isEnabled() && control->widget()->isEnabled());
    };
    chooseBoth("nothing open");
    const QString lone = run.documents.file(u"Lone.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(lone));
    // The unit chosen changed the empty design: it is let go.
    run.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(Steps::openFile(run, lone));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    chooseBoth("a design open alone");
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_NE(Steps::projectWithRecords(run, u"Units"_s, "NAME\nAnn\n"), nullptr);
    ASSERT_TRUE(Hands::showTab(run.ribbon(), 2341));
    chooseBoth("a project");
    ASSERT_TRUE(Hands::showTab(run.ribbon(), 2335));
    chooseBoth("a project, the Draw tab");
}

// A zoom typed in the View tab's Zoom box and Enter: the card shows at that zoom and
// the keys are the card's again, so Ctrl+O opens a design at once.
TEST(DesignDesk, CtrlOWorksRightAfterTheZoomBox)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kViewTab));
    QLineEdit *box = nullptr;
    for (RibbonControl *control : run.ribbon().findControls(kZoomBox))
        if (control->lineEdit() && control->lineEdit()->isVisible())
            box = control->lineEdit();
    ASSERT_NE(box, nullptr) << "no Zoom box on the View tab";
    ASSERT_TRUE(box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, u"150"_s);
    ASSERT_TRUE(Hands::press(Qt::Key_Return));
    EXPECT_EQ(designView(run).model().zoomPercent(), 150);

    const QString lone = run.documents.file(u"Zoomed.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(lone));
    run.files.files << lone;
    ASSERT_TRUE(Hands::press(Qt::Key_O, Qt::ControlModifier));
    EXPECT_TRUE(run.files.files.isEmpty()) << "Ctrl+O asked for no file";
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
}
