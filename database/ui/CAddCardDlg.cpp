/*
 * Runs the dialog that adds records, one at a time or as a numbered series. The four adding
 * buttons share one path: clearSequences, CheckSeqItem, CheckCardItem, AddCardItem, and after a
 * successful write MoveSpreadPos. The steps pass their data through the database object:
 * m_tableFields holds the values to write, m_sequences the formulas found in the form. A batch
 * with formulas replaces AddCardItem by AddRecordSeries, which gets fillSeriesRecord as its
 * callback. The Excel button only fills the form; the record is written when an adding button is
 * pressed afterwards.
 */
#include "CAddCardDlg.h"

#include "CardForm.h"
#include "CardCapture.h"
#include "CardGridPage.h"
#include "CardPrintHandOver.h"

#include "database/CVantaDB.h"
#include "database/ExcelAddSource.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/TempImages.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/texts/BusyState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>

#include <algorithm>
#include <unistd.h>

namespace {

const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");
const QString kConfigSuffix = QStringLiteral("_CONFIG");
const QString kSequenceMark = QStringLiteral("=SEQ");
constexpr char16_t kCloseTag[] = u"CAddCardDlg::OnBnClickedBtnAddcardSaveclose";

QString cut(const QString &value)
{
    return value.left(CAddCardDlg::kValueLimit);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A copy of a picture in its own folder under a free name; empty when it fails.
QString copyBeside(const QString &path)
{
    const QFileInfo info(path);
    // The first free number is taken: photo.jpg gives photo_1.jpg, or photo_2.jpg when that
    // exists. A copy that fails ends the search with an empty result instead of trying the next
    // number.
    for (int n = 1; n < 10000; ++n) {
        const QString copy = info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
        if (QFileInfo::exists(copy))
            continue;
        return QFile::copy(path, copy) ? copy : QString();
    }
    return QString();
}

} // namespace

CAddCardDlg::CAddCardDlg(CVantaDB &database, CardGridPage &page, QWidget *parent, CardCapture *capture,
                         CardPrintHandOver *print)
    : CardDialogBase(database, page, {kDialogId, StringGridId, ImageGridId, CaptureId, CapturePluginId}, parent,
                     capture, print)
{
    setWindowTitle(tr("Add Card"));
    QPushButton *addPrint = makeButton(tr("Add and Print"), AddPrintId, [this] { OnAddPrint(); });
    // Without a print hand-over the button is hidden, and OnAddPrint returns at once as well.
    addPrint->setVisible(m_print != nullptr);
    finishLayout({addPrint, makeButton(tr("Add and Continue"), AddContinueId, [this] { OnAddContinue(); }),
                  makeButton(tr("Add and Close"), AddCloseId, [this] { OnAddClose(); }),
                  makeButton(tr("Batch Add"), BatchAddId, [this] { OnBatchAdd(); }),
                  makeButton(tr("Excel Add"), ExcelAddId, [this] { OnExcelAdd(); }),
                  makeButton(tr("Clear"), ClearId, [this] { OnClear(); }),
                  makeButton(tr("Close"), CloseId, [this] { OnClose(); })});
    // Goes through the dialog's own method, which logs the row before passing it back to the form.
    m_form->openImage = [this](int row) { OpenImageDlg(row); };

    // The fields belong to the database object, not to the dialog. A column that no form row feeds
    // would keep a value from earlier use and have it written with the new record.
    for (TableFieldEntry &field : m_database.m_tableFields)
        field.value.clear();
    m_form->InitSpread(true);
    // Starts as the grid's current row; MoveSpreadPos later puts the row count here.
    m_recordGridRows = m_page.currentRow();
}

CAddCardDlg::~CAddCardDlg() = default;

// CheckSeqItem only appends, so each add has to begin with an empty list. Formulas left from an
// earlier press would count toward kMaxSequences and enter the batch's comparison of lengths.
void CAddCardDlg::clearSequences()
{
    m_database.m_sequences.clear();
}

// The caller has built the line before the test below, so whatever a trace line reads must be
// valid even when no trace runs.
void CAddCardDlg::trace(const char16_t *function, const QString &line) const
{
    // Only Add and Close traces its steps.
    if (m_traceId != 0)
        Utils::WriteLog(QStringView(function), u"[AddCard][AddAndClose][Trace=%I64u]%s", m_traceId, line);
}

// Stores one entry in m_sequences for each row that holds a formula, in row order, which
// fillSeriesRecord depends on. The first formula that cannot be parsed, or that finds the list
// full, ends the check with a message and false; entries stored before it stay in the list.
bool CAddCardDlg::CheckSeqItem()
{
    constexpr char16_t tag[] = u"CAddCardDlg::CheckSeqItem";
    trace(tag, QStringLiteral(" START :: textRows=%1, existingSeqCount=%2")
                   .arg(m_string->rows())
                   .arg(m_database.m_sequences.size()));
    for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
        const QString value = m_form->value(row);
        // The mark may stand anywhere in the text. A value that contains it but is no valid
        // formula refuses the add; it is not stored as plain text.
        const bool formula = value.contains(kSequenceMark);
        trace(tag, QStringLiteral(" ROW :: row=%1, valueLength=%2, containsSequence=%3")
                       .arg(row)
                       .arg(value.size())
                       .arg(formula ? 1 : 0));
        if (!formula)
            continue;
        const QString field = m_form->label(row);
        trace(tag, QStringLiteral(" SEQUENCE VALIDATE BEGIN :: row=%1, field=%2, formulaLength=%3")
                       .arg(row)
                       .arg(field)
                       .arg(value.size()));
        if (!m_database.ParseSEQ(value)) {
            trace(tag, QStringLiteral(" FAIL :: invalid sequence, row=%1, field=%2").arg(row).arg(field));
            BusyState::instance().end();
            Prompts::show(PromptKind::Error, QStringLiteral("M0014"));
            return false;
        }
        // Tested before the append, so the list never grows beyond kMaxSequences entries.
        if (m_database.m_sequences.size() >= kMaxSequences) {
            trace(tag, QStringLiteral(" FAIL :: sequence count limit, row=%1, seqCount=%2")
                           .arg(row)
                           .arg(m_database.m_sequences.size()));
            Prompts::show(PromptKind::Error, QStringLiteral("M0014"));
            return false;
        }
        // The parsed formula is left in a member of the database object, so it is copied into the
        // list before the next row is parsed.
        const SeqFormula &parsed = m_database.m_lastSequence;
        trace(tag, QStringLiteral(" SEQUENCE PARSED :: row=%1, start=%2, end=%3, step=%4, seqCount=%5")
                       .arg(row)
                       .arg(parsed.start)
                       .arg(parsed.end)
                       .arg(parsed.step)
                       .arg(m_database.m_sequences.size()));
        // The name stored is the row's label, which fillSeriesRecord compares again. The last
        // value is the running number; it begins at the start and moves by one step for each
        // record.
        m_database.m_sequences.append(SequenceEntry{field.left(255), parsed.format.left(1023), parsed.start,
                                                    parsed.end, parsed.step, parsed.start});
        trace(tag, QStringLiteral(" SEQUENCE STORED :: row=%1, field=%2, newSeqCount=%3")
                       .arg(row)
                       .arg(field)
                       .arg(m_database.m_sequences.size()));
    }
    trace(tag, QStringLiteral(" END :: result=1, seqCount=%1").arg(m_database.m_sequences.size()));
    return true;
}

// Tells whether there is anything to add, and on the way copies the form's non-empty texts into
// the columns they are bound to. It does not clear the columns first, so a value a column already
// holds counts too, wherever it came from.
bool CAddCardDlg::CheckCardItem()
{
    constexpr char16_t tag[] = u"CAddCardDlg::CheckCardItem";
    trace(tag, QStringLiteral(" START :: dbFields=%1, bindings=%2, textRows=%3")
                   .arg(m_database.m_tableFields.size())
                   .arg(m_database.m_bindings.size())
                   .arg(m_string->rows()));
    bool anyItem = false;
    for (int index = 0; index < m_database.m_tableFields.size(); ++index) {
        TableFieldEntry &field = m_database.m_tableFields[index];
        // A value in one of these columns does not make the form count as filled. The suffix is
        // looked for anywhere in the name, not only at its end.
        if (field.name == kPrintMark || field.name == kPrintInfo || field.name.contains(kConfigSuffix)) {
            trace(tag, QStringLiteral(" DB FIELD SKIP :: index=%1, field=%2").arg(index).arg(field.name));
            continue;
        }
        trace(tag, QStringLiteral(" DB FIELD BEGIN :: index=%1, field=%2, type=%3, existingValueLength=%4")
                       .arg(index)
                       .arg(field.name)
                       .arg(field.kind)
                       .arg(field.value.size()));
        bool matched = false;
        bool nonEmptyInput = false;
        for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
            // A row's design field takes its first binding only.
            const QString label = m_form->label(row);
            const auto binding = std::ranges::find(m_database.m_bindings, label, &BindingEntry::designField);
            if (binding == m_database.m_bindings.cend() || binding->tableField != field.name)
                continue;
            const QString value = m_form->value(row);
            matched = true;
            trace(tag, QStringLiteral(" BINDING MATCH :: dbField=%1, zirField=%2, textRow=%3, valueLength=%4")
                           .arg(field.name, label)
                           .arg(row)
                           .arg(value.size()));
            // An empty row leaves the column as it is; AddCardItem is the step that also writes
            // empty texts.
            if (value.isEmpty())
                continue;
            nonEmptyInput = true;
            // There is no break after this: when two rows are bound to one column, the later
            // non-empty one decides the value here.
            field.value = cut(value);
        }
        anyItem = anyItem || !field.value.isEmpty();
        trace(tag, QStringLiteral(" DB FIELD END :: index=%1, field=%2, matched=%3, nonEmptyInput=%4, "
                                  "finalValueLength=%5, anyCardItem=%6")
                       .arg(index)
                       .arg(field.name)
                       .arg(matched ? 1 : 0)
                       .arg(nonEmptyInput ? 1 : 0)
                       .arg(field.value.size())
                       .arg(anyItem ? 1 : 0));
    }
    trace(tag, QStringLiteral(" END :: result=%1").arg(anyItem));
    return anyItem;
}

// Writes one record: each text row goes into its column and is checked there, then the whole of
// m_tableFields is stored. A value the check refuses ends the method before the database is
// written, though columns filled by earlier rows keep their new values.
bool CAddCardDlg::AddCardItem()
{
    constexpr char16_t tag[] = u"CAddCardDlg::AddCardItem";
    trace(tag, QStringLiteral(" START :: textRows=%1, dbFields=%2, printResult=0")
                   .arg(m_string->rows())
                   .arg(m_database.m_tableFields.size()));
    for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
        // The row's label names a design field; its value goes to the column the
        // binding maps it to (the hidden rows name their columns themselves).
        const QString label = m_form->label(row);
        trace(tag, QStringLiteral(" TEXT ROW BEGIN :: row=%1, zirField=%2").arg(row).arg(label));
        bool matched = false;
        QString column = label;
        for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
            if (binding.designField == label) {
                column = binding.tableField;
                break;
            }
        }
        for (int k = 0; k < m_database.m_tableFields.size(); ++k) {
            TableFieldEntry &field = m_database.m_tableFields[k];
            // Column names are compared without regard to case, while the label must match its
            // binding exactly. Only the first column found is filled.
            if (field.name.toUpper() != column.toUpper())
                continue;
            matched = true;
            field.value = cut(m_form->value(row));
            trace(tag, QStringLiteral(" TEXT FIELD MATCH :: row=%1, dbFieldIndex=%2, dbField=%3, dbType=%4, valueLength=%5")
                           .arg(row)
                           .arg(k)
                           .arg(field.name)
                           .arg(field.kind)
                           .arg(field.value.size()));
            // The check is given the column's index, not the text, so the value has to be in the
            // field before this call.
            const int barcodeCheck = m_database.CheckBarcodeValue(k);
            trace(tag, QStringLiteral(" BarcodeLineCheck :: row=%1, dbField=%2, result=%3")
                           .arg(row)
                           .arg(field.name)
                           .arg(barcodeCheck));
            // Only 0 refuses. The refused value is taken out of the field again, because the
            // fields are shared and CheckCardItem would count it at the next press.
            if (barcodeCheck == 0) {
                trace(tag, QStringLiteral(" FAIL :: BarcodeLineCheck, row=%1, dbField=%2").arg(row).arg(field.name));
                BusyState::instance().end();
                Prompts::show(PromptKind::Error, QStringLiteral("M0014"));
                field.value.clear();
                return false;
            }
            break;
        }
        trace(tag, QStringLiteral(" TEXT ROW END :: row=%1, matched=%2").arg(row).arg(matched ? 1 : 0));
    }
    // The writer removes the picture copies it stored; the form keeps its pictures for
    // the next record through copies of its own.
    QHash<int, QString> kept;
    // The copies must be made before the write, as the files may be gone after it. Kind 11 fields
    // hold a file path; a copy that fails is kept as an empty name and passed over below.
    for (int k = 0; k < m_database.m_tableFields.size(); ++k) {
        const TableFieldEntry &field = m_database.m_tableFields[k];
        if (field.kind == 11 && !field.value.isEmpty())
            kept.insert(k, copyBeside(field.value));
    }
    trace(tag, QStringLiteral(" SQLite_AddRecordSet BEGIN :: mark=0"));
    const bool added = m_database.SQLite_AddRecordSet(false, m_traceId);
    trace(tag, QStringLiteral(" SQLite_AddRecordSet END :: result=%1").arg(added));
    for (int k = 0; k < m_database.m_tableFields.size(); ++k) {
        TableFieldEntry &field = m_database.m_tableFields[k];
        // Kind 10 values are emptied after a failed write too. The form still shows its texts, and
        // the next add reads them from there.
        if (field.kind == 10)
            field.value.clear();
        // Empty for a field that had no picture as well as for one whose copy failed.
        const QString copy = kept.value(k);
        if (copy.isEmpty())
            continue;
        // If the first file is still there, the spare copy is given up. If it is gone, the field
        // moves to the copy: with photo.jpg removed by the write, the next record uses
        // photo_1.jpg.
        if (QFileInfo::exists(field.value))
            Utils::DeleteAutoTempImageFile(copy);
        else
            field.value = copy;
    }
    trace(tag, QStringLiteral(" END :: result=%1, textFieldsCleared=1").arg(added));
    return added;
}

// Meant for after a successful add only, since it looks up the index of the record added last.
void CAddCardDlg::MoveSpreadPos()
{
    m_recordGridRows = m_page.rowCount();
    // The record added, where the grid's order puts it: a sort may place it anywhere.
    // One the filter leaves out leaves the last row shown.
    const int added = m_database.GetRecordRow(m_database.lastAddedIndex());
    // A negative position means the grid does not show the record. With 12 grid rows, row 11 is
    // shown then.
    const int row = added >= 0 ? added : m_recordGridRows - 1;
    // The rows around the target are read before it is shown, as it may lie outside those the grid
    // holds now.
    m_page.reloadAround(row);
    m_page.showRecord(row, true);
}

void CAddCardDlg::OnAddPrint()
{
    if (!m_print)
        return;
    clearSequences();
    if (!CheckSeqItem() || m_captureRunning)
        return;
    BusyState::instance().begin();
    if (!CheckCardItem()) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0057"));
        return;
    }
    if (!AddCardItem()) {
        BusyState::instance().end();
        return;
    }
    MoveSpreadPos();
    // The values are handed over while the form still holds them, and before the printer is
    // chosen.
    m_form->handFieldValues(*m_print);
    BusyState::instance().end();
    // A cancelled printer choice keeps the record added and the dialog open.
    if (!m_print->selectPrinter())
        return;
    // The dialog is hidden for the print run but ends only when printAndContinue has returned. The
    // code 0 equals QDialog::Rejected, unlike the accept() that ends Add and Close.
    hide();
    m_print->printAndContinue();
    done(0);
}

void CAddCardDlg::OnAddContinue()
{
    BusyState::instance().begin();
    clearSequences();
    if (!CheckSeqItem() || m_captureRunning) {
        BusyState::instance().end();
        return;
    }
    if (!CheckCardItem()) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0057"));
        return;
    }
    // The dialog stays open whether or not the write succeeded; only the move to the new record
    // depends on it.
    if (AddCardItem())
        MoveSpreadPos();
    // Done after a failed add as well, and before the busy state ends.
    m_form->dropQueuedClicks();
    BusyState::instance().end();
}

void CAddCardDlg::OnAddClose()
{
    const quint32 tick = quint32(QDateTime::currentMSecsSinceEpoch());
    // The process id fills the upper half and the low 32 bits of the clock the lower one, so ids
    // of different processes do not meet: process 2 at tick 5 gives 8589934597.
    m_traceId = (quint64(quint32(::getpid())) << 32) | tick;
    // Two presses within one millisecond still get ids of their own.
    static quint64 previousId = 0;
    // This also covers the 32-bit tick starting over, about every 49.7 days: the ids then go on
    // counting from the previous one instead of falling back.
    if (m_traceId <= previousId)
        m_traceId = previousId + 1;
    // 0 is what trace takes as switched off, so it cannot serve as an id.
    if (m_traceId == 0)
        m_traceId = 1;
    previousId = m_traceId;
    // Keeps the id readable after m_traceId has gone back to 0.
    m_lastTraceId = m_traceId;
    auto step = [this](const QString &line) { trace(kCloseTag, line); };
    step(QStringLiteral(" START :: PID=%1, TID=%2, project=%3, table=%4, db=%5, dbFields=%6, bindings=%7, "
                         "textRows=%8, imageRows=%9, working=%10")
              .arg(::getpid())
              .arg(::gettid())
              .arg(m_database.m_projectName, m_database.m_tableName, m_database.m_databasePath)
              .arg(m_database.m_tableFields.size())
              .arg(m_database.m_bindings.size())
              .arg(m_string->rows())
              .arg(m_image->rows())
              .arg(m_captureRunning ? 1 : 0));
    BusyState::instance().begin();
    step(QStringLiteral(" WaitCursor entered"));
    clearSequences();
    step(QStringLiteral(" CheckSeqItem BEGIN"));
    const bool sequencesOk = CheckSeqItem();
    step(QStringLiteral(" CheckSeqItem END :: result=%1, seqCount=%2, working=%3")
              .arg(sequencesOk)
              .arg(m_database.m_sequences.size())
              .arg(m_captureRunning));
    if (!sequencesOk || m_captureRunning) {
        step(QStringLiteral(" ABORT before CheckCardItem :: sequenceOk=%1, working=%2")
                  .arg(sequencesOk)
                  .arg(m_captureRunning));
        BusyState::instance().end();
        // Each way out resets the id; otherwise the next press of another button would be logged
        // under this one.
        m_traceId = 0;
        return;
    }
    step(QStringLiteral(" CheckCardItem BEGIN"));
    const bool anyItem = CheckCardItem();
    step(QStringLiteral(" CheckCardItem END :: result=%1").arg(anyItem));
    if (!anyItem) {
        step(QStringLiteral(" ABORT :: no card item"));
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0057"));
        m_traceId = 0;
        return;
    }
    step(QStringLiteral(" AddCardItem BEGIN"));
    const bool added = AddCardItem();
    step(QStringLiteral(" AddCardItem END :: result=%1, spreadMaxRows=%2").arg(added).arg(m_page.rowCount()));
    if (added) {
        step(QStringLiteral(" MoveSpreadPos BEGIN :: targetRow=%1").arg(m_page.rowCount() - 1));
        MoveSpreadPos();
        step(QStringLiteral(" MoveSpreadPos END :: result=1, targetRow=%1").arg(m_recordGridRows - 1));
    } else {
        step(QStringLiteral(" Add failed; MoveSpreadPos skipped"));
    }
    BusyState::instance().end();
    // A refused add keeps the dialog with what was typed: closing would lose the form
    // although nothing was added.
    step(QStringLiteral(" END :: addResult=%1, dialogClose=%2").arg(added).arg(added ? 1 : 0));
    // Reset after the last step is logged but before accept(), so nothing the closing sets off is
    // traced.
    m_traceId = 0;
    if (added)
        accept();
}

// Prepares m_tableFields for one record of a series: formula rows get their next number, other
// rows their text. What carries over from call to call is the running number of each sequence.
// From 1 to 5 by 2 through A%03d, the calls give A001, A003, A005 and then an empty value.
void CAddCardDlg::fillSeriesRecord()
{
    // Walks m_sequences in step with the rows, from the first again at each call. This works
    // because CheckSeqItem stored the entries in row order.
    int s = 0;
    for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
        const QString label = m_form->label(row);
        const QString text = m_form->value(row);
        for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
            if (!sameName(binding.designField, label))
                continue;
            // The binding's table column holds the value (by design name, a field bound
            // to another column got the formula in every record).
            for (TableFieldEntry &field : m_database.m_tableFields) {
                if (!sameName(field.name, binding.tableField))
                    continue;
                // Cleared first, so that a sequence that has run out leaves the column empty and
                // does not repeat the previous record's number.
                field.value.clear();
                if (s < m_database.m_sequences.size() && sameName(m_database.m_sequences[s].fieldName, label)) {
                    SequenceEntry &sequence = m_database.m_sequences[s];
                    // The direction follows from start and end: 5 to 1 by -2 gives 5, 3, 1, and
                    // the next number, -1, lies below the end and is not used.
                    const bool usedUp = sequence.start <= sequence.end ? sequence.current > sequence.end
                                                                       : sequence.current < sequence.end;
                    if (!usedUp) {
                        field.value = CVantaDB::FormatSEQ(sequence.format, sequence.current, 1024);
                        sequence.current += sequence.step;
                    }
                    // Moves on even when the sequence has run out; otherwise every later formula
                    // row would be compared with the wrong entry and get its formula as text.
                    ++s;
                } else {
                    field.value = cut(text);
                }
            }
        }
    }
}

// Without a formula in the form this is a single add that closes the dialog. With formulas it
// writes as many records as the longest sequence has numbers.
void CAddCardDlg::OnBatchAdd()
{
    BusyState::instance().begin();
    clearSequences();
    if (m_captureRunning || !CheckSeqItem()) {
        clearSequences();
        BusyState::instance().end();
        return;
    }
    if (!CheckCardItem()) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0057"));
        clearSequences();
        return;
    }
    if (m_database.m_sequences.isEmpty()) {
        const bool added = AddCardItem();
        if (added)
            MoveSpreadPos();
        BusyState::instance().end();
        // As Add and Close: a refused add keeps the form.
        if (added)
            accept();
        return;
    }
    int length = 0;
    bool equal = true;
    for (const SequenceEntry &sequence : std::as_const(m_database.m_sequences)) {
        // The division drops a remainder, so the end itself need not be reached: 1 to 10 by 4
        // counts 9 / 4 + 1 = 3 records, numbered 1, 5, 9. The test for 0 guards the division.
        const int count = sequence.step == 0 ? 1 : (sequence.end - sequence.start) / sequence.step + 1;
        // A length of 0 marks the first sequence, which has nothing to be compared with yet.
        if (length != 0 && count != length)
            equal = false;
        length = std::max(length, count);
    }
    // Unequal lengths need the user's consent, since the shorter sequences run out: with 3 and 5
    // numbers, five records are written and the last two have no value from the first sequence.
    // The busy state is left for the question and entered again for the write.
    if (!equal) {
        BusyState::instance().end();
        if (Prompts::show(PromptKind::Question, QStringLiteral("M0057")) != PromptButton::Ok) {
            clearSequences();
            return;
        }
        BusyState::instance().begin();
    }
    // The series is written as one transaction: all of it or, after a failure, none.
    const bool added = m_database.AddRecordSeries(length, [this] { fillSeriesRecord(); });
    if (added)
        MoveSpreadPos();
    BusyState::instance().end();
    // As Add and Close: a refused series keeps the form.
    if (added)
        accept();
}

// Fills the form from a workbook, guided by the project's binding file, which pairs form fields
// with cell references. The binding file is opened before a workbook is asked for, so a missing
// one is told first.
void CAddCardDlg::OnExcelAdd()
{
    constexpr char16_t tag[] = u"CAddCardDlg::OnBnClickedBtnAddcardExcelAdd";
    // No separator is put in between, so m_projectFolder must end with one. Only the last part of
    // the project name counts: a project named Badge uses Badge_Excel_add.bnd.
    const QString bindingPath = m_database.m_projectFolder
                                + QFileInfo(m_database.m_projectName).fileName() + QStringLiteral("_Excel_add.bnd");
    QFile bindingFile(bindingPath);
    if (!bindingFile.open(QIODevice::ReadOnly)) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0089"));
        return;
    }
    const QList<ExcelAddEntry> entries = ParseExcelAddBinding(bindingFile.readAll());
    FileOpenRequest request;
    request.filter = tr("Microsoft Excel Files (*.xlsx *.xls)");
    request.defaultExtension = QStringLiteral("xlsx");
    const QString path = FileDialogs::openFile(this, request);
    if (path.isEmpty())
        return;
    BusyState::instance().begin();
    Utils::WriteLog(tag, u"OPEN EXCEL");
    const Result<ExcelAddWorkbook> book = ExcelAddWorkbook::load(path);
    if (!book) {
        // A damaged or foreign file: logged, and the form stays as it is.
        Utils::WriteLog(tag, u"FAILED.. OPEN EXCEL %s", book.message());
        BusyState::instance().end();
        return;
    }
    // The form starts empty once there are cells to take.
    m_form->InitSpread(true);
    m_form->fitColumns();
    Utils::WriteLog(tag, u"CHOOSE EXCEL SHEET");
    for (const ExcelAddEntry &entry : entries) {
        const std::optional<std::pair<int, int>> cell = ExcelAddCell(entry.reference);
        // A reference that gives no cell ends the whole filling: the entries after it are not
        // read, and what was filled before it stays.
        if (!cell)
            break;
        const QString text = book->cellText(cell->first, cell->second);
        // The search covers the first textRowCount rows only, while the add steps go through all
        // rows of the grid.
        for (int row = CardForm::kFirstRow; row < CardForm::kFirstRow + m_form->textRowCount(); ++row) {
            if (m_form->label(row) == entry.field) {
                m_string->setTextMatrix(row, CardForm::ValueCol, text);
                break;
            }
        }
        // Runs even when a text row took the value, so one entry can fill a text row and a picture
        // row of the same name. For a picture the cell has to hold the path of an existing file.
        for (int row = CardForm::kFirstRow; row < m_image->rows(); ++row) {
            if (m_image->textMatrix(row, CardForm::LabelCol) != entry.field || text.isEmpty()
                || !QFileInfo(text).isFile())
                continue;
            // The form gets the resized copy and not the user's own file, because the writer
            // removes the pictures it has stored.
            const QString copy = Utils::ImageResize(text, 0);
            if (copy.isEmpty())
                continue;
            m_form->showPicture(row, copy);
            m_form->SetImageItem(row, copy);
            break;
        }
    }
    BusyState::instance().end();
}

void CAddCardDlg::OnClear()
{
    if (m_captureRunning)
        return;
    BusyState::instance().begin();
    m_form->clearCells();
    // Clearing the cells alone would not be enough: CheckCardItem counts a value left in a column
    // even when the form is empty.
    for (TableFieldEntry &field : m_database.m_tableFields)
        field.value.clear();
    BusyState::instance().end();
}

void CAddCardDlg::OnClose()
{
    // While a capture runs, the press is ignored and the dialog stays open.
    if (!m_captureRunning)
        reject();
}

void CAddCardDlg::OpenImageDlg(int row)
{
    Utils::WriteLog(u"CAddCardDlg::OpenImageDlg", u"row = %d, field = %s", row,
                    m_image->textMatrix(row, CardForm::LabelCol));
    m_form->OpenImageDlg(row);
}
