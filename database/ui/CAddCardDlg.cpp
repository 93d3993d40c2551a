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
    addPrint->setVisible(m_print != nullptr);
    finishLayout({addPrint, makeButton(tr("Add and Continue"), AddContinueId, [this] { OnAddContinue(); }),
                  makeButton(tr("Add and Close"), AddCloseId, [this] { OnAddClose(); }),
                  makeButton(tr("Batch Add"), BatchAddId, [this] { OnBatchAdd(); }),
                  makeButton(tr("Excel Add"), ExcelAddId, [this] { OnExcelAdd(); }),
                  makeButton(tr("Clear"), ClearId, [this] { OnClear(); }),
                  makeButton(tr("Close"), CloseId, [this] { OnClose(); })});
    m_form->openImage = [this](int row) { OpenImageDlg(row); };

    for (TableFieldEntry &field : m_database.m_tableFields)
        field.value.clear();
    m_form->InitSpread(true);
    m_recordGridRows = m_page.currentRow();
}

CAddCardDlg::~CAddCardDlg() = default;

void CAddCardDlg::clearSequences()
{
    m_database.m_sequences.clear();
}

void CAddCardDlg::trace(const char16_t *function, const QString &line) const
{
    // Only Add and Close traces its steps.
    if (m_traceId != 0)
        Utils::WriteLog(QStringView(function), u"[AddCard][AddAndClose][Trace=%I64u]%s", m_traceId, line);
}

bool CAddCardDlg::CheckSeqItem()
{
    constexpr char16_t tag[] = u"CAddCardDlg::CheckSeqItem";
    trace(tag, QStringLiteral(" START :: textRows=%1, existingSeqCount=%2")
                   .arg(m_string->rows())
                   .arg(m_database.m_sequences.size()));
    for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
        const QString value = m_form->value(row);
        if (!value.contains(kSequenceMark))
            continue;
        const QString field = m_form->label(row);
        if (!m_database.ParseSEQ(value)) {
            trace(tag, QStringLiteral(" FAIL :: invalid sequence, row=%1, field=%2").arg(row).arg(field));
            BusyState::instance().end();
            Prompts::show(PromptKind::Error, QStringLiteral("M0014"));
            return false;
        }
        if (m_database.m_sequences.size() >= kMaxSequences) {
            trace(tag, QStringLiteral(" FAIL :: sequence count limit, row=%1, seqCount=%2")
                           .arg(row)
                           .arg(m_database.m_sequences.size()));
            Prompts::show(PromptKind::Error, QStringLiteral("M0014"));
            return false;
        }
        const SeqFormula &formula = m_database.m_lastSequence;
        m_database.m_sequences.append(SequenceEntry{field.left(255), formula.format.left(1023), formula.start,
                                                    formula.end, formula.step, formula.start});
        trace(tag, QStringLiteral(" SEQUENCE STORED :: row=%1, field=%2, newSeqCount=%3")
                       .arg(row)
                       .arg(field)
                       .arg(m_database.m_sequences.size()));
    }
    trace(tag, QStringLiteral(" END :: result=1, seqCount=%1").arg(m_database.m_sequences.size()));
    return true;
}

bool CAddCardDlg::CheckCardItem()
{
    constexpr char16_t tag[] = u"CAddCardDlg::CheckCardItem";
    trace(tag, QStringLiteral(" START :: dbFields=%1, bindings=%2, textRows=%3")
                   .arg(m_database.m_tableFields.size())
                   .arg(m_database.m_bindings.size())
                   .arg(m_string->rows()));
    bool anyItem = false;
    for (TableFieldEntry &field : m_database.m_tableFields) {
        if (field.name == kPrintMark || field.name == kPrintInfo || field.name.contains(kConfigSuffix))
            continue;
        for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
            const QString value = m_form->value(row);
            if (value.isEmpty())
                continue;
            for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
                if (binding.designField == m_form->label(row)) {
                    if (binding.tableField == field.name)
                        field.value = cut(value);
                    break;
                }
            }
        }
        anyItem = anyItem || !field.value.isEmpty();
    }
    trace(tag, QStringLiteral(" END :: result=%1").arg(anyItem));
    return anyItem;
}

bool CAddCardDlg::AddCardItem()
{
    for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
        // The row's label names a design field; its value goes to the column the
        // binding maps it to (the hidden rows name their columns themselves).
        const QString label = m_form->label(row);
        QString column = label;
        for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
            if (binding.designField == label) {
                column = binding.tableField;
                break;
            }
        }
        for (int k = 0; k < m_database.m_tableFields.size(); ++k) {
            TableFieldEntry &field = m_database.m_tableFields[k];
            if (field.name.toUpper() != column.toUpper())
                continue;
            field.value = cut(m_form->value(row));
            if (m_database.CheckBarcodeValue(k) == 0) {
                trace(u"CAddCardDlg::AddCardItem",
                      QStringLiteral(" FAIL :: BarcodeLineCheck, row=%1, dbField=%2").arg(row).arg(field.name));
                BusyState::instance().end();
                Prompts::show(PromptKind::Error, QStringLiteral("M0014"));
                field.value.clear();
                return false;
            }
            break;
        }
    }
    // The writer removes the picture copies it stored; the form keeps its pictures for
    // the next record through copies of its own.
    QHash<int, QString> kept;
    for (int k = 0; k < m_database.m_tableFields.size(); ++k) {
        const TableFieldEntry &field = m_database.m_tableFields[k];
        if (field.kind == 11 && !field.value.isEmpty())
            kept.insert(k, copyBeside(field.value));
    }
    trace(u"CAddCardDlg::AddCardItem", QStringLiteral(" SQLite_AddRecordSet BEGIN :: mark=0"));
    const bool added = m_database.SQLite_AddRecordSet(false, m_traceId);
    trace(u"CAddCardDlg::AddCardItem", QStringLiteral(" SQLite_AddRecordSet END :: result=%1").arg(added));
    for (int k = 0; k < m_database.m_tableFields.size(); ++k) {
        TableFieldEntry &field = m_database.m_tableFields[k];
        if (field.kind == 10)
            field.value.clear();
        const QString copy = kept.value(k);
        if (copy.isEmpty())
            continue;
        if (QFileInfo::exists(field.value))
            Utils::DeleteAutoTempImageFile(copy);
        else
            field.value = copy;
    }
    return added;
}

void CAddCardDlg::MoveSpreadPos()
{
    m_recordGridRows = m_page.rowCount();
    // The record added, where the grid's order puts it: a sort may place it anywhere.
    // One the filter leaves out leaves the last row shown.
    const int added = m_database.GetRecordRow(m_database.lastAddedIndex());
    const int row = added >= 0 ? added : m_recordGridRows - 1;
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
    m_form->handFieldValues(*m_print);
    BusyState::instance().end();
    // A cancelled printer choice keeps the record added and the dialog open.
    if (!m_print->selectPrinter())
        return;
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
    if (AddCardItem())
        MoveSpreadPos();
    m_form->dropQueuedClicks();
    BusyState::instance().end();
}

void CAddCardDlg::OnAddClose()
{
    const quint32 tick = quint32(QDateTime::currentMSecsSinceEpoch());
    m_traceId = (quint64(quint32(::getpid())) << 32) | tick;
    // Two presses within one millisecond still get ids of their own.
    static quint64 previousId = 0;
    if (m_traceId <= previousId)
        m_traceId = previousId + 1;
    if (m_traceId == 0)
        m_traceId = 1;
    previousId = m_traceId;
    m_lastTraceId = m_traceId;
    auto step = [this](const QString &line) { trace(kCloseTag, line); };
    step(QStringLiteral(" START :: PID=%1, project=%2, table=%3, db=%4, dbFields=%5, bindings=%6, textRows=%7, "
                         "imageRows=%8, working=%9")
              .arg(::getpid())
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
    step(QStringLiteral(" END :: addResult=%1, dialogClose=1").arg(added));
    m_traceId = 0;
    accept();
}

void CAddCardDlg::fillSeriesRecord()
{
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
                field.value.clear();
                if (s < m_database.m_sequences.size() && sameName(m_database.m_sequences[s].fieldName, label)) {
                    SequenceEntry &sequence = m_database.m_sequences[s];
                    const bool usedUp = sequence.start <= sequence.end ? sequence.current > sequence.end
                                                                       : sequence.current < sequence.end;
                    if (!usedUp) {
                        field.value = CVantaDB::FormatSEQ(sequence.format, sequence.current, 1024);
                        sequence.current += sequence.step;
                    }
                    ++s;
                } else {
                    field.value = cut(text);
                }
            }
        }
    }
}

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
        if (AddCardItem())
            MoveSpreadPos();
        BusyState::instance().end();
        accept();
        return;
    }
    int length = 0;
    bool equal = true;
    for (const SequenceEntry &sequence : std::as_const(m_database.m_sequences)) {
        const int count = sequence.step == 0 ? 1 : (sequence.end - sequence.start) / sequence.step + 1;
        if (length != 0 && count != length)
            equal = false;
        length = std::max(length, count);
    }
    if (!equal) {
        BusyState::instance().end();
        if (Prompts::show(PromptKind::Question, QStringLiteral("M0057")) != PromptButton::Ok) {
            clearSequences();
            return;
        }
        BusyState::instance().begin();
    }
    // The series is written as one transaction: all of it or, after a failure, none.
    m_database.inTransaction([&] {
        for (int n = 0; n < length; ++n) {
            fillSeriesRecord();
            if (!m_database.SQLite_AddRecordSet(false, 0))
                return false;
        }
        return true;
    });
    m_database.recordsChanged();
    MoveSpreadPos();
    BusyState::instance().end();
    accept();
}

void CAddCardDlg::OnExcelAdd()
{
    constexpr char16_t tag[] = u"CAddCardDlg::OnBnClickedBtnAddcardExcelAdd";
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
        if (!cell)
            break;
        const QString text = book->cellText(cell->first, cell->second);
        for (int row = CardForm::kFirstRow; row < CardForm::kFirstRow + m_form->textRowCount(); ++row) {
            if (m_form->label(row) == entry.field) {
                m_string->setTextMatrix(row, CardForm::ValueCol, text);
                break;
            }
        }
        for (int row = CardForm::kFirstRow; row < m_image->rows(); ++row) {
            if (m_image->textMatrix(row, CardForm::LabelCol) != entry.field || text.isEmpty()
                || !QFileInfo(text).isFile())
                continue;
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
    for (TableFieldEntry &field : m_database.m_tableFields)
        field.value.clear();
    BusyState::instance().end();
}

void CAddCardDlg::OnClose()
{
    if (!m_captureRunning)
        reject();
}

void CAddCardDlg::OpenImageDlg(int row)
{
    Utils::WriteLog(u"CAddCardDlg::OpenImageDlg", u"row = %d, field = %s", row,
                    m_image->textMatrix(row, CardForm::LabelCol));
    m_form->OpenImageDlg(row);
}
