// A card printed in a session the operator discards keeps its mark: File → Exit closes
// the program although the marks cannot be set (one box says so), and the next open
// names the card or sets its mark.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"

#include "PrintedMarksRefused.h"
#include "tests/printer/PrinterHold.h"

#include "database/CVantaDB.h"
#include "database/HandedCardsFile.h"
#include "database/PendingMarksFile.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "printer/CDocDevManager.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kSave = 1179, kExit = 57665, kPrintRecords = 2379;
constexpr int kNameColumn = 3;
constexpr uint32_t kPrinted = 0xC0F4FA;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

// The record of that name chosen with a click and printed on the VANTA-31; true once
// its row shows printed.
bool printRecord(AssembledProgram &run, SpreadList &grid, const QString &name)
{
    Steps::clickCell(grid, Steps::rowNamed(grid, name), kNameColumn);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    if (!window || !Steps::printInWindow(*window))
        return false;
    return Hands::waitFor([&] {
        const int at = Steps::rowNamed(grid, name);
        return at >= 2 && grid.GetRowBackColor(at) == kPrinted;
    });
}

// A project of five people saved, then the session: Person-3 printed, Person-1 renamed.
// The grid; nullptr when a step failed.
SpreadList *savedProjectWithASession(AssembledProgram &run, const QString &name)
{
    SpreadList *grid = Steps::projectWithRecords(run, name, Steps::peopleCsv(5));
    if (!grid)
        return nullptr;
    run.prompt.setAnswer(PromptButton::Ok);
    if (!Hands::click(run.ribbon(), kSave) || !Hands::showTab(run.ribbon(), kDatabaseTab))
        return nullptr;
    EXPECT_TRUE(printRecord(run, *grid, Steps::personName(3))) << "Person-3 was not printed";
    Steps::editCellInPlace(*grid, Steps::rowNamed(*grid, Steps::personName(1)), kNameColumn, u"Changed One"_s);
    EXPECT_GE(Steps::rowNamed(*grid, u"Changed One"_s), 2) << "the rename did not show";
    run.prompt.clear();
    return grid;
}

// A project of that many people saved and the program ended with File → Exit: its files
// and the lists beside it. Empty paths when a step failed.
struct SavedProject
{
    QString projectFile, databaseFile, folder, cardsList, marksList;
};
SavedProject savedAndEnded(AssembledProgram &run, const QString &name, int people)
{
    if (!run.start() || !Steps::projectWithRecords(run, name, Steps::peopleCsv(people)))
        return {};
    run.prompt.setAnswer(PromptButton::Ok);
    if (!Hands::click(run.ribbon(), kSave))
        return {};
    const SavedProject saved{theVantaDB.m_projectFilePath, theVantaDB.m_databasePath, theVantaDB.projectFolder(),
                             theVantaDB.handedCardsPath(), theVantaDB.pendingMarksPath()};
    if (!Hands::clickBackstage(run.ribbon(), kExit) || run.frame().isVisible())
        return {};
    return saved;
}

} // namespace

// The Backup copy refuses every printed mark (a trigger, as a damaged or foreign card
// database might): File → Exit, the Cancel button. One box tells the marks were not set
// and the program closes. The next open names Person-3's card, without the unclean-end
// question, shows it printed and Print Cards leaves it out; with the trigger gone, File →
// Exit, OK saves with the mark, and the open after shows Person-3 printed.
TEST(PendingMarksJourney, FileExitClosesOnceTheBoxSaysTheMarksWereNotSet)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(savedProjectWithASession(run, u"Counter"_s), nullptr);
    const QString projectFile = theVantaDB.m_projectFilePath;
    ASSERT_TRUE(refusePrintedMarks(theVantaDB.m_backupDatabasePath, theVantaDB.m_tableName, u"marks refused"_s));

    run.prompt.setAnswer(PromptButton::Ok);
    Steps::CancelAtTheQuestion question(run.prompt);
    {
        Prompts::ScopedService scoped(&question);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    }
    EXPECT_TRUE(question.clicked) << "the question's Cancel button was not there to click";
    EXPECT_EQ(run.prompt.keys(), (QStringList{u"M0045"_s, u"DISCARD_MARKS_NOT_SET"_s}));
    EXPECT_FALSE(run.frame().isVisible()) << "the program stayed open";

    // A designed close that kept the list: the working files are the Backup copies, so
    // the open goes to the marks without the unclean-end question and the chooser. They
    // still cannot be set: the box names Person-3's card.
    ASSERT_TRUE(run.start());
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    EXPECT_EQ(run.prompt.keys(), QStringList{u"PENDING_MARKS_NOT_SET_AT_OPEN"_s});
    const QString named = Utils::PromptText(run.prompt.requests().last());
    EXPECT_TRUE(named.contains(Steps::personName(3))) << named.toStdString();
    EXPECT_EQ(Steps::printedMarksByName().value(u"Changed One"_s, u"(gone)"_s), u"(gone)"_s) << "the session came back";

    // Person-3's card came out: the row shows printed and Print Cards leaves it out.
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    const int printed = Steps::rowNamed(*grid, Steps::personName(3));
    ASSERT_GE(printed, 2);
    EXPECT_EQ(grid->GetRowBackColor(printed), kPrinted) << "a printed card without its mark shows unprinted";
    EXPECT_EQ(Steps::printedMarksByName().value(Steps::personName(3)), QString());
    Steps::clickCell(*grid, printed, kNameColumn);
    run.prompt.clear();
    ASSERT_TRUE(Hands::click(run.ribbon(), kPrintRecords));
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0001"_s}) << "a second card of Person-3 could be printed";

    // The trigger removed by hand; the save at the close sets the mark.
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(u"DROP TRIGGER no_marks"_s));
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s});
    EXPECT_FALSE(run.frame().isVisible());

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    EXPECT_EQ(Steps::printedMarksByName().value(Steps::personName(3)), u"*"_s);
    EXPECT_FALSE(QFileInfo::exists(theVantaDB.pendingMarksPath()));
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A list of printed cards that is not this project's, set beside it: one kept by
// another project's discard (Person-3 printed there), once as it was written and once
// as the earlier build wrote lists (naming nothing it belongs to), each with the stage
// "restoring". The open applies neither: it renames the list, names its card in a box,
// sets no mark, restores nothing over the working files (a name changed after the last
// save stays) and finds no list at the open after.
TEST(PendingMarksJourney, AListOfAnotherProjectIsSetAsideNeverApplied)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(savedProjectWithASession(run, u"Other"_s), nullptr);
    const QString otherList = theVantaDB.pendingMarksPath();
    ASSERT_TRUE(refusePrintedMarks(theVantaDB.m_backupDatabasePath, theVantaDB.m_tableName, u"marks refused"_s));
    run.prompt.setAnswer(PromptButton::Ok);
    Steps::CancelAtTheQuestion question(run.prompt);
    {
        Prompts::ScopedService scoped(&question);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    }
    ASSERT_FALSE(run.frame().isVisible());
    QFile kept(otherList);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the discard kept no list";
    const QJsonObject written = QJsonDocument::fromJson(kept.readAll()).object();
    kept.close();
    QJsonObject restoring = written;
    restoring[u"stage"_s] = u"restoring"_s;
    QJsonObject earlier = restoring;
    for (const QString &key : {u"project"_s, u"database"_s, u"backup"_s})
        earlier.remove(key);
    ASSERT_NE(earlier, restoring) << "the list names nothing it belongs to";

    const struct
    {
        const char *what;
        QString project;
        QJsonObject content;
    } lists[] = {{"another project's list", u"Mine"_s, restoring}, {"an earlier build's list", u"Ours"_s, earlier}};
    for (const auto &[what, project, content] : lists) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(run.start());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_NE(Steps::projectWithRecords(run, project, Steps::peopleCsv(5)), nullptr);
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
        const QString projectFile = theVantaDB.m_projectFilePath;
        const QString table = theVantaDB.m_tableName;
        const QString database = theVantaDB.m_databasePath;
        const QString list = theVantaDB.pendingMarksPath();
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        ASSERT_FALSE(run.frame().isVisible());
        run.end();
        // Written after the last save, by another program: not in the Backup copy.
        {
            SQLiteWrapper cards(SQLiteWrapper::Role::Other);
            ASSERT_TRUE(cards.Open(database, table));
            ASSERT_TRUE(cards.PrepareQuery(u"UPDATE %1 SET NAME = 'Written Later' WHERE NAME = '%2'"_s.arg(
                SqlText::quoteIdentifier(table), Steps::personName(5))));
        }
        QFile beside(list);
        ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
        beside.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
        beside.close();

        ASSERT_TRUE(run.start());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, projectFile));
        ASSERT_EQ(theVantaDB.m_projectFilePath, projectFile) << run.prompt.keys().join(u',').toStdString();
        EXPECT_EQ(run.prompt.keys(), QStringList{u"PENDING_MARKS_SET_ASIDE"_s});
        const QString told = run.prompt.requests().isEmpty() ? QString() : Utils::PromptText(run.prompt.requests().first());
        EXPECT_TRUE(told.contains(Steps::personName(3))) << told.toStdString();
        EXPECT_FALSE(QFileInfo::exists(list)) << "the list was left where the next open finds it";
        const QStringList aside = QDir(QFileInfo(list).path()).entryList({QFileInfo(list).fileName() + u".set-aside-*"_s},
                                                                         QDir::Files | QDir::Hidden);
        EXPECT_EQ(aside.size(), 1) << "the list was not kept beside the project";
        const QMap<QString, QString> marks = Steps::printedMarksByName();
        EXPECT_EQ(marks.size(), 5) << "a record was lost";
        for (const QString &mark : marks)
            EXPECT_EQ(mark, QString()) << "a mark of the other list was set";
        EXPECT_TRUE(marks.contains(u"Written Later"_s)) << "the Backup copy was restored over the working files";

        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        ASSERT_TRUE(run.start());
        run.prompt.clear();
        ASSERT_TRUE(Steps::openFile(run, projectFile));
        EXPECT_FALSE(run.prompt.keys().contains(u"PENDING_MARKS_SET_ASIDE"_s)) << "told twice";
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    }
}

// Lists another project of the same name left under the same keys, put beside this one
// (a folder copied over another): a cards list, once as it is written and once as the
// previous version wrote it, and a marks list. Each card whose record here holds other
// values is named as not matching and none is marked; a card of the previous version's
// list whose record holds its values is this project's, marked and named.
TEST(PendingMarksJourney, ListsOfAnotherProjectUnderTheSameKeysMarkNoOtherPerson)
{
    AssembledProgram run;
    const SavedProject saved = savedAndEnded(run, u"Twin"_s, 4);
    ASSERT_FALSE(saved.projectFile.isEmpty());
    const QString &projectFile = saved.projectFile, &folder = saved.folder, &cardsList = saved.cardsList,
                  &marksList = saved.marksList;
    const PendingMarksFile::Owner twin{QFileInfo(projectFile).fileName(), QFileInfo(saved.databaseFile).fileName(),
                                       u"another:set"_s};

    const HandedCardsFile::Card other1{1, kPrinter, {u"Other One"_s}, 7, 1, {{u"NAME"_s, u"Other One"_s}}, false};
    PrintedSinceBackup printedThere;
    printedThere.printed(4, PrintedSinceBackup::Values{{u"NAME"_s, false, u"Other Four"_s, {}}});
    // The previous version wrote a card's record, printer and values, no more.
    const auto previousVersion = [&](const QList<std::pair<qint64, QString>> &cards) {
        QJsonArray list;
        for (const auto &[index, name] : cards)
            list.append(QJsonObject{{u"index"_s, QString::number(index)}, {u"printer"_s, kPrinter},
                                    {u"values"_s, QJsonArray{name}}});
        QFile file(cardsList);
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(QJsonObject{{u"cards"_s, list}}).toJson()) > 0;
    };
    const struct
    {
        const char *what;
        std::function<bool()> lists;
        QStringList notMatching;
        QString ownMarked;
    } cases[] = {
        {"the lists as written",
         [&] {
             return HandedCardsFile::write(folder, cardsList, {other1})
                 && PendingMarksFile::write(folder, marksList, PendingMarksFile::Stage::MarksWaiting, printedThere, twin);
         },
         {u"Record 1: Other One"_s, u"Record 4: Other Four"_s},
         QString()},
        {"a cards list of the previous version",
         [&] { return previousVersion({{2, u"Other Two"_s}, {3, Steps::personName(3)}}); },
         {u"Record 2: Other Two"_s},
         Steps::personName(3)},
    };
    for (const auto &[what, lists, notMatching, ownMarked] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(lists());
        ASSERT_TRUE(run.start());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, projectFile));
        ASSERT_EQ(theVantaDB.m_projectFilePath, projectFile) << run.prompt.keys().join(u',').toStdString();
        EXPECT_FALSE(run.prompt.keys().contains(u"PENDING_MARKS_SET_ASIDE"_s));
        QString told;
        for (const PromptRequest &request : run.prompt.requests())
            told += Utils::PromptText(request) + u'\n';
        for (const QString &card : notMatching)
            EXPECT_TRUE(told.contains(card)) << card.toStdString() << " not named in: " << told.toStdString();
        EXPECT_TRUE(told.contains(u"do not match this project"_s)) << told.toStdString();
        const QMap<QString, QString> marks = Steps::printedMarksByName();
        for (int n = 1; n <= 4; ++n) {
            const QString person = Steps::personName(n);
            EXPECT_EQ(marks.value(person), person == ownMarked ? u"*"_s : QString()) << person.toStdString();
        }
        if (!ownMarked.isEmpty()) {
            EXPECT_TRUE(Steps::boxText(run, u"CARDS_AT_PRINTER_AT_OPEN"_s).contains(u"Record 3: "_s + ownMarked))
                << told.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(cardsList));
        EXPECT_FALSE(QFileInfo::exists(marksList));
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        ASSERT_FALSE(run.frame().isVisible());
    }
}

// A list of cards at a printer damaged while the program was away (cut short, as a full
// disk might leave it), and a list of marks too. The open sets each aside under a name
// that says so, its bytes as they were, and its box says where it went. Then a run on a
// printer that holds the first card: the list beside the project names that card alone,
// and the damaged list is still there under its new name.
TEST(PendingMarksJourney, ADamagedListIsSetAsideBeforeARunListsItsCards)
{
    PrinterHold hold(1);
    // The held card waits as long as the test needs: no wait of the worker runs out.
    Steps::StandingPrintClock clock;
    AssembledProgram run(hold.keys(), clock);
    const SavedProject saved = savedAndEnded(run, u"Damaged"_s, 3);
    ASSERT_FALSE(saved.projectFile.isEmpty());
    const QString &projectFile = saved.projectFile, &folder = saved.folder, &cardsList = saved.cardsList,
                  &marksList = saved.marksList;

    const QByteArray damagedCards = R"({"cards":[{"index":"2","printer":"Corvel VANTA-31 Card Printer","val)";
    const QByteArray damagedMarks = R"({"stage":"marks","printed":{"recor)";
    for (const auto &[path, bytes] : {std::pair(cardsList, damagedCards), std::pair(marksList, damagedMarks)}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    ASSERT_TRUE(run.start());
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(theVantaDB.m_projectFilePath, projectFile) << run.prompt.keys().join(u',').toStdString();
    const auto setAside = [&](const QString &list) {
        const QStringList found = QDir(folder).entryList({QFileInfo(list).fileName() + u".unreadable-*"_s},
                                                         QDir::Files | QDir::Hidden);
        return found.size() == 1 ? QDir(folder).filePath(found.first()) : QString();
    };
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString cardsAside = setAside(cardsList), marksAside = setAside(marksList);
    ASSERT_FALSE(cardsAside.isEmpty()) << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    ASSERT_FALSE(marksAside.isEmpty());
    EXPECT_EQ(bytesOf(cardsAside), damagedCards);
    EXPECT_EQ(bytesOf(marksAside), damagedMarks);
    EXPECT_TRUE(Steps::boxText(run, u"CARDS_AT_PRINTER_UNREADABLE"_s).contains(QDir::toNativeSeparators(cardsAside)))
        << run.prompt.keys().join(u',').toStdString();
    EXPECT_TRUE(Steps::boxText(run, u"PENDING_MARKS_UNREADABLE"_s).contains(QDir::toNativeSeparators(marksAside)));
    EXPECT_FALSE(QFileInfo::exists(cardsList));

    // A run: its card is listed in a list of its own, the damaged one left where it went.
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    Steps::clickCell(*grid, Steps::rowNamed(*grid, Steps::personName(1)), kNameColumn);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == 2; }));
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    CPrintManager *manager = run.program().printManager().manager();
    ASSERT_TRUE(Hands::waitFor([&] { return Steps::cardsSentToPrinter(run) == 1 && manager->hasCardInRun(); }));
    // Listed before the printer has it; the count of cards sent may run ahead of the write.
    ASSERT_TRUE(Hands::waitFor([&] { return QFileInfo::exists(cardsList); }))
        << "the held card is not listed; boxes " << run.prompt.keys().join(u',').toStdString() << "; files "
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    QString reason;
    const std::optional<QList<HandedCardsFile::Card>> listed = HandedCardsFile::read(folder, cardsList, &reason);
    ASSERT_TRUE(listed) << reason.toStdString() << run.prompt.keys().join(u',').toStdString()
                        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->first().values.value(0), Steps::personName(1));
    EXPECT_EQ(bytesOf(cardsAside), damagedCards);
    hold.release();
    ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    EXPECT_EQ(bytesOf(cardsAside), damagedCards);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
}
