#include "JourneySteps.h"
#include <QImage>
#include <QMessageBox>
#include <QAbstractButton>
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "foundation/texts/MessageBoxes.h"
#include "RecordingPrompt.h"

#include "AssembledProgram.h"
#include "OperatorHands.h"
#include "WidgetShot.h"

#include "foundation/controls/ui/SpreadList.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CBackupDlg.h"
#include "database/ui/CardForm.h"
#include "database/ui/CVantaDBMainView.h"
#include "foundation/controls/ui/ControlIds.h"
#include "database/ui/CVantaDBView.h"
#include "printqueue/PrintProcess.h"
#include "shell/ui/ProgramRecordPane.h"
#include "TestCardDesign.h"
#include "database/CVantaDB.h"
#include "document/DesignState.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "platform/ui/RibbonControl.h"
#include "import/ui/CImportExcelDlg.h"
#include "import/ui/CImportResultDlg.h"
#include "import/ui/CImportTextDlg.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/project/ui/CNewProjectDlg.h"
#include "shell/backstage/ui/CBackStageRecent.h"

#include <QAbstractItemView>
#include <QProcess>
#include <QProcessEnvironment>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Steps {

namespace {
constexpr int kNew = 1177, kOpen = 1178, kDatabasePage = 1050, kRecentPage = 1155;
constexpr int kNameEdit = 1825, kLocationEdit = 1824, kImportCheck = 1653, kImportButton = 1555, kOk = 1559;
constexpr int kWorkbookButton = 1616, kTextButton = 1617;
constexpr int kPrintRecords = 2379, kDatabaseTab = 2356, kAddCard = 1166;
constexpr int kNameColumn = 3;
using namespace Qt::StringLiterals;
} // namespace

bool newProject(AssembledProgram &run, const QString &name, const QString &designToImport, const QString &location)
{
    bool filled = false;
    Hands::whenModal<CNewProjectDlg>([&](CNewProjectDlg &dialog) {
        filled = Hands::typeInto(dialog, kNameEdit, name)
                 && Hands::typeInto(dialog, kLocationEdit, location.isEmpty() ? run.documents.path() : location);
        if (!designToImport.isEmpty()) {
            run.files.files << designToImport;
            filled = filled && Hands::clickId(dialog, kImportCheck) && Hands::clickId(dialog, kImportButton);
        }
        filled = filled && Hands::clickId(dialog, kOk);
        if (!filled && dialog.isVisible())
            dialog.reject();
    });
    if (!Hands::clickBackstage(run.ribbon(), kNew))
        return false;
    return filled && g_docDevManager.m_open_state == CDocDevManager::Open;
}

bool openImport(AssembledProgram &run, int sourceButton, const QString &path, const char *dialogClass,
                std::function<void(QDialog &)> step)
{
    // The card table is loaded by the first visit to the records.
    if (!Hands::showTab(run.ribbon(), kDatabaseTab) || !Hands::clickBackstage(run.ribbon(), kDatabasePage))
        return false;
    QWidget *page = run.ribbon().backstage()->page(kDatabasePage);
    if (!page)
        return false;
    run.files.files << path;
    if (step)
        Hands::whenModal(dialogClass, std::move(step));
    const bool clicked = Hands::clickId(*page, sourceButton);
    // Back from the File tab to the ribbon.
    QTest::keyClick(run.ribbon().backstage(), Qt::Key_Escape);
    return clicked;
}

namespace {

// File → Database, the page's source button, the file chosen; in the dialog each listed
// field matched to the source column of its name, Import, and the report closed.
template<typename Dialog>
bool importFrom(AssembledProgram &run, int sourceButton, int importButton, const QString &path,
                const QStringList &fields, SpreadList *(Dialog::*matchGrid)() const)
{
    bool reported = false;
    const bool clicked = openImport(run, sourceButton, path, Dialog::staticMetaObject.className(), [&](QDialog &shown) {
        auto &dialog = static_cast<Dialog &>(shown);
        SpreadList *match = (dialog.*matchGrid)();
        bool matched = true;
        for (int row = 1; row < match->rows(); ++row)
            if (fields.contains(match->textMatrix(row, 1)))
                matched = chooseInCell(*match, row, 4, match->textMatrix(row, 1)) && matched;
        Hands::whenModal<CImportResultDlg>([&](CImportResultDlg &report) {
            reported = true;
            QTest::mouseClick(report.okButton(), Qt::LeftButton);
        });
        WidgetShot::save(&dialog, QStringLiteral("journey_import_matched"));
        if (!matched || !Hands::clickId(dialog, importButton))
            shown.reject();
    });
    if (!clicked)
        return false;
    // The import runs off the window's thread; its report follows when it is done.
    Hands::waitFor([&reported] { return reported; });
    EXPECT_TRUE(reported) << "no import report; asked: " << run.prompt.keys().join(u',').toStdString();
    return reported;
}

} // namespace

bool importText(AssembledProgram &run, const QString &path, const QStringList &fields)
{
    return importFrom<CImportTextDlg>(run, kTextButton, CImportTextDlg::ImportId, path, fields,
                                      &CImportTextDlg::matchingGrid);
}

bool importWorkbook(AssembledProgram &run, const QString &path, const QStringList &fields)
{
    return importFrom<CImportExcelDlg>(run, kWorkbookButton, CImportExcelDlg::ImportId, path, fields,
                                       &CImportExcelDlg::matchSpread);
}

bool openFile(AssembledProgram &run, const QString &path)
{
    run.files.files << path;
    return Hands::clickBackstage(run.ribbon(), kOpen);
}

bool openRecent(AssembledProgram &run, const QString &path)
{
    if (!Hands::clickBackstage(run.ribbon(), kRecentPage))
        return false;
    auto *recent = qobject_cast<CBackStageRecent *>(run.ribbon().backstage()->page(kRecentPage));
    if (!recent)
        return false;
    QListWidget *list = recent->list();
    for (int i = 0; i < list->count(); ++i) {
        if (QDir::cleanPath(QDir::fromNativeSeparators(list->item(i)->text())) != QDir::cleanPath(path))
            continue;
        const QPoint at = list->visualItemRect(list->item(i)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        return true;
    }
    ADD_FAILURE() << "no recent entry for " << path.toStdString();
    return false;
}

bool onCards(const QString &database, const QString &sql)
{
    sqlite3 *db = nullptr;
    const bool done = sqlite3_open(database.toUtf8().constData(), &db) == SQLITE_OK
                      && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

QString savedProject(AssembledProgram &run, int people, const QString &name)
{
    constexpr int kSave = 1179, kExit = 57665;
    if (!run.start() || !projectWithRecords(run, name, peopleCsv(people)))
        return {};
    const QString projectFile = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    if (!Hands::click(run.ribbon(), kSave) || !Hands::clickBackstage(run.ribbon(), kExit))
        return {};
    run.end();
    return projectFile;
}

void answerTheChooser(bool backupDatabase)
{
    Hands::whenModal<CBackupDlg>([backupDatabase](CBackupDlg &dialog) {
        if (QRadioButton *copy = dialog.backupButton(CVantaDB::ProjectFileKind::Database);
            backupDatabase && copy && copy->isEnabled())
            QTest::mouseClick(copy, Qt::LeftButton);
        if (QPushButton *ok = ControlIds::find<QPushButton>(&dialog, CBackupDlg::kOkId))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
}

CVantaPrintDlg *printChosenRecords(AssembledProgram &run, const QString &printer)
{
    Hands::whenModal<CSelPrinterDlg>([printer](CSelPrinterDlg &dialog) {
        QComboBox *printers = dialog.printerList();
        printers->setCurrentIndex(printers->findText(printer, Qt::MatchStartsWith));
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    });
    if (!Hands::click(run.ribbon(), kPrintRecords))
        return nullptr;
    auto *window = dynamic_cast<CVantaPrintDlg *>(run.program().printManager().manager()->currentPrintWindow());
    EXPECT_TRUE(window && window->isVisible()) << "no print window";
    return window;
}

SpreadList *projectWithRecords(AssembledProgram &run, const QString &name, const QByteArray &csv, const QString &location)
{
    const QString card = run.documents.file(name + QStringLiteral(".vdz"));
    if (!TestCardDesign::write(card) || !newProject(run, name, card, location))
        return nullptr;
    const QString text = run.documents.write(name + QStringLiteral(".csv"), csv);
    if (!importText(run, text, {QStringLiteral("NAME")}) || !Hands::showTab(run.ribbon(), kDatabaseTab))
        return nullptr;
    return recordGrid(run);
}

void chooseRows(SpreadList &grid, int first, int last)
{
    clickCell(grid, first, 3);
    // The last row scrolled into view, as the operator scrolls to it.
    grid.scrollTo(grid.model()->index(last, 3));
    QApplication::processEvents();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      grid.cellRect(last, 3).center() - grid.viewport()->geometry().topLeft());
    QApplication::processEvents();
}

bool addCard(AssembledProgram &run, const QString &name)
{
    bool added = false;
    Hands::whenModal<CAddCardDlg>([&](CAddCardDlg &dialog) {
        SpreadList *form = dialog.stringGrid();
        editCellInPlace(*form, CardForm::kFirstRow, CardForm::ValueCol, name);
        added = form->textMatrix(CardForm::kFirstRow, CardForm::ValueCol) == name;
        QPushButton *addAndClose = ControlIds::find<QPushButton>(&dialog, CAddCardDlg::AddCloseId);
        if (added && addAndClose && addAndClose->isVisible())
            QTest::mouseClick(addAndClose, Qt::LeftButton);
        else
            dialog.reject();
    });
    return Hands::click(run.ribbon(), kAddCard) && added;
}

CVantaPrintDlg *printWithFirstCardHeld(AssembledProgram &run, SpreadList &grid, int first, int last,
                                       const QString &printer)
{
    chooseRows(grid, rowNamed(grid, personName(first)), rowNamed(grid, personName(last)));
    CVantaPrintDlg *window = printChosenRecords(run, printer);
    if (!window || !Hands::waitFor([&] { return window->grid()->rows() == last - first + 2; }))
        return nullptr;
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    CPrintManager *manager = run.program().printManager().manager();
    if (!Hands::waitFor([&] { return cardsSentToPrinter(run) == 1 && manager->hasCardInRun(); }))
        return nullptr;
    return window;
}

bool printInWindow(CVantaPrintDlg &window)
{
    QSignalSpy ended(window.engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    const bool done = ended.wait(30000);
    QApplication::processEvents();
    // The run's results recorded and their marks written, as the grid shows them once
    // the writer is done.
    if (auto *manager = dynamic_cast<CPrintManager *>(window.engine()->ports().manager))
        resultsRecorded(*manager);
    return done;
}

int cardsSentToPrinter(AssembledProgram &run)
{
    return int(run.printers().journal().count(u"| VantaDCL_Print |"_s));
}

bool resultsRecorded(CPrintManager &manager)
{
    const bool recorded = Hands::waitFor([&] { return manager.pendingResults() == 0; });
    manager.recorder().waitUntilWritten();
    QApplication::processEvents();
    return recorded;
}

void clickCell(SpreadList &grid, int row, int col, bool right)
{
    const QPoint at = grid.cellRect(row, col).center() - grid.viewport()->geometry().topLeft();
    QTest::mouseClick(grid.viewport(), right ? Qt::RightButton : Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

bool chooseInCell(SpreadList &grid, int row, int col, const QString &entry)
{
    if (!grid.hasComboArrow(row, col)) {
        ADD_FAILURE() << "the cell (" << row << ", " << col << ") shows no arrow";
        return false;
    }
    // The cell scrolled into view, as the operator scrolls to it; the arrow at its right edge.
    grid.scrollTo(grid.model()->index(row, col));
    QApplication::processEvents();
    const QRect cell = grid.cellRect(row, col);
    const QPoint arrow = QPoint(cell.right() - 6, cell.center().y()) - grid.viewport()->geometry().topLeft();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, arrow);
    QComboBox *list = nullptr;
    for (QComboBox *combo : grid.findChildren<QComboBox *>())
        if (combo->isVisible())
            list = combo;
    if (!list) {
        ADD_FAILURE() << "the cell (" << row << ", " << col << ") opened no list";
        return false;
    }
    const int index = list->findText(entry);
    if (index < 0) {
        ADD_FAILURE() << "the cell's list offers no \"" << entry.toStdString() << "\"";
        return false;
    }
    // The one click dropped the list down.
    QAbstractItemView *popup = list->view();
    if (!Hands::waitFor([popup] { return popup->isVisible(); })) {
        ADD_FAILURE() << "one click on the arrow did not open the cell's list";
        return false;
    }
    // The list takes no release that follows its opening too closely, as a hand is slower.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex item = popup->model()->index(index, list->modelColumn());
    popup->scrollTo(item);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(item).center());
    QApplication::processEvents();
    return grid.textMatrix(row, col) == entry || grid.textMatrix(row, 3) == entry;
}

SpreadList *recordGrid(AssembledProgram &run)
{
    CVantaDBView *view = run.program().records().view();
    return view ? &view->page().grid() : nullptr;
}

int rowNamed(const SpreadList &grid, const QString &name)
{
    for (int row = 2; row < grid.rows(); ++row)
        if (grid.textMatrix(row, kNameColumn) == name)
            return row;
    return -1;
}

void editCellInPlace(SpreadList &grid, int row, int col, const QString &text)
{
    const QPoint at = grid.cellRect(row, col).center() - grid.viewport()->geometry().topLeft();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QLineEdit *editor = nullptr;
    ASSERT_TRUE(Hands::waitFor([&] {
        for (QLineEdit *edit : grid.findChildren<QLineEdit *>())
            if (edit->isVisible())
                editor = edit;
        return editor != nullptr;
    })) << "the cell opened no editor";
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

QStringList windowsShown()
{
    QStringList shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown << QString::fromLatin1(top->metaObject()->className());
    return shown;
}

QString personName(int n)
{
    return u"Person-%1"_s.arg(n);
}

QByteArray peopleCsv(int count)
{
    QByteArray csv = "NAME\n";
    for (int n = 1; n <= count; ++n)
        csv += personName(n).toUtf8() + '\n';
    return csv;
}

bool killedChild(const QString &test, const QMap<QString, QString> &environment, const QString &keep)
{
    QProcess child;
    QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        added.insert(it.key(), it.value());
    added.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    added.insert(u"TMPDIR"_s, keep);
    child.setProcessEnvironment(added);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter="_s + test});
    // A child that does not end is killed and the test fails.
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished(10000);
        ADD_FAILURE() << "the killed run hung";
        return false;
    }
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    return child.exitStatus() == QProcess::CrashExit;
}

QMap<QString, QString> printedMarksByName()
{
    return printedMarksByName(theVantaDB.m_tableName);
}

QMap<QString, QString> printedMarksByName(const QString &table)
{
    QMap<QString, QString> marks;
    theVantaDB.cardDatabase().ExcuseQuery(
        u"SELECT NAME, PRTMARK FROM %1"_s.arg(SqlText::quoteIdentifier(table)),
        [&](const QStringList &, const QStringList &row) { marks[row.value(0)] = row.value(1); });
    return marks;
}

int timesPrintLogged(const QString &printLog, const QString &name)
{
    return int(printLog.count(u"[Value] "_s + name + u"\r\n"_s));
}

QStringList resultsLogged(const QString &printLog, const QString &name)
{
    QStringList results;
    const QString value = u"[Value] "_s + name + u"\r\n"_s;
    for (const QString &block : printLog.split(u"===================== PRINT DATA"_s)) {
        if (!block.contains(value))
            continue;
        const qsizetype at = block.indexOf(u"RESULT >> "_s);
        results << (at < 0 ? u"?"_s : block.mid(at + 10).section(u'\r', 0, 0).trimmed());
    }
    return results;
}

bool commandEnabled(RibbonBar &bar, int id)
{
    bool any = false;
    for (RibbonControl *control : bar.findControls(id))
        any = any || (control->isEnabled() && control->widget() && control->widget()->isEnabled());
    return any;
}

int objectsOnFront()
{
    int count = 0;
    for (const auto &layer : DesignState::current().LayerObjectLists[0])
        count += int(std::ranges::count_if(layer, [](const auto &object) { return !object->isDeleted(); }));
    return count;
}

void runEventsBriefly()
{
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
}

void QuickPrintClock::sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, milliseconds / 20)));
}

PromptButton CancelAtTheQuestion::answer(const PromptRequest &request)
{
    if (request.kind != PromptKind::SaveQuestion)
        return m_answers.prompt(request);
    m_answers.prompt(request);
    Hands::whenModal("QMessageBox", [this](QDialog &dialog) {
        QAbstractButton *cancel = static_cast<QMessageBox &>(dialog).button(QMessageBox::Cancel);
        clicked = cancel && cancel->isVisible() && cancel->isEnabled();
        if (clicked)
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            dialog.reject();
    });
    return MessageBoxPrompt().prompt(request);
}

void StandingPrintClock::sleepMs(int)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QStringList printCardsOf(AssembledProgram &run, SpreadList &grid, const QString &name)
{
    clickCell(grid, rowNamed(grid, name), kNameColumn);
    run.prompt.clear();
    EXPECT_TRUE(Hands::click(run.ribbon(), kPrintRecords));
    return run.prompt.keys();
}

QString boxText(AssembledProgram &run, const QString &key)
{
    for (const PromptRequest &request : run.prompt.requests()) {
        if (request.messageKey == key)
            return Utils::PromptText(request);
    }
    return {};
}

const ColouredPerson kColouredPeople[6] = {
    {QStringLiteral("Ann"), qRgb(200, 30, 30)},  {QStringLiteral("Ben"), qRgb(30, 200, 30)},
    {QStringLiteral("Cid"), qRgb(30, 30, 200)},  {QStringLiteral("Dee"), qRgb(200, 200, 30)},
    {QStringLiteral("Eve"), qRgb(30, 200, 200)}, {QStringLiteral("Fay"), qRgb(200, 30, 200)}};

bool nearColour(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 && qAbs(qBlue(a) - qBlue(b)) < 24;
}

SpreadList *photoProject(AssembledProgram &run, const QString &name, QSize photoSize)
{
    const QString design = run.documents.file(name + QStringLiteral(".vdz"));
    QString csv = QStringLiteral("NAME,PHOTO\n");
    for (const ColouredPerson &person : kColouredPeople) {
        QImage photo(photoSize, QImage::Format_RGB32);
        photo.fill(person.colour);
        const QString path = run.documents.file(person.name + QStringLiteral(".jpg"));
        if (!photo.save(path, "JPEG", 90))
            return nullptr;
        csv += person.name + u',' + path + u'\n';
    }
    if (!TestCardDesign::write(design) || !newProject(run, name, design)
        || !importText(run, run.documents.write(QStringLiteral("people.csv"), csv.toUtf8()),
                       {QStringLiteral("NAME"), QStringLiteral("PHOTO")})
        || !Hands::showTab(run.ribbon(), kDatabaseTab))
        return nullptr;
    return recordGrid(run);
}

} // namespace Steps
