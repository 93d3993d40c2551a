/*
 * Asks for an object's content and optional postal code. The members behind text() and zipCode()
 * start as the values passed in and change only in accept(), so after a cancel the caller still
 * reads the original values.
 */
#include "CInputValueDlg.h"

#include "foundation/controls/ui/ControlIds.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CInputValueDlg::CInputValueDlg(const QString &text, const QString &zipCode, bool zipEnabled, QWidget *parent)
    : CBaseDialog(parent), m_text(text), m_zipCode(zipCode)
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("Input Data"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Input data to text/barcode box."), this));

    m_content = new QLineEdit(text, this);
    ControlIds::set(m_content, ContentId);
    m_content->setMinimumWidth(320);
    layout->addWidget(m_content);

    auto *zipRow = new QGridLayout;
    m_zipLabel = new QLabel(tr("Zip Code"), this);
    ControlIds::set(m_zipLabel, ZipLabelId);
    m_zip = new QLineEdit(this);
    ControlIds::set(m_zip, ZipCodeId);
    // The limit is set before the text, so a longer code is cut on display: of 20 characters the
    // first 15 appear.
    m_zip->setMaxLength(MaxZipLength);
    m_zip->setText(zipCode);
    m_zipLabel->setBuddy(m_zip);
    zipRow->addWidget(m_zipLabel, 0, 0);
    zipRow->addWidget(m_zip, 0, 1);
    zipRow->setColumnStretch(1, 1);
    layout->addLayout(zipRow);
    // The hidden field still holds the code, so accept() reads it back even when the row is not
    // shown.
    m_zipLabel->setVisible(zipEnabled);
    m_zip->setVisible(zipEnabled);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    ControlIds::set(ok, OkId);
    ControlIds::set(cancel, CancelId);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInputValueDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInputValueDlg::reject);
    layout->addWidget(buttons);
    // Ties the dialog to its layout's size hint, so it closes up when the postal row is hidden and
    // cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_content->setFocus();
    m_content->selectAll();
}

// Takes over both fields before the base class ends the dialog, so the results are ready once
// exec() returns.
void CInputValueDlg::accept()
{
    m_text = m_content->text();
    m_zipCode = m_zip->text();
    CBaseDialog::accept();
}
