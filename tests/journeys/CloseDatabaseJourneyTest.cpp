// Close Database and what follows it: the close shows its question and no box after it,
// and the project stays open without its card database. File → Save then saves the
// design and the project file as they are, binding and all, without reading the closed
// card table (which used to end in a database error and M0109, leaving a discard as the
// only way on), brings their Backup copies up to date, and replaces the card database's
// copy only with a file that passes its check. File → New and File → Exit ask their
// save question and show no error box; nothing opens the card database again. Exit with
// a print window open closes the window after its own question and leaves no window
// that would keep the program running. A field added while the card database is closed
// gets its column when the project opens again.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "view/ui/CDView.h"
#include "view/ui/CFieldDlg.h"
#include "view/ui/DesignWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSave = 1179, kExit = 57665, kCloseDatabase = 1072, kHomeTab = 2341;
constexpr int kToolGallery = 1161, kRectangle = 1438;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A rectangle dragged on the card with the Home tab's gallery: the design changed.
void drawRectangle(AssembledProgram &run)
{
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kHomeTab));
    CDView &view = run.program().design().view();
    ASSERT_TRUE(Hands::clickGalleryItem(run.ribbon(), kToolGallery, kRectangle));
    const POINT card = view.cardOriginClient();
    const QPoint origin(card.x, card.y);
    Hands::drag(view.viewport(), origin + QPoint(40, 40), origin + QPoint(200, 120));
}

// The boxes of the error kind the run showed, by key.
QStringList errorBoxes(const RecordingPrompt &prompt)
{
    QStringList keys;
    for (const PromptRequest &request : prompt.requests())
        if (request.kind == PromptKind::Error)
            keys << request.messageKey;
    return keys;
}

// A project of three people, two of them printed, saved, then its card database closed
// with Close Database: true when the close asked its question and nothing else.
bool printedSavedAndClosed(AssembledProgram &run)
{
    if (!run.start())
        return false;
    SpreadList *grid = Steps::projectWithRecords(run, u"Closing"_s, Steps::peopleCsv(3));
    if (!grid)
        return false;
    Steps::chooseRows(*grid, 2, 3);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    if (!window || !Steps::printInWindow(*window))
        return false;
    run.prompt.setAnswer(PromptButton::Ok);
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    if (!Hands::click(run.ribbon(), kSave))
        return false;
    run.prompt.clear();
    if (!Hands::click(run.ribbon(), kCloseDatabase))
        return false;
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0054"_s}) << "a box after Close Database's question";
    EXPECT_FALSE(theVantaDB.cardDatabase().isOpen());
    return run.prompt.keys() == QStringList{u"M0054"_s};
}

} // namespace

TEST(CloseDatabaseJourney, SaveNewAndExitAfterCloseDatabaseShowNoErrorBox)
{
    AssembledProgram run;
    ASSERT_TRUE(printedSavedAndClosed(run));
    const QString design = theVantaDB.m_vdz_path, projectFile = theVantaDB.m_projectFilePath;
    const QString database = theVantaDB.m_databasePath;
    const QByteArray databaseBytes = bytesOf(database);
    const QList<BindingEntry> bindings = theVantaDB.m_bindings;
    ASSERT_FALSE(bindings.isEmpty());

    // File → Save, the design drawn on since the close.
    drawRectangle(run);
    run.prompt.clear();
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s}) << "boxes other than the save question";
    EXPECT_FALSE(run.program().design().model().isModified()) << "the design was not saved";
    EXPECT_FALSE(theVantaDB.cardDatabase().isOpen()) << "the save opened the closed card database again";
    EXPECT_EQ(bytesOf(theVantaDB.m_backupDesignPath), bytesOf(design)) << "the design's Backup copy is behind";
    EXPECT_EQ(bytesOf(theVantaDB.m_backupProjectFilePath), bytesOf(projectFile)) << "the project file's copy is behind";
    EXPECT_EQ(bytesOf(theVantaDB.m_backupDatabasePath), databaseBytes) << "the card database's copy is not the file";
    EXPECT_EQ(bytesOf(database), databaseBytes) << "the closed card database was written";
    EXPECT_EQ(theVantaDB.m_bindings.size(), bindings.size());
    const QString written = QString::fromUtf8(bytesOf(projectFile));
    for (const BindingEntry &binding : bindings)
        EXPECT_TRUE(written.contains(binding.designField)) << "the binding of " << binding.designField.toStdString()
                                                           << " left the project file";

    // File → New: the save question, and the new project opens.
    drawRectangle(run);
    run.prompt.clear();
    ASSERT_TRUE(Steps::newProject(run, u"After"_s));
    EXPECT_TRUE(run.prompt.keys().contains(u"M0045"_s)) << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(errorBoxes(run.prompt), QStringList());

    run.prompt.clear();
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    EXPECT_EQ(errorBoxes(run.prompt), QStringList());
    EXPECT_FALSE(run.frame().isVisible()) << "File → Exit did not close the program";
}

// The card database replaced while it was closed, by a file that is no database at all or
// by one with a damaged page: the save keeps its last Backup copy and says so in one box
// naming both files; the design and the project file are saved and backed up all the same.
TEST(CloseDatabaseJourney, ADatabaseDamagedWhileClosedKeepsItsBackupCopy)
{
    const struct {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
    } cases[] = {
        {"no database at all", [](const QByteArray &) { return QByteArray("not a card database\n"); }},
        {"a damaged page", [](QByteArray bytes) {
             // The first page, with the header, stays; every later page is overwritten.
             const int stored = quint8(bytes[16]) << 8 | quint8(bytes[17]);
             const int pageSize = stored == 1 ? 65536 : stored;
             for (qsizetype at = pageSize; at < bytes.size(); ++at)
                 bytes[at] = char(0xA5);
             return bytes;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AssembledProgram run;
        ASSERT_TRUE(printedSavedAndClosed(run));
        const QString database = theVantaDB.m_databasePath, backup = theVantaDB.m_backupDatabasePath;
        const QByteArray backupBefore = bytesOf(backup);
        ASSERT_FALSE(backupBefore.isEmpty());
        {
            QFile file(database);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray damaged = c.damage(file.readAll());
            file.close();
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(damaged), damaged.size());
        }

        drawRectangle(run);
        run.prompt.clear();
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
        EXPECT_EQ(run.prompt.keys(), (QStringList{u"M0045"_s, u"DATABASE_BACKUP_KEPT"_s}));
        const QString box = Steps::boxText(run, u"DATABASE_BACKUP_KEPT"_s);
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(database))) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(backup))) << box.toStdString();
        EXPECT_EQ(bytesOf(backup), backupBefore) << "the damaged file replaced the Backup copy";
        EXPECT_EQ(bytesOf(theVantaDB.m_backupDesignPath), bytesOf(theVantaDB.m_vdz_path));
        EXPECT_EQ(bytesOf(theVantaDB.m_backupProjectFilePath), bytesOf(theVantaDB.m_projectFilePath));
        EXPECT_FALSE(run.program().design().model().isModified());

        run.prompt.clear();
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_FALSE(run.frame().isVisible());
        EXPECT_EQ(bytesOf(backup), backupBefore);
    }
}

// File → Exit with a print window open: the window's own question, then the frame
// closes, and no window is left on the screen to keep the program running.
TEST(CloseDatabaseJourney, ExitWithAPrintWindowOpenLeavesNoWindowOpen)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Leaving"_s, Steps::peopleCsv(2));
    ASSERT_NE(grid, nullptr);
    // The card listed in its printer's window, not printed yet.
    Steps::chooseRows(*grid, 2, 2);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());

    // Cancel at the window's question: the program stays as it was, project and all.
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0072"_s});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(run.frame().isVisible()) << "the frame closed with its print window kept open";
    if (run.ribbon().backstage() && run.ribbon().backstage()->isVisible())
        run.ribbon().backstage()->close();

    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    EXPECT_EQ(run.prompt.keys().value(0), u"M0072"_s) << run.prompt.keys().join(u',').toStdString();
    EXPECT_FALSE(run.frame().isVisible()) << "one Exit did not close the program";
    EXPECT_EQ(Steps::windowsShown(), QStringList()) << "windows left open after Exit";
}

// A field added in the field manager while the card database is closed: the save keeps
// the binding as it was, and when the project is opened again (after another one) its
// card table gets the field's column and the binding.
TEST(CloseDatabaseJourney, AFieldAddedWhileClosedGetsItsColumnWhenTheDatabaseOpensAgain)
{
    constexpr int kFieldManager = 1314, kDesignTab = 2346;
    AssembledProgram run;
    ASSERT_TRUE(printedSavedAndClosed(run));
    const QString projectFile = theVantaDB.m_projectFilePath;

    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDesignTab));
    ASSERT_TRUE(Hands::click(run.ribbon(), kFieldManager));
    CFieldDlg *manager = run.program().design().view().fieldManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager));
    QTreeWidget *list = manager->list();
    const int blankRow = list->topLevelItemCount() - 1;
    const QRect blank = list->visualItemRect(list->topLevelItem(blankRow));
    const QPoint at = blank.topLeft() + QPoint(8, blank.height() / 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QLineEdit *editor = nullptr;
    QTest::qWaitFor([&] { return (editor = list->findChild<QLineEdit *>(u"FieldEditor"_s)) != nullptr; }, 2000);
    ASSERT_NE(editor, nullptr) << "the blank row did not open its editor";
    QTest::keyClicks(editor, u"badge"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    manager->close();
    EXPECT_FALSE(theVantaDB.cardDatabase().isOpen());

    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    EXPECT_EQ(errorBoxes(run.prompt), QStringList());
    EXPECT_FALSE(theVantaDB.cardDatabase().isOpen());

    // The project open again after another one (File → Open refuses the one open now).
    ASSERT_TRUE(Steps::newProject(run, u"Between"_s));
    run.prompt.clear();
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(theVantaDB.m_projectFilePath, projectFile);
    ASSERT_TRUE(theVantaDB.cardDatabase().isOpen());
    EXPECT_EQ(errorBoxes(run.prompt), QStringList());
    QStringList columns;
    for (const TableFieldEntry &column : std::as_const(theVantaDB.m_tableFields))
        columns << column.name;
    EXPECT_TRUE(columns.contains(u"BADGE"_s)) << columns.join(u',').toStdString();
    bool bound = false;
    for (const BindingEntry &binding : std::as_const(theVantaDB.m_bindings))
        bound |= binding.designField == u"BADGE"_s && !binding.tableField.isEmpty();
    EXPECT_TRUE(bound) << "the new field is not bound to a column";
}
