/*
 * Collects the project's name, location and printer and shows the choices made on the earlier
 * pages. The wizard writes those choices into the public fields, then calls UpdateSummary to show
 * them and later CreateProject, which packs fields and controls into one request for the creation
 * object. The outcome is read back through errorShown and projectStarted. Printers are listed
 * once, during construction.
 */
#include "CTemplateFinishDlg.h"

#include "CTemplateTypeDlg.h"
#include "TemplateTiles.h"
#include "TemplateWizardMessages.h"
#include "TemplateWizardParts.h"

#include "shell/project/ui/CNewProjectDlg.h"
#include "shell/templates/TemplateWizardRules.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/TextLookup.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Limits both typing in the name field and the name put into the request.
constexpr int kMaxNameLength = 255;
constexpr int kMaxLocationLength = 1023;
// The laser engraving module's printer, always offered last.
const QString kLaserPrinter = QStringLiteral("Corvel VANTA-60 Laser 95");

} // namespace

// Only a reference to parts is kept, so the caller's object has to outlive this page.
CTemplateFinishDlg::CTemplateFinishDlg(const TemplateWizardParts &parts, QWidget *wizard, QWidget *parent)
    : QWidget(parent),
      m_parts(parts),
      m_wizard(wizard),
      m_heading(new QLabel(this)),
      m_name(new QLineEdit(this)),
      m_location(new QLabel(this)),
      m_locationButton(new QPushButton(QStringLiteral("..."), this)),
      m_encoding(new QLabel(this)),
      m_printers(new QComboBox(this)),
      m_sides(new QLabel(this)),
      m_orientation(new QLabel(this)),
      m_template(new QLabel(this))
{
    setObjectName(QStringLiteral("2175"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    const std::pair<QWidget *, const char *> ids[] = {
        {m_name, "1825"}, {m_location, "2074"}, {m_locationButton, "1525"}, {m_encoding, "1975"},
        {m_printers, "1633"}, {m_sides, "2073"}, {m_orientation, "2011"}, {m_template, "2095"}};
    for (const auto &[control, id] : ids)
        control->setObjectName(QString::fromLatin1(id));
    m_name->setMaxLength(kMaxNameLength);
    m_location->setFrameShape(QFrame::Panel);
    m_location->setFrameShadow(QFrame::Sunken);
    m_location->setMinimumWidth(360);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_locationButton->setFixedWidth(m_locationButton->fontMetrics().horizontalAdvance(m_locationButton->text()) + 24);
    // Push buttons in a dialog are auto-default unless told otherwise, and this one would then
    // answer Return when focused.
    m_locationButton->setAutoDefault(false);
    m_printers->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    QFont heading(templateHeadingFamily());
    heading.setPixelSize(20);
    m_heading->setFont(heading);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    QWidget *rows[] = {m_name, m_location, m_encoding, m_printers, m_sides, m_orientation, m_template};
    // Label ids and texts run from 2371 for row 0 to 2377 for row 6, in the order of rows. A new
    // row needs the loop bounds, m_labels and the ids in applyCaptions changed together.
    for (int row = 0; row < 7; ++row) {
        m_labels[row] = new QLabel(this);
        m_labels[row]->setObjectName(QString::number(2371 + row));
        grid->addWidget(m_labels[row], row, 0);
        // Row 1, the location, spans one column and leaves column 2 for its button; the other
        // fields span both.
        grid->addWidget(rows[row], row, 1, 1, row == 1 ? 1 : 2);
    }
    grid->addWidget(m_locationButton, 1, 2);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 16, 60, 16);
    layout->addWidget(m_heading);
    layout->addWidget(line);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addStretch();

    connect(m_locationButton, &QPushButton::clicked, this, &CTemplateFinishDlg::OnLocation);
    // These controls can hold the focus, so their key presses are filtered to let Escape and
    // Return reach the wizard.
    for (QWidget *control : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_printers),
                             static_cast<QWidget *>(m_locationButton)})
        control->installEventFilter(this);

    applyCaptions();
    m_location->setText(QDir::toNativeSeparators(CNewProjectDlg::defaultLocation()));
    GetPrinterList();
}

// Fills the box and gathers two attribute lists whose positions match the box's entries, so that
// the preselected index can be used directly.
void CTemplateFinishDlg::GetPrinterList()
{
    Utils::WriteLog(u"CTemplateFinishDlg::GetPrinterList", u"START");
    m_printers->clear();
    const QList<PrinterInfo2> printers = m_parts.listPrinters ? m_parts.listPrinters() : QList<PrinterInfo2>();
    QList<uint32_t> listed;
    QList<std::optional<uint32_t>> reread;
    for (const PrinterInfo2 &printer : printers) {
        m_printers->addItem(printer.printerName);
        listed << printer.attributes;
        // One entry is added per printer even when the attributes cannot be read. Skipping it
        // would shift the later positions.
        reread << (m_parts.printerAttributes ? m_parts.printerAttributes(printer.printerName) : std::nullopt);
    }
    // Offered once: the printer list may already name the laser module.
    if (m_printers->findText(kLaserPrinter, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        m_printers->addItem(kLaserPrinter);
    // If the laser printer was appended above, it has no entry in either list. Being last, it does
    // not move the other indexes.
    m_printers->setCurrentIndex(TemplateWizard::preselectedPrinter(listed, reread));
}

// Expects m_cardType, m_encodingKind and m_templateName to be set already; before that the first
// two are -1.
void CTemplateFinishDlg::UpdateSummary()
{
    m_template->setText(m_templateName);
    m_sides->setText(Utils::GetMsgString(TemplateWizard::sidesTextId(m_cardType)));
    m_orientation->setText(Utils::GetMsgString(TemplateWizard::orientationTextId(m_cardType)));
    m_encoding->setText(TemplateTiles::encodingText(m_encodingKind));
    m_name->setFocus();
}

void CTemplateFinishDlg::OnLocation()
{
    // The label shows native separators while the chooser is given forward slashes. An empty
    // answer keeps the present location.
    const QString location = CNewProjectDlg::chooseLocation(this, QDir::fromNativeSeparators(m_location->text()));
    if (!location.isEmpty())
        m_location->setText(location);
}

// Returns false without a request if there is no creation object; otherwise the result is the
// creation's own.
bool CTemplateFinishDlg::CreateProject()
{
    if (!m_parts.creation)
        return false;
    TemplateProjectRequest request;
    request.name = m_name->text().left(kMaxNameLength);
    // The text is cut to 1023 characters first, then converted back to forward slashes.
    request.location = QDir::fromNativeSeparators(m_location->text().left(kMaxLocationLength));
    // An index of -1 means no printer is selected, and the request then carries an empty printer
    // name.
    request.printerName = m_printers->currentIndex() >= 0 ? m_printers->currentText() : QString();
    request.cardType = m_cardType;
    request.encodingKind = m_encodingKind;
    request.templateName = m_templateName;
    request.programFolder = m_parts.programFolder;
    return m_parts.creation->CreateProject(request);
}

// Without a creation object this is false, so the wizard shows its general error message after the
// failed CreateProject.
bool CTemplateFinishDlg::errorShown() const
{
    return m_parts.creation && m_parts.creation->errorShown();
}

// Tells the wizard whether a failed creation left a started project to clear away.
bool CTemplateFinishDlg::projectStarted() const
{
    return m_parts.creation && m_parts.creation->projectStarted();
}

void CTemplateFinishDlg::applyCaptions()
{
    m_heading->setText(Utils::GetResString(2378));
    for (int row = 0; row < 7; ++row)
        m_labels[row]->setText(Utils::GetResString(2371 + row));
}

// Returning true keeps a forwarded key from the control itself. Other keys, such as letters typed
// in the name, pass through.
bool CTemplateFinishDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && TemplateWizardMessages::forwardKey(m_wizard, static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}
