/*
 * Loads one card record into the card form and writes the operator's edits back to it. InitSpread
 * reads the record by its key: texts go to the form, and the path of each picture goes into the
 * database manager's table fields. The Modify handlers run CheckSeqItem first and then
 * ModifyCardItem, which copies the form's texts into those same fields and has the manager write
 * them. The fields are shared state, so they are emptied before another record is loaded.
 */
#include "CModifyCardDlg.h"

#include "foundation/TempImages.h"

#include "CardForm.h"
#include "CardCapture.h"
#include "CardGridPage.h"
#include "CardPrintHandOver.h"

#include "database/CVantaDB.h"

#include "foundation/OffGuiThread.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/texts/BusyState.h"

#include <QFile>
#include <QPushButton>

namespace {

const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");
// Looked for anywhere in a label, not just at its end: LOGO_CONFIG and LOGO_CONFIG2 are both left
// out of the write.
const QString kConfigSuffix = QStringLiteral("_CONFIG");
const QString kSequenceMark = QStringLiteral("=SEQ");

} // namespace

CModifyCardDlg::CModifyCardDlg(CVantaDB &database, CardGridPage &page, QWidget *parent, CardCapture *capture,
                               CardPrintHandOver *print)
    : CardDialogBase(database, page, {kDialogId, StringGridId, ImageGridId, CaptureId, CapturePluginId}, parent,
                     capture, print)
{
    setWindowTitle(tr("Edit Card"));
    QPushButton *modifyPrint = makeButton(tr("Modify and Print"), ModifyPrintId, [this] { OnModifyPrint(); });
    modifyPrint->setVisible(m_print != nullptr);
    finishLayout({modifyPrint, makeButton(tr("Modify and Next"), ModifyNextId, [this] { OnModifyNext(); }),
                  makeButton(tr("Modify and Close"), ModifyCloseId, [this] { OnModifyClose(); }),
                  makeButton(tr("Clear"), ClearId, [this] { OnClear(); }),
                  makeButton(tr("Close"), CloseId, [this] { OnClose(); })});
    InitSpread(m_page.currentRow());
}

CModifyCardDlg::~CModifyCardDlg() = default;

void CModifyCardDlg::InitSpread(int recordRow)
{
    m_recordRow = recordRow;
    // A picture path left from the record shown before would otherwise go out with this one's
    // write.
    for (TableFieldEntry &field : m_database.m_tableFields)
        field.value.clear();
    m_form->InitSpread(false);
    const qint64 index = m_database.GetRecordIndex(recordRow);
    // Texts and pictures have grids of their own, so each counts its own rows: bindings of kinds
    // 10, 11, 10 fill two text rows and the first picture row.
    int textRow = CardForm::kFirstRow;
    int imageRow = CardForm::kFirstRow;
    for (int j = 0; j < m_database.m_bindings.size(); ++j) {
        const BindingEntry &binding = m_database.m_bindings[j];
        if (binding.kind == 10) {
            // By the record's key from the card table: the grid holds only its window.
            m_string->setTextMatrix(textRow++, CardForm::ValueCol,
                                    m_database.GetFieldValue(binding.designField, binding.kind, recordRow, index));
            continue;
        }
        if (binding.kind != 11)
            continue;
        const int row = imageRow++;
        m_image->setCurrentCell(row, CardForm::ValueCol);
        // Named by the binding's position, so two picture fields get two files. The name repeats
        // from record to record, hence the removal before anything is written.
        const QString file = m_database.m_projectFolder + QStringLiteral("ImageTmp/init_spread_temp_%1.png").arg(j);
        Utils::RemoveProjectFile(file);
        if (!m_database.HasRecordRow(recordRow))
            continue;
        // The picture is written out and shrunk for the form; a camera photo is decoded
        // whole for that, on a worker while the window keeps its events.
        bool written = false;
        QString copy;
        // Works on locals by reference that are read right after the call, so it must have
        // finished when RunOffGuiThread returns.
        const auto prepare = [&] {
            written = m_database.cardDatabase().SaveBlobDataInTable(file, binding.tableField, index);
            if (written)
                copy = Utils::ImageResize(file, 0);
        };
        if (m_database.holdsLargePicture(index, {binding.tableField}))
            RunOffGuiThread(prepare);
        else
            prepare();
        if (!written)
            continue;
        for (TableFieldEntry &field : m_database.m_tableFields) {
            if (field.name == binding.tableField) {
                field.value = file.left(1023);
                break;
            }
        }
        if (!copy.isEmpty())
            m_form->showPicture(row, copy);
    }
}

bool CModifyCardDlg::CheckSeqItem()
{
    if (m_string->rows() < 3)
        return true;
    int formulas = 0;
    for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
        const QString value = m_form->value(row);
        if (!value.contains(kSequenceMark))
            continue;
        if (!m_database.ParseSEQ(value)) {
            BusyState::instance().end();
            Prompts::show(PromptKind::Error, QStringLiteral("M0014"));
            return false;
        }
        // Tested before the count goes up: ten formulas that parse are accepted, and the eleventh
        // finds formulas at 10 and is refused.
        if (formulas == kMaxSequences) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0004"));
            return false;
        }
        ++formulas;
    }
    return true;
}

// Finds the column in two steps, both in any case: the row's label gives a binding, and the
// binding's column gives a table field. The search goes on through the other bindings, so a design
// field bound to two columns fills both.
CModifyCardDlg::WriteResult CModifyCardDlg::ModifyCardItem()
{
    for (int row = CardForm::kFirstRow; row < m_string->rows(); ++row) {
        const QString label = m_form->label(row);
        if (label == kPrintMark || label == kPrintInfo || label.contains(kConfigSuffix))
            continue;
        for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
            if (binding.designField.compare(label, Qt::CaseInsensitive) != 0)
                continue;
            for (int k = 0; k < m_database.m_tableFields.size(); ++k) {
                TableFieldEntry &field = m_database.m_tableFields[k];
                if (field.name.compare(binding.tableField, Qt::CaseInsensitive) != 0)
                    continue;
                // The check takes the field's position, not a text, so the value has to be stored
                // first. On a refusal the fields of earlier rows have already changed, but the
                // record is not written.
                field.value = m_form->value(row).left(1023);
                if (m_database.CheckBarcodeValue(k) == 0) {
                    BusyState::instance().end();
                    Prompts::show(PromptKind::Error, QStringLiteral("M0014"));
                    field.value.clear();
                    return WriteResult::Refused;
                }
                break;
            }
        }
    }
    // The writer tells its own failure; the dialog then stays on the record.
    if (m_database.ModifyRecordSet(m_recordRow, false) == 0)
        return WriteResult::Failed;
    m_page.showRecord(m_recordRow, false);
    return WriteResult::Written;
}

void CModifyCardDlg::OnModifyPrint()
{
    if (!m_print)
        return;
    BusyState::instance().begin();
    // The write comes last in the condition, so a bad formula or a running capture stops before
    // anything is stored.
    if (!CheckSeqItem() || m_captureRunning || ModifyCardItem() != WriteResult::Written) {
        BusyState::instance().end();
        return;
    }
    m_form->handFieldValues(*m_print);
    BusyState::instance().end();
    if (!m_print->selectPrinter())
        return;
    hide();
    m_print->printAndContinue();
    done(0);
}

void CModifyCardDlg::OnModifyNext()
{
    BusyState::instance().begin();
    if (!CheckSeqItem() || m_captureRunning) {
        BusyState::instance().end();
        return;
    }
    const WriteResult written = ModifyCardItem();
    // Rows count from 0: with a row count of 12, row 11 is the last. It is still written, and the
    // dialog stays on it.
    if (written == WriteResult::Failed || m_recordRow >= m_page.rowCount() - 1) {
        BusyState::instance().end();
        return;
    }
    InitSpread(m_recordRow + 1);
    m_page.selectRow(m_recordRow);
    m_page.showRecord(m_recordRow, false);
    BusyState::instance().end();
}

void CModifyCardDlg::OnModifyClose()
{
    BusyState::instance().begin();
    if (!CheckSeqItem() || m_captureRunning) {
        BusyState::instance().end();
        return;
    }
    const WriteResult written = ModifyCardItem();
    BusyState::instance().end();
    m_form->dropQueuedClicks();
    if (written != WriteResult::Failed)
        accept();
}

// Empties the form and the shared fields together: picture paths left in the fields would still go
// out with the next write. The record itself stays as it is until a Modify button is pressed.
void CModifyCardDlg::OnClear()
{
    m_form->clearCells();
    for (TableFieldEntry &field : m_database.m_tableFields)
        field.value.clear();
}

void CModifyCardDlg::OnClose()
{
    if (!m_captureRunning)
        accept();
}
