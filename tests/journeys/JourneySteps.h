#pragma once

// Steps that several journeys take, each the way the operator takes it: through the
// File tab, the ribbon and the dialogs' own buttons.

#include "printqueue/PrintClock.h"

#include "foundation/PromptService.h"

#include "TruthfulPrompt.h"

#include <QColor>
#include <QElapsedTimer>
#include <QSize>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class AssembledProgram;
class QDialog;
class RecordingPrompt;
class CPrintManager;
class CVantaPrintDlg;
class RibbonBar;
class SpreadList;

namespace Steps {

// File → New: the project in the operator's documents folder (or the location named);
// with a design file, "Import VDZ File" is ticked and the file chosen. True when the
// project is open.
bool newProject(AssembledProgram &run, const QString &name, const QString &designToImport = {},
                const QString &location = {});
// File → Database → TXT, CSV: the file read, each listed field matched to the text's
// column of its name, Import, and the report closed. True when the report said so.
bool importText(AssembledProgram &run, const QString &path, const QStringList &fields);
// File → Database → EXCEL: the same with an .xlsx or .xls workbook.
bool importWorkbook(AssembledProgram &run, const QString &path, const QStringList &fields);
// File → Database, the source's button (1616 the workbook's, 1617 the text's) with
// the file chosen; the step runs once the dialog of the class shows (no step: no
// dialog is waited for, as for a refused source). True when the button was clicked.
bool openImport(AssembledProgram &run, int sourceButton, const QString &path, const char *dialogClass,
                std::function<void(QDialog &)> step);
// File → Open with the file chosen in the file dialog.
bool openFile(AssembledProgram &run, const QString &path);
// File → Recent Projects, a double click on the entry of the file.
bool openRecent(AssembledProgram &run, const QString &path);

// Runs the SQL on a card database through a connection of the test's own; true when done.
bool onCards(const QString &database, const QString &sql);

// The project file of a new project of `people` people, saved and closed with File →
// Save and File → Exit; empty on failure.
QString savedProject(AssembledProgram &run, int people, const QString &name);

// The chooser after an unclean end, when it opens: the Backup copy of the card database
// chosen, or the working files kept, then OK.
void answerTheChooser(bool backupDatabase);

// Database → Print with the records chosen in the grid: the printer confirmed in the
// printer choice; the printer's print window, nullptr when none opened.
CVantaPrintDlg *printChosenRecords(AssembledProgram &run, const QString &printer);

// A new project on the test card design with the records of a comma-separated text
// (its first line the column names, NAME among them), shown on the Database tab; the
// record grid, nullptr when a step failed.
SpreadList *projectWithRecords(AssembledProgram &run, const QString &name, const QByteArray &csv,
                               const QString &location = {});
// Rows first to last chosen in the record grid: a click on the first, Shift and a click
// on the last, scrolled into view.
void chooseRows(SpreadList &grid, int first, int last);
// Add Card on the ribbon, the name typed into the form's first value, Add and Close;
// false when the form took no name.
bool addCard(AssembledProgram &run, const QString &name);
// The people first to last chosen in the grid, sent to the printer and Print clicked,
// with the printer holding the run's first card (a PrinterHold of card 1): the window
// once the printer has that card and the others wait behind it; nullptr when a step
// failed. Prompts are answered OK meanwhile.
CVantaPrintDlg *printWithFirstCardHeld(AssembledProgram &run, SpreadList &grid, int first, int last,
                                       const QString &printer);
// Print clicked in the printer's window; true once its run ended (its results recorded
// and their marks written).
bool printInWindow(CVantaPrintDlg &window);
// Waits until every result in is recorded and its mark and log entry written; false
// when results stay waiting.
bool resultsRecorded(CPrintManager &manager);
// How many cards the simulated printers have been handed to print, from their journal.
int cardsSentToPrinter(AssembledProgram &run);

// Picks an entry in a grid cell's list as the operator does: one click on the cell's
// arrow opens the list, a click on the entry chooses it.
bool chooseInCell(SpreadList &grid, int row, int col, const QString &entry);
// A click on a grid cell (right button: its context menu).
void clickCell(SpreadList &grid, int row, int col, bool right = false);

// The record grid of the Database tab; nullptr when no records view is made.
SpreadList *recordGrid(AssembledProgram &run);

// People whose photos are of one colour each, so the pane's picture tells whose it is.
struct ColouredPerson
{
    QString name;
    QRgb colour;
};
extern const ColouredPerson kColouredPeople[6];
bool nearColour(QRgb a, QRgb b);
// A project of kColouredPeople, each record with a photo of `photoSize`, shown in the
// Database tab: its record grid, nullptr when a step failed.
SpreadList *photoProject(AssembledProgram &run, const QString &name, QSize photoSize);
// The record grid's row (from 2, the first record) whose NAME column shows the name; -1
// when none does.
int rowNamed(const SpreadList &grid, const QString &name);
// The person's row chosen with a click and Print Cards clicked: the boxes it showed.
QStringList printCardsOf(AssembledProgram &run, SpreadList &grid, const QString &name);
// The box shown under that key, as the operator reads it; empty when none was.
QString boxText(AssembledProgram &run, const QString &key);
// A cell edited in place: a click, a double click, the text typed over the in-place
// editor's, Return. A failure when no editor opened.
void editCellInPlace(SpreadList &grid, int row, int col, const QString &text);

// "Person-1" … the name of the numbered person.
QString personName(int n);
// A comma-separated text with a NAME column and the people 1 to count.
QByteArray peopleCsv(int count);
// NAME -> PRTMARK of every record of the open project's card table (or of the named
// table in its card database).
QMap<QString, QString> printedMarksByName();
QMap<QString, QString> printedMarksByName(const QString &table);
// How often the print log's value lines name the value.
int timesPrintLogged(const QString &printLog, const QString &name);
// The RESULT word of each print log entry that names the person, in order.
QStringList resultsLogged(const QString &printLog, const QString &name);

// This test binary run again as a child with only the named test and the environment
// added, until something in it ends the process as a power cut would; true when it was
// killed. The child's temporary folders go in keep, which a killed child cannot remove.
bool killedChild(const QString &test, const QMap<QString, QString> &environment, const QString &keep);

// Whether any control of the command id on the ribbon is enabled.
bool commandEnabled(RibbonBar &bar, int id);
// The front side's objects that are not deleted in the current design.
int objectsOnFront();
// The class names of the top-level windows shown now: none is left open once the
// program's frame has closed.
QStringList windowsShown();
// The event loop run for a few milliseconds, so that due timers fire.
void runEventsBriefly();

// The unsaved-changes question (M0045, or the one of a project never saved) shown as the
// real box and answered by a click on its Cancel button; every other box recorded and
// answered as the run's recorder says.
class CancelAtTheQuestion : public TruthfulPrompt
{
public:
    explicit CancelAtTheQuestion(RecordingPrompt &answers) : m_answers(answers) {}
    // Whether the Cancel button was there, shown and on, to click.
    bool clicked = false;

protected:
    PromptButton answer(const PromptRequest &request) override;

private:
    RecordingPrompt &m_answers;
};

// Real time, the workers' pauses cut to a twentieth: the printer's print time, not the
// program's pauses, sets the pace of the run.
class QuickPrintClock : public PrintClock
{
public:
    QuickPrintClock() { m_started.start(); }
    int64_t nowMs() override { return m_started.elapsed(); }
    void sleepMs(int milliseconds) override;

private:
    QElapsedTimer m_started;
};

// Time stands still for the print workers: none of their waits runs out, each pause
// yields a millisecond. For runs paced by the printer's status reads and held by the
// test (PrinterHold): nothing depends on how fast the machine is.
class StandingPrintClock : public PrintClock
{
public:
    int64_t nowMs() override { return 0; }
    void sleepMs(int milliseconds) override;
};

} // namespace Steps
