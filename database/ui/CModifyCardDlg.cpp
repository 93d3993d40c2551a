#include "CModifyCardDlg.h"

#include "CSEQDlg.h"
#include "CardForm.h"
#include "CardCapture.h"
#include "CardGridPage.h"
#include "CardPrintHandOver.h"

#include "database/CVantaDB.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/texts/BusyState.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");
const QString kConfigSuffix = QStringLiteral("_CONFIG");
const QString kSequenceMark = QStringLiteral("=SEQ");

} // namespace

CModifyCardDlg::CModifyCardDlg(CVantaDB &database, CardGridPage &page, QWidget *parent, CardCapture *capture,
                               CardPrintHandOver *print)
    : CBaseDialog(parent), m_database(database), m_page(page), m_capture(capture), m_print(print)
{
    ControlIds::set(this, kDialogId);
    setObjectName(QString::number(kDialogId));
    setWindowTitle(tr("Edit Card"));

    m_image = new SpreadList(this);
    ControlIds::set(m_image, ImageGridId);
    m_image->setObjectName(QString::number(ImageGridId));
    m_image->setMinimumSize(600, 160);
    m_string = new SpreadList(this);
    ControlIds::set(m_string, StringGridId);
    m_string->setObjectName(QString::number(StringGridId));
    m_string->setMinimumSize(600, 220);

    auto button = [this](const QString &text, int id, void (CModifyCardDlg::*handler)()) {
        auto *b = new QPushButton(text, this);
        ControlIds::set(b, id);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    m_captureButton = new QPushButton(tr("Capture"), this);
    ControlIds::set(m_captureButton, CaptureId);
    m_captureButton->setObjectName(QString::number(CaptureId));
    m_pluginButton = new QPushButton(tr("Snapdemo Plugin"), this);
    ControlIds::set(m_pluginButton, CapturePluginId);
    m_pluginButton->setObjectName(QString::number(CapturePluginId));
    for (QPushButton *b : {m_captureButton, m_pluginButton}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
        b->setVisible(m_capture != nullptr);
        buttons->addWidget(b);
    }
    if (m_capture && !m_capture->capturePluginName().isEmpty())
        m_pluginButton->setText(m_capture->capturePluginName());
    connect(m_captureButton, &QPushButton::clicked, this, [this] { OnCapture(true); });
    connect(m_pluginButton, &QPushButton::clicked, this, [this] { OnCapture(false); });
    buttons->addStretch(1);
    QPushButton *modifyPrint = button(tr("Modify and Print"), ModifyPrintId, &CModifyCardDlg::OnModifyPrint);
    modifyPrint->setVisible(m_print != nullptr);
    buttons->addWidget(modifyPrint);
    buttons->addWidget(button(tr("Modify and Next"), ModifyNextId, &CModifyCardDlg::OnModifyNext));
    buttons->addWidget(button(tr("Modify and Close"), ModifyCloseId, &CModifyCardDlg::OnModifyClose));
    buttons->addWidget(button(tr("Clear"), ClearId, &CModifyCardDlg::OnClear));
    buttons->addWidget(button(tr("Close"), CloseId, &CModifyCardDlg::OnClose));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("IMAGE"), this));
    layout->addWidget(m_image, 2);
    layout->addWidget(new QLabel(tr("STRING"), this));
    layout->addWidget(m_string, 3);
    layout->addLayout(buttons);
    setClosedByButtonsOnly(true);

    m_form = new CardForm(*this, *m_string, *m_image, m_database);
    m_form->setCaptureEnabled = [this](bool enabled) {
        m_captureButton->setEnabled(enabled);
        m_pluginButton->setEnabled(enabled);
    };
    m_form->openImage = [this](int row) { m_form->OpenImageDlg(row, &m_picturePath); };
    setSequenceDialog({});
    InitSpread(m_page.currentRow());
}

CModifyCardDlg::~CModifyCardDlg() = default;

void CModifyCardDlg::OnCapture(bool camera)
{
    if (m_capture && !m_captureRunning)
        m_form->runCapture(*m_capture, camera, m_captureRunning);
}

void CModifyCardDlg::showEvent(QShowEvent *event)
{
    CBaseDialog::showEvent(event);
    m_form->fitColumns();
}

void CModifyCardDlg::setSequenceDialog(std::function<QString()> run)
{
    if (run) {
        m_form->runSequenceDialog = std::move(run);
        return;
    }
    m_form->runSequenceDialog = [this] {
        m_database.m_lastFormula.clear();
        CSEQDlg dialog(m_database, this);
        return dialog.exec() == QDialog::Accepted ? m_database.m_lastFormula : QString();
    };
}

void CModifyCardDlg::InitSpread(int recordRow)
{
    m_recordRow = recordRow;
    for (TableFieldEntry &field : m_database.m_tableFields)
        field.value.clear();
    m_form->InitSpread(false);
    const qint64 index = m_database.GetRecordIndex(recordRow);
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
        const QString file = m_database.m_projectFolder + QStringLiteral("ImageTmp/init_spread_temp_%1.png").arg(j);
        QFile::remove(file);
        if (index < 0 || !m_database.cardDatabase().SaveBlobDataInTable(file, binding.tableField, int(index)))
            continue;
        for (TableFieldEntry &field : m_database.m_tableFields) {
            if (field.name == binding.tableField) {
                field.value = file.left(1023);
                break;
            }
        }
        const QString copy = Utils::ImageResize(file, 0);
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
        if (formulas == kMaxSequences) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0004"));
            return false;
        }
        ++formulas;
    }
    return true;
}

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
