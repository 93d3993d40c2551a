/*
 * Builds the common part of a card dialog: two grids, two capture buttons and the CardForm that
 * runs them. The form reaches back through callbacks set here, which enable the capture buttons,
 * open the picture dialog and run the sequence dialog. A derived dialog makes its own buttons with
 * makeButton and then passes them to finishLayout, which places everything; until then the widgets
 * have no layout.
 */
#include "CardDialogBase.h"

#include "CSEQDlg.h"
#include "CardCapture.h"
#include "CardForm.h"

#include "database/CVantaDB.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void identify(QWidget *widget, int id)
{
    ControlIds::set(widget, id);
    widget->setObjectName(QString::number(id));
}

} // namespace

CardDialogBase::CardDialogBase(CVantaDB &database, CardGridPage &page, const ControlIds &ids, QWidget *parent,
                               CardCapture *capture, CardPrintHandOver *print)
    : CBaseDialog(parent), m_database(database), m_page(page), m_capture(capture), m_print(print)
{
    identify(this, ids.dialog);
    m_image = new SpreadList(this);
    identify(m_image, ids.imageGrid);
    m_image->setMinimumSize(600, 160);
    m_string = new SpreadList(this);
    identify(m_string, ids.stringGrid);
    m_string->setMinimumSize(600, 220);
    m_captureButton = new QPushButton(tr("Capture"), this);
    identify(m_captureButton, ids.capture);
    m_pluginButton = new QPushButton(tr("Snapdemo Plugin"), this);
    identify(m_pluginButton, ids.capturePlugin);
    // Both buttons start disabled; the form enables them through setCaptureEnabled when the user
    // works in a picture cell. Without capture plug-ins they stay hidden.
    for (QPushButton *b : {m_captureButton, m_pluginButton}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
        b->setVisible(m_capture != nullptr);
    }
    if (m_capture && !m_capture->capturePluginName().isEmpty())
        m_pluginButton->setText(m_capture->capturePluginName());
    connect(m_captureButton, &QPushButton::clicked, this, [this] { OnCapture(true); });
    connect(m_pluginButton, &QPushButton::clicked, this, [this] { OnCapture(false); });
    // Return adds nothing by itself and Escape is the form's (it ends an edit first).
    setClosedByButtonsOnly(true);

    m_form = new CardForm(*this, *m_string, *m_image, m_database);
    m_form->setCaptureEnabled = [this](bool enabled) {
        m_captureButton->setEnabled(enabled);
        m_pluginButton->setEnabled(enabled);
    };
    m_form->openImage = [this](int row) { m_form->OpenImageDlg(row); };
    setSequenceDialog({});
}

CardDialogBase::~CardDialogBase() = default;

QPushButton *CardDialogBase::makeButton(const QString &text, int id, std::function<void()> handler)
{
    auto *b = new QPushButton(text, this);
    identify(b, id);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, std::move(handler));
    return b;
}

void CardDialogBase::finishLayout(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addWidget(m_captureButton);
    row->addWidget(m_pluginButton);
    row->addStretch(1);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("IMAGE"), this));
    layout->addWidget(m_image, 2);
    layout->addWidget(new QLabel(tr("STRING"), this));
    layout->addWidget(m_string, 3);
    layout->addLayout(row);
}

// Column widths depend on the string grid's client width, so they are fitted whenever the dialog
// is shown and not only when the grids are filled.
void CardDialogBase::showEvent(QShowEvent *event)
{
    CBaseDialog::showEvent(event);
    m_form->fitColumns();
}

// An empty function brings back the built-in CSEQDlg.
void CardDialogBase::setSequenceDialog(std::function<QString()> run)
{
    if (run) {
        m_form->runSequenceDialog = std::move(run);
        return;
    }
    m_form->runSequenceDialog = [this] {
        // The old formula is cleared first, so accepting without a new one gives an empty text,
        // the same as a cancel, and the form then leaves the cell alone.
        m_database.m_lastFormula.clear();
        CSEQDlg dialog(m_database, this);
        return dialog.exec() == QDialog::Accepted ? m_database.m_lastFormula : QString();
    };
}

// m_captureRunning goes to the form by reference and is true while the job runs, so a second click
// during it is ignored.
void CardDialogBase::OnCapture(bool camera)
{
    if (m_capture && !m_captureRunning)
        m_form->runCapture(*m_capture, camera, m_captureRunning);
}
