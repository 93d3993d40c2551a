// The boxes an open shows of cards a printer had when the program ended, as the operator
// reads them: the report of held cards captioned as information, its cards oldest first,
// each line "Record N: values (printer)"; a mark the card database refuses told in one
// box for each card, its reason ending its sentence.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "database/HandedCardsFile.h"
#include "database/PendingMarksFile.h"
#include "database/PrintedSinceBackup.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"

#include "TempFolder.h"
#include "WidgetShot.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

// The card of person n as the worker lists it at its hand-over, the sequence-th of the run.
HandedCardsFile::Card cardOf(int n, quint64 sequence, bool printed = false)
{
    const QString name = Steps::personName(n);
    return {n, kPrinter, {name}, 7, sequence, {{u"NAME"_s, name}}, printed};
}

using Steps::onCards;

// The lines of a box's text that name a card.
QStringList cardLinesOf(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QRegularExpression(u"\r?\n"_s)))
        if (line.startsWith(u"Record "_s))
            lines.append(line);
    return lines;
}

struct Project
{
    QString file;
    QString folder;
    QString database;
    QString table;
    QString cardsList;
    QString marksList;
};

// A saved project of four people, the program ended.
std::optional<Project> savedProject(AssembledProgram &run, const QString &name)
{
    if (!run.start() || !Steps::projectWithRecords(run, name, Steps::peopleCsv(4)))
        return std::nullopt;
    run.prompt.setAnswer(PromptButton::Ok);
    if (!Hands::click(run.ribbon(), 1179))
        return std::nullopt;
    Project project{theVantaDB.m_projectFilePath,  theVantaDB.projectFolder(),     theVantaDB.m_databasePath,
                    theVantaDB.m_tableName,        theVantaDB.handedCardsPath(), theVantaDB.pendingMarksPath()};
    if (!Hands::clickBackstage(run.ribbon(), kExit))
        return std::nullopt;
    run.end();
    return project;
}

} // namespace

// Two cards at the printer when the program ended: person 3's handed over first and
// marked when it began to print, person 1's after it. The open marks person 1 and names
// both in one box captioned as information, person 3 first, each line of one shape.
TEST(HeldCardsBoxJourney, TheHeldCardsReportIsInformationWithTheOldestCardFirst)
{
    AssembledProgram run;
    const std::optional<Project> project = savedProject(run, u"Held"_s);
    ASSERT_TRUE(project);
    ASSERT_TRUE(onCards(project->database, u"UPDATE \"%1\" SET PRTMARK = '*' WHERE INDEX_ = 3"_s.arg(project->table)));
    ASSERT_TRUE(HandedCardsFile::write(project->folder, project->cardsList, {cardOf(3, 1), cardOf(1, 2)}));

    ASSERT_TRUE(run.start());
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, project->file));
    const QStringList keys = run.prompt.keys();
    ASSERT_EQ(keys.count(u"CARDS_AT_PRINTER_AT_OPEN"_s), 1) << keys.join(u',').toStdString();
    const PromptRequest box = run.prompt.requests().at(keys.indexOf(u"CARDS_AT_PRINTER_AT_OPEN"_s));
    EXPECT_EQ(box.kind, PromptKind::Info) << "a report of what the open did is captioned as an error";
    const QString text = Utils::PromptText(box);
    EXPECT_EQ(cardLinesOf(text), (QStringList{u"Record 3: %1 (%2)"_s.arg(Steps::personName(3), kPrinter),
                                              u"Record 1: %1 (%2)"_s.arg(Steps::personName(1), kPrinter)}))
        << text.toStdString();
    EXPECT_EQ(Steps::printedMarksByName().value(Steps::personName(1)), u"*"_s);

    const std::unique_ptr<QMessageBox> shown = MessageBoxPrompt::createBox(box.kind, text);
    shown->show();
    QApplication::processEvents();
    EXPECT_EQ(shown->icon(), QMessageBox::Information);
    WidgetShot::save(shown.get(), u"held_cards_at_open"_s);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
}

// Person 2's card came out with a mark the card database refused, and the database still
// refuses it at the open. Alone on the cards list, the error box names it and gives the
// database's words as a sentence of their own; also on the list of marks kept beside the
// project, it is named in that list's box alone: one box, one promise for each card.
TEST(HeldCardsBoxJourney, ARefusedMarkAtTheOpenIsToldInOneBoxWithItsReasonAsASentence)
{
    for (const bool alsoPending : {false, true}) {
        SCOPED_TRACE(alsoPending ? "also on the list of marks" : "on the cards list alone");
        AssembledProgram run;
        const std::optional<Project> project = savedProject(run, alsoPending ? u"RefusedP"_s : u"Refused"_s);
        ASSERT_TRUE(project);
        ASSERT_TRUE(onCards(project->database, u"CREATE TRIGGER refuse BEFORE UPDATE ON \"%1\" "
                                               "BEGIN SELECT RAISE(ABORT, 'marks refused'); END"_s
                                                   .arg(project->table)));
        ASSERT_TRUE(HandedCardsFile::write(project->folder, project->cardsList, {cardOf(2, 1, true)}));
        if (alsoPending) {
            PrintedSinceBackup printed;
            printed.printed(2, PrintedSinceBackup::Values{{u"NAME"_s, false, Steps::personName(2), {}}});
            const PendingMarksFile::Owner owner{QFileInfo(project->file).fileName(),
                                                QFileInfo(project->database).fileName(), u"another:set"_s};
            ASSERT_TRUE(PendingMarksFile::write(project->folder, project->marksList,
                                                PendingMarksFile::Stage::MarksWaiting, printed, owner));
        }

        ASSERT_TRUE(run.start());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Steps::openFile(run, project->file));
        int naming = 0;
        QString told;
        for (const PromptRequest &request : run.prompt.requests()) {
            const QString text = Utils::PromptText(request);
            told += request.messageKey + u": "_s + text + u'\n';
            naming += text.contains(u"Record 2: "_s + Steps::personName(2)) ? 1 : 0;
        }
        EXPECT_EQ(naming, 1) << told.toStdString();
        const QString refused = Steps::boxText(run, u"CARDS_AT_PRINTER_NOT_MARKED"_s);
        if (alsoPending) {
            EXPECT_TRUE(refused.isEmpty()) << told.toStdString();
            EXPECT_TRUE(run.prompt.keys().contains(u"PENDING_MARKS_NOT_SET_AT_OPEN"_s)) << told.toStdString();
        } else {
            // The database's words end their sentence before the line that follows them.
            const qsizetype reason = refused.indexOf(u"marks refused"_s);
            const qsizetype lineEnd = refused.indexOf(u"\r\n"_s, reason);
            ASSERT_GE(reason, 0) << refused.toStdString();
            EXPECT_EQ(refused.mid(lineEnd - 1, 1), u"."_s) << refused.toStdString();
            EXPECT_EQ(cardLinesOf(refused), QStringList{u"Record 2: %1 (%2)"_s.arg(Steps::personName(2), kPrinter)})
                << refused.toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(project->cardsList)) << "the refused card left the list";
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    }
}

// A list of another project set beside this one, naming a failed card of another person
// under the key of person 2, whose card came out here (marked). The open keeps person 2's
// mark, names that card in its box and leaves no list behind: Print Cards still refuses
// person 2.
TEST(HeldCardsBoxJourney, AFailedCardOfAnotherProjectsListClearsNoMarkAndIsNamed)
{
    AssembledProgram run;
    const std::optional<Project> project = savedProject(run, u"Planted"_s);
    ASSERT_TRUE(project);
    ASSERT_TRUE(onCards(project->database, u"UPDATE \"%1\" SET PRTMARK = '*' WHERE INDEX_ = 2"_s.arg(project->table)));
    HandedCardsFile::Card other{2, kPrinter, {u"Other Person"_s}, 7, 1, {{u"NAME"_s, u"Other Person"_s}}};
    other.failed = true;
    ASSERT_TRUE(HandedCardsFile::write(project->folder, project->cardsList, {other}));

    ASSERT_TRUE(run.start());
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, project->file));
    EXPECT_EQ(Steps::printedMarksByName().value(Steps::personName(2)), u"*"_s) << "another person's failure cleared the mark";
    const QString named = Steps::boxText(run, u"FAILED_CARDS_NOT_MATCHING"_s);
    EXPECT_EQ(cardLinesOf(named), QStringList{u"Record 2: Other Person (%1)"_s.arg(kPrinter)})
        << run.prompt.keys().join(u',').toStdString() << ": " << named.toStdString();
    EXPECT_FALSE(QFileInfo::exists(project->cardsList));

    ASSERT_TRUE(Hands::showTab(run.ribbon(), 2356));
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Steps::printCardsOf(run, *grid, Steps::personName(2)), QStringList{u"M0001"_s});
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
}
