// Projects through the running frame: New, an edit, Save and a close, then a restart
// with the project file shows the edit; Open of a lone design gives its title.

#include "DatedLogs.h"
#include "PictureBytes.h"
#include "ProgramFixture.h"

#include "foundation/OffGuiThread.h"
#include "view/DesignViewModel.h"
#include "TestPaths.h"
#include "TruthfulPrompt.h"

#include <cstdio>
#include <utility>

namespace {

using namespace ProgramTesting;

class ProgramProjectTest : public ProgramFixture
{
};

int rectangles()
{
    return int(DesignState::current().LayerObjectLists[0][0].size());
}

} // namespace

TEST_F(ProgramProjectTest, NewEditSaveCloseAndRestartShowsTheEdit)
{
    QString projectFile;
    {
        ProgramRun run;
        ASSERT_TRUE(run.start({}));
        newProject(run);
        ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        projectFile = theVantaDB.m_projectFilePath;
        EXPECT_EQ(projectFile, projects.file(QStringLiteral("Members/Members.vdq")));
        EXPECT_TRUE(run.frame().windowTitle().startsWith(QStringLiteral("Members.vdq")));

        DesignState::current().LayerObjectLists[0][0].push_back(CreateCardObject(
            0, 1, 0, ObjectType::Rectangle, RECT{50, 60, 300, 200}, LineSettings{255, 0}, FillSettings{1, 0, 0}));
        run.workspace.model().SetModifiedFlag(true);
        prompt.setAnswer(PromptButton::Ok);
        prompt.clear();
        run.frame().router().route(kSaveProject);
        // Never saved: the question says there is nothing to return to.
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("SAVE_QUESTION_NO_BACKUP")});
        prompt.clear();
        EXPECT_TRUE(run.frame().close());
        EXPECT_TRUE(prompt.keys().isEmpty()) << "nothing left to save: " << prompt.keys().join(u',').toStdString();
    }
    theVantaDB.reset();
    g_docDevManager.reset();
    {
        ProgramRun run;
        ASSERT_TRUE(run.start({projectFile}));
        EXPECT_EQ(g_docDevManager.ProjectKind, CDocDevManager::Project);
        EXPECT_EQ(rectangles(), 1);
        EXPECT_TRUE(run.frame().windowTitle().startsWith(QStringLiteral("Members.vdq")));

        // The database tab shows the database workspace; Save from there comes back to
        // the design with the design as its file holds it.
        run.frame().ribbonBar()->setCurrentTab(kDatabaseTab);
        EXPECT_EQ(run.frame().workspace(), 1);
        EXPECT_EQ(theVantaDB.m_activeRibbonTab, kDatabaseTab);
        prompt.setAnswer(PromptButton::Ok);
        run.frame().router().route(kSaveProject);
        EXPECT_EQ(run.frame().workspace(), 2);
        EXPECT_EQ(rectangles(), 1);
        EXPECT_FALSE(BusyState::instance().isBusy());

        // The open project chosen again: refused, nothing changes.
        chosen.file = projectFile;
        prompt.clear();
        run.frame().router().route(kOpenProject);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0070")});
        EXPECT_EQ(theVantaDB.m_projectFilePath, projectFile);

        // A design with bound fields is not replaced.
        theVantaDB.m_bindings.append(BindingEntry{});
        prompt.clear();
        run.frame().router().route(kReplaceDesign);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0044")});
        theVantaDB.m_bindings.clear();

        // Open of a lone design from the file dialog: the design-only title.
        {
            FakeDesignFileHost writerHost;
            auto fresh = std::make_unique<DesignState>();
            auto kept = DesignState::swapCurrent(std::move(fresh));
            CDDoc writer(writerHost);
            ASSERT_TRUE(writer.OnSaveDocument(projects.file(QStringLiteral("Lone.vdz"))).ok());
            DesignState::swapCurrent(std::move(kept));
        }
        chosen.file = projects.file(QStringLiteral("Lone.vdz"));
        prompt.setAnswer(PromptButton::Ok);
        run.frame().router().route(kOpenProject);
        EXPECT_EQ(g_docDevManager.ProjectKind, CDocDevManager::DesignOnly);
        EXPECT_TRUE(run.frame().windowTitle().startsWith(QStringLiteral("Lone.vdz")));
        EXPECT_EQ(rectangles(), 0);
        EXPECT_TRUE(run.frame().close());
    }
}

// The database workspace of the running program on a project of 100,000 records: the
// view the frame creates, paging to the middle and the end, sorting, a filter, the
// search commands and the way back to the design.
TEST_F(ProgramProjectTest, DatabaseWorkspacePagesSortsFiltersAndSearches)
{
    using namespace Qt::StringLiterals;
    ProgramRun run;
    ASSERT_TRUE(run.start({}));
    openMembers(run);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(run.frame().workspace(), 1);
    CVantaDBView *view = run.records.view();
    ASSERT_EQ(run.frame().workspaces()->databaseView(), view);
    EXPECT_TRUE(view->isVisible());
    SpreadList &grid = view->page().grid();
    ASSERT_EQ(grid.rows(), 100002);
    EXPECT_EQ(grid.textMatrix(2, 3), u"M100000"_s);

    // A click on a record shows it in the "Preview / Fields" pane.
    const QPoint second = grid.cellRect(3, 3).center() - grid.viewport()->geometry().topLeft();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second);
    QApplication::processEvents();
    ASSERT_NE(run.records.fieldPane(), nullptr);
    EXPECT_TRUE(run.records.fieldPane()->isVisible());
    EXPECT_EQ(run.records.fieldPane()->fieldGrid().textMatrix(0, 0), u"Member"_s);
    EXPECT_EQ(run.records.fieldPane()->fieldGrid().textMatrix(1, 0), u"M099999"_s);
    WidgetShot::save(&run.frame(), u"e2e_database_first"_s);

    const struct {
        const char *shot;
        int top;
    } pages[] = {{"e2e_database_middle", 50000}, {"e2e_database_end", 100001}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.shot);
        grid.setTopRow(page.top);
        const int top = grid.topRow();
        ASSERT_TRUE(waitFor([&] { return !grid.textMatrix(top, 3).isEmpty(); }));
        EXPECT_EQ(grid.textMatrix(top, 3), u"M%1"_s.arg(100001 - (top - 1), 6, 10, QLatin1Char('0')));
        WidgetShot::save(&run.frame(), QString::fromLatin1(page.shot));
    }

    // Sort: a click on the column's header, as the operator gives it.
    const QPoint header = grid.cellRect(1, 3).center();
    QWidget *target = grid.childAt(header);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, header));
    EXPECT_EQ(grid.textMatrix(1, 3), u"NAME \u25B2"_s);
    EXPECT_EQ(grid.textMatrix(2, 3), u"M000001"_s);
    WidgetShot::save(&run.frame(), u"e2e_database_sorted"_s);

    view->page().filterEdit()->setText(u"Member [LIKE] 'M00001%'"_s);
    view->page().applyButton()->click();
    EXPECT_EQ(grid.rows(), 2 + 10);
    WidgetShot::save(&run.frame(), u"e2e_database_filtered"_s);
    view->page().filterEdit()->clear();
    view->page().applyButton()->click();
    EXPECT_EQ(grid.rows(), 100002);

    // The search commands through the frame's router.
    int hits = -1;
    run.records.setDialogRunner([&](QDialog &dialog) {
        auto &search = static_cast<CSearchDlg &>(dialog);
        if (search.mode() == CSearchDlg::TextMode) {
            search.input()->setText(u"M09999"_s);
            search.OnSearch();
            hits = int(search.hits().hits().size());
            search.resize(600, 400);
            search.show();
            WidgetShot::save(&search, u"e2e_database_search"_s);
        } else {
            search.input()->setText(u"77777"_s);
            search.OnSearch();
        }
    });
    prompt.clear();
    EXPECT_TRUE(run.frame().router().route(CSearchDlg::commandOf(CSearchDlg::TextMode)));
    EXPECT_EQ(hits, 10);
    EXPECT_TRUE(run.frame().router().route(CSearchDlg::commandOf(CSearchDlg::NumberMode)));
    EXPECT_EQ(theVantaDB.m_currentRow, 77778);
    EXPECT_EQ(grid.textMatrix(77778, 3), u"M077777"_s);
    EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u',').toStdString();
    WidgetShot::save(&run.frame(), u"e2e_database_record"_s);

    // The view's own commands route while its workspace is shown.
    grid.setCurrentCell(77778, 3);
    EXPECT_TRUE(run.frame().router().route(CVantaDBView::EditDelete));
    EXPECT_TRUE(grid.textMatrix(77778, 3).isEmpty());

    run.frame().ribbonBar()->setCurrentTab(run.frame().ribbonBar()->tabs().constFirst()->id());
    EXPECT_EQ(run.frame().workspace(), 2);
    EXPECT_FALSE(view->isVisible());
    WidgetShot::save(&run.frame(), u"e2e_design_again"_s);
    prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// The records shown and sorted on a project of 300,000 records with a picture in each:
// the order is read off the window's thread, the record pane needs no count of the
// records while the order just read is current, and the pictures the grid reads while
// a sort holds the database leave the painter's threads free. A timer on the window's
// thread every 2 ms is served while each sort's order is read (how long the window waits
// at most is bench_database's to measure).
TEST_F(ProgramProjectTest, ALargeProjectsRecordsAreShownAndSortedWithoutFreezingTheWindow)
{
    using namespace Qt::StringLiterals;
    constexpr int kRecords = 300000;
    ProgramRun run;
    ASSERT_TRUE(run.start({}));
    openMembers(run, {u"PHOTO"_s}, kRecords);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(
        u"UPDATE %1 SET PHOTO = ?"_s.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)), {pngBytes(40, 30)}));
    theVantaDB.recordsChanged();
    run.frame().ribbonBar()->setCurrentTab(run.frame().ribbonBar()->tabs().constFirst()->id());
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    int servedWhileReading = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
        if (OffGuiThread::waiting())
            ++servedWhileReading;
    });
    const auto settle = [&] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    ticker.start(2);
    last = clock.elapsed();
    // The records shown again (their order read anew: a record was written meanwhile).
    run.frame().ribbonBar()->setCurrentTab(kDatabaseTab);
    settle();
    servedWhileReading = 0;
    SpreadList &grid = run.records.view()->page().grid();
    EXPECT_EQ(grid.textMatrix(2, 3), u"M%1"_s.arg(kRecords, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(theVantaDB.m_currentRow, 2);
    // A record written, then a click on the heading, ascending then descending, as the
    // operator gives it: the grid's pictures are read again while the order is read.
    for (const QString &first : {u"M000001"_s, u"M%1"_s.arg(kRecords, 6, 10, QLatin1Char('0'))}) {
        ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(
            u"UPDATE %1 SET PRTINFO = 'seen' WHERE INDEX_ = 1"_s.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName))));
        theVantaDB.recordsChanged();
        const QPoint header = grid.cellRect(1, 3).center();
        QWidget *target = grid.childAt(header);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, header));
        settle();
        EXPECT_GE(std::exchange(servedWhileReading, 0), 1) << "the sort's order was read on the window's thread";
        EXPECT_EQ(grid.textMatrix(2, 3), first);
        EXPECT_EQ(run.records.fieldPane()->fieldGrid().textMatrix(1, 0), first) << "the pane shows the first record";
    }
    ticker.stop();
    WidgetShot::save(&run.frame(), u"e2e_large_project_sorted"_s);
    longest = std::max(longest, clock.elapsed() - last);
    std::printf("longest wait of the window's timer: %lld ms\n", static_cast<long long>(longest));
    prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// The card dialogs in the running program on a project of 100,000 records: Add Card
// from the record grid's menu adds a record with a picture from a file, and the grid
// shows it selected in its last row; Edit Card from the menu edits a record far from
// the first window, read by its key, and the grid and the card table show the change.
// Screenshots in English and, after the language switch, in Japanese.
TEST_F(ProgramProjectTest, CardDialogsAddAndEditRecordsOfTheRecordGrid)
{
    using namespace Qt::StringLiterals;
    ASSERT_TRUE(QFile::copy(TestPaths::japanesePack(),
                            QDir(Places::programFolder()).filePath(QFileInfo(TestPaths::japanesePack()).fileName())));
    FrameLanguage language(Places::programFolder());
    ProgramRun run(&language);
    ASSERT_TRUE(run.start({}));
    openMembers(run, {u"PHOTO"_s});
    ASSERT_FALSE(HasFatalFailure());
    CVantaDBView *view = run.records.view();
    SpreadList &grid = view->page().grid();

    // The operator's gestures on a record row: a click, then the menu's entry.
    int menuChoice = 0;
    QStringList offered;
    view->page().setMenuRunner([&](QMenu &menu, const QPoint &) {
        offered.clear();
        for (const QAction *action : menu.actions())
            if (action->isEnabled() && !action->isSeparator())
                offered << QString::number(action->data().toInt());
        return menuChoice;
    });
    const auto clickRow = [&](int row, Qt::MouseButton button) {
        const QPoint at = grid.cellRect(row, 3).center() - grid.viewport()->geometry().topLeft();
        QTest::mouseClick(grid.viewport(), button, {}, at);
        QApplication::processEvents();
    };

    // Add Card: a name with a quote and a percent sign, and a picture from a file.
    const QString picturePath = projects.file(u"face.png"_s);
    {
        QImage face(400, 500, QImage::Format_RGB32);
        face.fill(QColor(40, 120, 200));
        ASSERT_TRUE(face.save(picturePath));
    }
    chosen.file = picturePath;
    const QString added = u"O'Brien \"100%\""_s;
    FrameCardCommands::setDialogRunnerForTests([&](CAddCardDlg &dialog) {
        dialog.show();
        dialog.stringGrid()->setTextMatrix(CardForm::kFirstRow, CardForm::ValueCol, added);
        dialog.OpenImageDlg(CardForm::kFirstRow);
        WidgetShot::save(&dialog, u"e2e_add_card_eng"_s);
        ControlIds::find<QPushButton>(&dialog, CAddCardDlg::AddCloseId)->click();
    });
    clickRow(3, Qt::LeftButton);
    menuChoice = CVantaDBMainView::PopupAddCard;
    prompt.clear();
    clickRow(3, Qt::RightButton);
    FrameCardCommands::setDialogRunnerForTests({});
    EXPECT_TRUE(offered.contains(u"1301"_s) && offered.contains(u"1303"_s)) << offered.join(u',').toStdString();
    EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u',').toStdString();
    QApplication::processEvents();
    ASSERT_EQ(grid.rows(), 100003);
    EXPECT_EQ(grid.GetSelectedRows(), QList<int>{100002});
    EXPECT_EQ(grid.row(), 100002);
    EXPECT_EQ(grid.textMatrix(100002, 3), added);
    EXPECT_EQ(theVantaDB.GetRecordValue(u"NAME"_s, 100001), added);
    EXPECT_TRUE(theVantaDB.RecordHasPicture(u"PHOTO"_s, 100001));
    EXPECT_EQ(run.records.fieldPane()->fieldGrid().textMatrix(1, 0), added) << "the new record is in the pane";
    // The cell delegate's rule: 3-pixel margins inside the grid line, elided beyond.
    EXPECT_EQ(grid.fontMetrics().elidedText(u"100001"_s, Qt::ElideRight, grid.toPixels(grid.colWidth(0)) - 7),
              u"100001"_s)
        << "the record number is not cut";
    QTest::qWait(300); // the grid's picture cells are read as they show
    WidgetShot::save(&run.frame(), u"e2e_card_added_eng"_s);

    // Edit Card on a record 80,000 rows down: the form holds that record's value.
    grid.setTopRow(80000);
    ASSERT_TRUE(waitFor([&] { return !grid.textMatrix(80001, 3).isEmpty(); }));
    clickRow(80001, Qt::LeftButton);
    ASSERT_EQ(grid.GetSelectedRows(), QList<int>{80001});
    const QString edited = u"Edited 'M020001' 50%"_s;
    QString formValue;
    FrameCardCommands::setEditRunnerForTests([&](CModifyCardDlg &dialog) {
        dialog.show();
        formValue = dialog.stringGrid()->textMatrix(CardForm::kFirstRow, CardForm::ValueCol);
        dialog.stringGrid()->setTextMatrix(CardForm::kFirstRow, CardForm::ValueCol, edited);
        WidgetShot::save(&dialog, u"e2e_edit_card_eng"_s);
        ControlIds::find<QPushButton>(&dialog, CModifyCardDlg::ModifyCloseId)->click();
    });
    menuChoice = CVantaDBMainView::PopupModifyCard;
    clickRow(80001, Qt::RightButton);
    FrameCardCommands::setEditRunnerForTests({});
    QApplication::processEvents();
    EXPECT_EQ(formValue, u"M020001"_s);
    EXPECT_EQ(theVantaDB.GetRecordValue(u"NAME"_s, 80000), edited);
    EXPECT_EQ(grid.textMatrix(80001, 3), edited);
    EXPECT_EQ(theVantaDB.GetRecordValue(u"NAME"_s, 79999), u"M020002"_s) << "its neighbour kept";
    EXPECT_TRUE(theVantaDB.RecordHasPicture(u"PHOTO"_s, 100001)) << "the added record kept its picture";
    EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u',').toStdString();
    WidgetShot::save(&run.frame(), u"e2e_card_edited_eng"_s);

    // The same in Japanese: the frame, the grid's record and both dialogs.
    ASSERT_TRUE(run.frame().SetLanguage(LanguageTable::Japanese));
    QApplication::processEvents();
    grid.setTopRow(100002);
    ASSERT_TRUE(waitFor([&] { return grid.textMatrix(100002, 3) == added; }));
    clickRow(100002, Qt::LeftButton);
    FrameCardCommands::setEditRunnerForTests([&](CModifyCardDlg &dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), u"カードの編集"_s);
        EXPECT_EQ(dialog.stringGrid()->textMatrix(CardForm::kFirstRow, CardForm::ValueCol), added);
        WidgetShot::save(&dialog, u"e2e_edit_card_jpn"_s);
    });
    menuChoice = CVantaDBMainView::PopupModifyCard;
    clickRow(100002, Qt::RightButton);
    FrameCardCommands::setEditRunnerForTests({});
    FrameCardCommands::setDialogRunnerForTests([&](CAddCardDlg &dialog) {
        dialog.show();
        WidgetShot::save(&dialog, u"e2e_add_card_jpn"_s);
    });
    menuChoice = CVantaDBMainView::PopupAddCard;
    clickRow(100002, Qt::RightButton);
    FrameCardCommands::setDialogRunnerForTests({});
    EXPECT_EQ(grid.rows(), 100003) << "closed without adding";
    WidgetShot::save(&run.frame(), u"e2e_card_added_jpn"_s);
}

// The database tab's commands on a new project's records through the running frame:
// the filter with its check marks, deleting a selected record, the print history and
// the magnetic and encoding set-up windows.
TEST_F(ProgramProjectTest, DatabaseWorkspaceCommandsActOnTheOpenProject)
{
    using namespace Qt::StringLiterals;
    ProgramRun run;
    ASSERT_TRUE(run.start({}));
    newProject(run);
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    run.frame().resize(1280, 800);
    FieldlessDesignSdk design;
    theVantaDB.setDesignFieldSdk(&design);
    theVantaDB.setPreviewHooks(&design);

    ASSERT_NO_FATAL_FAILURE(showThreeRecords(run, u"Member"_s));
    SQLiteWrapper &cards = theVantaDB.cardDatabase();
    const QString table = SqlText::quoteIdentifier(theVantaDB.m_tableName);
    SpreadList &grid = run.records.view()->page().grid();

    // The printed list, then every record again: the check mark follows.
    const auto checked = [&](int id) { return run.frame().ribbonBar()->findControls(id).first()->isChecked(); };
    EXPECT_TRUE(run.frame().router().route(1171));
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_TRUE(checked(1171));
    EXPECT_FALSE(checked(1170));
    EXPECT_TRUE(run.frame().router().route(1170));
    EXPECT_EQ(grid.rows(), 5);
    EXPECT_TRUE(checked(1170));
    EXPECT_FALSE(checked(1171));
    // Every ribbon state ends with the mark on the filter in force, also state 2, which
    // takes the mark off 1170 first.
    const struct {
        int filter;
        int state;
        int marked;
    } states[] = {{2, 3, 1172}, {0, 2, 1170}};
    for (const auto &s : states) {
        theVantaDB.m_printFilter = s.filter;
        run.frame().SetRibbonState(s.state);
        for (int id : {1170, 1171, 1172})
            EXPECT_EQ(checked(id), id == s.marked) << "state " << s.state << ", command " << id;
    }
    run.frame().SetRibbonState(3);

    // The print command reads the record grid: nothing selected, only Ben's printed row,
    // Cy's row, every row (Ben's left out). The printer choice is cancelled.
    const struct {
        const char *what;
        QList<int> rows;
        const char *prompt; // "" when the printer choice opens
        const char *cards;  // the choice's card count
    } prints[] = {{"nothing selected", {}, "M0050", ""},
                  {"printed only", {3}, "M0001", ""},
                  {"unprinted", {4}, "", "1"},
                  {"all", {2, 3, 4}, "", "2"}};
    for (const auto &p : prints) {
        SCOPED_TRACE(p.what);
        grid.RestoreSelectedRows(p.rows);
        prompt.clear();
        QString cards;
        SelectPrinterDialog::setRunner([&](CSelPrinterDlg &dialog) {
            cards = dialog.cardCount()->text();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(run.frame().router().route(ShellIds::ID_PRINT_RECORDS));
        SelectPrinterDialog::setRunner({});
        EXPECT_EQ(prompt.keys().join(u','), QString::fromLatin1(p.prompt));
        EXPECT_EQ(cards, QString::fromLatin1(p.cards));
    }
    EXPECT_FALSE(BusyState::instance().isBusy());

    // Ben's row selected and deleted; the row above becomes the current one.
    grid.setCurrentCell(3, 3);
    grid.SelectRow(3);
    prompt.clear();
    EXPECT_TRUE(run.frame().router().route(1167));
    QApplication::processEvents();
    int left = -1;
    ASSERT_TRUE(cards.PrepareQueryGetInt(u"SELECT COUNT(*) FROM %1"_s.arg(table), left));
    EXPECT_EQ(left, 2) << prompt.keys().join(u',').toStdString();
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.textMatrix(3, 3), u"Cy"_s);
    EXPECT_EQ(theVantaDB.m_currentRow, 2);
    WidgetShot::save(&run.frame(), u"e2e_database_after_delete"_s);

    // The print history hands the month's new, empty log to the desktop.
    QString opened;
    run.records.databaseCommands()->setShellOpener([&](const QUrl &url) {
        opened = url.toLocalFile();
        return true;
    });
    EXPECT_TRUE(run.frame().router().route(1052));
    EXPECT_TRUE(opened.contains(u"/PrintLog/Print-"_s)) << opened.toStdString();
    EXPECT_TRUE(QFileInfo::exists(opened));

    // The magnetic setup and the encoding field dialog open over the project.
    QStringList dialogs;
    run.records.programEncodingDialogs().setDialogRunner([&](QDialog &dialog) {
        if (qobject_cast<CDlgMagEdit *>(&dialog))
            dialogs << u"magnetic"_s;
        if (auto *fields = qobject_cast<CEncodingFieldDlg *>(&dialog))
            dialogs << u"fields "_s + fields->grid()->textMatrix(1, CEncodingFieldDlg::ColName);
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(run.frame().router().route(CVantaDBView::MagneticSetup));
    EXPECT_TRUE(run.frame().router().route(CVantaDBView::IcEncodingField));
    EXPECT_EQ(dialogs, (QStringList{u"magnetic"_s, u"fields NAME"_s}));

    // Manage Database and Connect Fields open over the frame; 1414 only says it is not there.
    QStringList managed;
    run.records.databaseCommands()->setDialogRunner([&](QDialog &dialog) {
        managed << (qobject_cast<CManageDBDlg *>(&dialog) ? u"manage"_s
                    : qobject_cast<CConnectFieldDlg *>(&dialog) ? u"connect"_s
                                                                 : u"other"_s);
    });
    EXPECT_TRUE(run.frame().router().route(FrameDatabaseCommands::ID_MANAGE_DATABASE));
    EXPECT_TRUE(run.frame().router().route(FrameDatabaseCommands::ID_CONNECT_FIELD));
    EXPECT_EQ(managed, (QStringList{u"manage"_s, u"connect"_s}));
    prompt.clear();
    EXPECT_TRUE(run.frame().router().route(1414));
    EXPECT_EQ(prompt.keys(), QStringList{u"M0053"_s});

    theVantaDB.setDesignFieldSdk(nullptr);
    theVantaDB.setPreviewHooks(nullptr);
    prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// The database print as the operator runs it on a simulated printer: rows chosen in the
// record grid, the design's printer confirmed in the printer choice, Print in the
// printer's window. The unprinted records print once each and show as printed; the
// printed one is left out.
TEST_F(ProgramProjectTest, DatabasePrintPrintsTheChosenRecordsOnTheSimulatedPrinter)
{
    using namespace Qt::StringLiterals;
    SimProgramFolder printer("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n");
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), printer.file(u"VANTA.db"_s)));
    Places::setProgramFolderForTests(printer.path());
    ThreadStepClock clock;
    ProgramRun run(nullptr, &clock);
    ASSERT_TRUE(run.start({}));
    newProject(run);
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    run.frame().resize(1280, 800);
    // The project's design: a VANTA-31 card with the field NAME.
    chosen.file = projects.file(u"Card.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(chosen.file));
    run.frame().router().route(kReplaceDesign);
    ASSERT_EQ(g_docDevManager.m_globalDocDevMode.deviceName(), u"Corvel VANTA-31 Card Printer"_s);
    SdkDesignFields designFields;
    theVantaDB.setDesignFieldSdk(&designFields);

    ASSERT_NO_FATAL_FAILURE(showThreeRecords(run, u"NAME"_s));
    SQLiteWrapper &cards = theVantaDB.cardDatabase();
    const QString table = SqlText::quoteIdentifier(theVantaDB.m_tableName);
    SpreadList &grid = run.records.view()->page().grid();

    // Every record chosen; the printer choice counts the two unprinted ones.
    grid.RestoreSelectedRows({2, 3, 4});
    prompt.clear();
    QString count;
    SelectPrinterDialog::setRunner([&](CSelPrinterDlg &dialog) {
        count = dialog.cardCount()->text();
        const int design = dialog.printerList()->findText(u"Corvel VANTA-31 Card Printer"_s, Qt::MatchStartsWith);
        EXPECT_GE(design, 0);
        dialog.printerList()->setCurrentIndex(design);
        dialog.confirmButton()->click();
        return dialog.result();
    });
    EXPECT_TRUE(run.frame().router().route(ShellIds::ID_PRINT_RECORDS));
    SelectPrinterDialog::setRunner({});
    EXPECT_EQ(count, u"2"_s);
    EXPECT_EQ(prompt.keys(), QStringList()) << "nothing refused, the design's printer not questioned";

    // Print in the printer's window; the run ends with its results recorded.
    auto *window = dynamic_cast<CVantaPrintDlg *>(run.printing->manager()->currentPrintWindow());
    ASSERT_NE(window, nullptr);
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(30000));
    QCoreApplication::sendPostedEvents(run.printing->manager());
    run.printing->manager()->recorder().waitUntilWritten();
    QApplication::processEvents();

    QStringList marks;
    cards.ExcuseQuery(u"SELECT PRTMARK FROM %1 ORDER BY INDEX_"_s.arg(table),
                      [&](const QStringList &, const QStringList &row) { marks.append(row.value(0)); });
    EXPECT_EQ(marks, QStringList({u"*"_s, u"*"_s, u"*"_s}));
    const QString log = printLogText(theVantaDB.projectFolder());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.count(u"[Value] Ann"_s), 1) << log.toStdString();
    EXPECT_EQ(log.count(u"[Value] Cy"_s), 1);
    EXPECT_EQ(log.count(u"[Value] Ben"_s), 0) << "the printed record is not printed again";
    EXPECT_EQ(log.count(u"RESULT >> SUCCECSS"_s), 2);
    EXPECT_EQ(printer.journal().count(u"| VantaDCL_Print |"_s), 2) << "two cards went to the printer";
    EXPECT_EQ(prompt.keys(), QStringList());
    for (int row : {2, 3, 4})
        EXPECT_EQ(grid.GetRowBackColor(row), RecordRowColours::kPrinted) << row;
    WidgetShot::save(&run.frame(), u"e2e_database_printed"_s);

    theVantaDB.setDesignFieldSdk(nullptr);
    prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Objects clicked on the design (two adjacent, one apart), moved to another panel from the
// ribbon, then Undo and Redo from the ribbon, twice: every time the side's stacking order
// and the objects' panels come back exactly.
TEST_F(ProgramProjectTest, PanelMoveOfSeveralClickedObjectsUndoesAndRedoesInStackingOrder)
{
    ProgramRun run;
    ASSERT_TRUE(run.start({}));
    ASSERT_NO_FATAL_FAILURE(newProjectShown(run));

    // A, B, C, D left to right, in that stacking order.
    auto &objects = DesignState::current().LayerObjectLists[0][CardLayer::ColourAndBlack];
    QList<CWObj *> made;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(CreateCardObject(0, Panel::Colour, CardLayer::ColourAndBlack, ObjectType::Rectangle,
                                           RECT{100 + 220 * i, 100, 260 + 220 * i, 300}, LineSettings{LineStyle::Continuous, 0},
                                           FillSettings{1, 0xFF0000, 0}));
        made.push_back(objects.back().get());
    }
    CDView &view = run.workspace.view();
    view.viewport()->update();
    QApplication::processEvents();
    const auto order = [&] {
        QList<CWObj *> now;
        for (const auto &obj : objects)
            now.push_back(obj.get());
        return now;
    };
    const auto panels = [&] {
        QList<int> now;
        for (CWObj *obj : made)
            now.push_back(obj->element()->GetPanel());
        return now;
    };
    // The view's client point of a design point, from the view's own mapping.
    const auto clientOf = [&](POINT design) {
        const POINT zero = view.clientToDesign(QPoint(0, 0));
        const POINT far = view.clientToDesign(QPoint(1000, 1000));
        return QPoint(int((design.x - zero.x) * 1000 / std::max<long>(1, far.x - zero.x)),
                      int((design.y - zero.y) * 1000 / std::max<long>(1, far.y - zero.y)));
    };
    const auto clickABD = [&] {
        for (int i : {0, 1, 3}) {
            const RECT r = made[i]->element()->rect();
            QTest::mouseClick(view.viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ShiftModifier,
                              clientOf(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
            QApplication::processEvents();
        }
    };

    const int target = DesignState::current().PanelAllowed[0][1] ? ViewCommandIds::PanelBlack : ViewCommandIds::PanelOverlay;
    const QList<CWObj *> before = order();
    const QList<int> panelsBefore = panels();
    for (int round = 0; round < 2; ++round) {
        clickABD();
        ASSERT_EQ(DesignState::current().SelectionList.size(), 3u) << "A, B and D clicked, round " << round;
        ASSERT_TRUE(clickCommand(run, target)) << "the panel command is on the ribbon, round " << round;
        if (round == 0)
            WidgetShot::save(&run.frame(), QStringLiteral("panel_move_moved"));
        const QList<int> moved = panels();
        EXPECT_NE(moved, panelsBefore);
        EXPECT_EQ(moved[2], panelsBefore[2]) << "C was not selected";

        ASSERT_TRUE(clickCommand(run, 57643)) << "Undo, round " << round;
        if (round == 0)
            WidgetShot::save(&run.frame(), QStringLiteral("panel_move_undone"));
        EXPECT_EQ(order(), before) << "round " << round;
        EXPECT_EQ(panels(), panelsBefore);

        ASSERT_TRUE(clickCommand(run, 57644)) << "Redo, round " << round;
        EXPECT_EQ(panels(), moved);
        ASSERT_TRUE(clickCommand(run, 57643)) << "Undo after Redo, round " << round;
        EXPECT_EQ(order(), before) << "round " << round;
        EXPECT_EQ(panels(), panelsBefore);
    }
    run.workspace.model().SetModifiedFlag(false);
}

// Save from the ribbon runs on the window's thread: the frame shows the wait cursor while
// it works (its question is asked under it), and its own cursor again afterwards.
TEST_F(ProgramProjectTest, SaveShowsTheWaitCursorOverTheFrameWhileItWorks)
{
    ProgramRun run;
    ASSERT_TRUE(run.start({}));
    ASSERT_NO_FATAL_FAILURE(newProjectShown(run));

    struct CursorAtPrompt : TruthfulPrompt {
        QWidget *frame = nullptr;
        QList<Qt::CursorShape> shapes;
        PromptButton answer(const PromptRequest &) override
        {
            shapes.append(frame->cursor().shape());
            return PromptButton::Ok;
        }
    } cursorAtPrompt;
    cursorAtPrompt.frame = &run.frame();
    const Prompts::ScopedService service(&cursorAtPrompt);

    DesignState::current().LayerObjectLists[0][0].push_back(CreateCardObject(
        0, 1, 0, ObjectType::Rectangle, RECT{50, 60, 300, 200}, LineSettings{255, 0}, FillSettings{1, 0, 0}));
    run.workspace.model().SetModifiedFlag(true);
    ASSERT_TRUE(clickCommand(run, kSaveProject)) << "Save is on the ribbon";
    ASSERT_FALSE(cursorAtPrompt.shapes.isEmpty()) << "the save asked its question";
    EXPECT_EQ(cursorAtPrompt.shapes.first(), Qt::WaitCursor);
    EXPECT_NE(run.frame().cursor().shape(), Qt::WaitCursor) << "the frame's cursor is back after the save";
    EXPECT_FALSE(run.workspace.model().isModified());
}
