/*
 * Shows the fill and line properties of the selection and gathers the edits. OnInitDialog fills
 * the boxes from the read block and starts m_page, which holds the two colour choices; the buttons
 * merely display them. A click runs the replaceable picker, gives its answer to m_page and
 * refreshes both buttons. GetChanges passes the box readings to m_page, so OnInitDialog has to run
 * first.
 */
#include "CBasePropDlg.h"

#include "CDlgGalleryColor.h"
#include "CXTPColorPopupButton.h"

#include "foundation/controls/ui/CLineCombo.h"
#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "properties/ObjPropBits.h"
#include "properties/ObjPropIds.h"

#include <QGridLayout>
#include <QLabel>

using namespace ObjPropIds;

namespace {

ColorPickerAnswer runPicker(const RibbonIconSet *icons, QWidget *button, const ColorChoice &current)
{
    CDlgGalleryColor picker(icons, button);
    // The bottom left corner of the button in screen coordinates, so the picker opens right below
    // it.
    picker.position = button->mapToGlobal(QPoint(0, button->height()));
    picker.color = current.color;
    picker.hasColor = current.hasColor;
    const bool ok = picker.exec() == QDialog::Accepted;
    // The colour goes back even after a cancel; ok tells the caller whether it was chosen.
    return {ok, {picker.color, picker.hasColor}};
}

} // namespace

// The default picker keeps the icons pointer, so the icon set must outlive the page unless
// setPickColor replaces the picker.
CBasePropDlg::CBasePropDlg(ObjPropState &state, const RibbonIconSet *icons, QWidget *parent)
    : PropPage(parent)
    , m_state(state)
    , m_pickColor([icons](QWidget *button, const ColorChoice &current) { return runPicker(icons, button, current); })
    , m_fillButton(new CXTPColorPopupButton(this))
    , m_transparency(new CSpinEdit(this))
    , m_lineButton(new CXTPColorPopupButton(this))
    , m_lineStyle(new CLineCombo(this))
{
    setObjectName(QString::number(DialogFillLine));
    QWidget *widthField = nullptr;
    m_lineWidth = addSpinField(Ctrl::LineWidth, widthField);
    m_fillButton->setObjectName(QString::number(Ctrl::FillColor));
    m_transparency->setObjectName(QString::number(Ctrl::Transparency));
    m_lineButton->setObjectName(QString::number(Ctrl::LineColor));
    m_lineStyle->setObjectName(QString::number(Ctrl::LineStyle));
    for (QWidget *w : {static_cast<QWidget *>(m_fillButton), static_cast<QWidget *>(m_lineButton),
                       static_cast<QWidget *>(m_lineStyle)})
        w->setFixedWidth(170);
    // The transparency box is kept for its value but not shown, nor is its buddy.
    m_transparency->hide();
    m_transparency->setEnabled(false);
    // Hiding the box does not hide its spin control, which is a separate widget and may be absent.
    if (m_transparency->spin())
        m_transparency->spin()->hide();

    auto *grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(3, 1);
    grid->addWidget(sectionHeader(tr("Background")), 0, 0, 1, 4);
    grid->addWidget(new QLabel(tr("Color"), this), 1, 1);
    grid->addWidget(m_fillButton, 1, 2);
    grid->setRowMinimumHeight(2, 12);
    grid->addWidget(sectionHeader(tr("Line")), 3, 0, 1, 4);
    grid->addWidget(new QLabel(tr("Color"), this), 4, 1);
    grid->addWidget(m_lineButton, 4, 2);
    grid->addWidget(new QLabel(tr("Type"), this), 5, 1);
    grid->addWidget(m_lineStyle, 5, 2);
    grid->addWidget(new QLabel(tr("Width"), this), 6, 1);
    grid->addWidget(widthField, 6, 2, Qt::AlignLeft);
    grid->setRowStretch(7, 1);

    connect(m_fillButton, &QPushButton::clicked, this, &CBasePropDlg::onFillColor);
    connect(m_lineButton, &QPushButton::clicked, this, &CBasePropDlg::onLineColor);
    connect(m_lineStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { setModified(); });
}

void CBasePropDlg::OnInitDialog()
{
    const ObjPropValues &values = m_state.Values;
    // Not const, because a background image clears line bits below.
    ObjPropMask &same = m_state.ObjPropSameMask;
    const FillLineBlock &read = values.fillLine.read;
    using namespace ObjPropBits;

    setUpSpin(*m_transparency, 0, 100, 1, 0, 0, SpinValueModel::NoUnit);
    setUpSpin(*m_lineWidth, 0.1f, 65535, 0.1f, 1, 1, SpinValueModel::Millimetre);
    m_lineStyle->fillLineStyles();

    // A selection of lines has no area to fill.
    if (values.summary.commonType == ObjectType::Line)
        m_fillButton->setEnabled(false);
    showPosition(*m_transparency, same.has(W1, PropW1::FillTransparency), read.transparency);
    // A differing style selects nothing; 255 shows as entry 0, other values as their own index, so
    // 3 selects entry 3.
    m_lineStyle->setCurrentIndex(same.has(W1, PropW1::LineStyle) ? (read.lineStyle == 255 ? 0 : read.lineStyle) : -1);
    showPosition(*m_lineWidth, same.has(W1, PropW1::LineWidth), read.lineWidth);
    if (values.summary.backgroundImage) {
        m_lineButton->setEnabled(false);
        m_lineStyle->setEnabled(false);
        m_lineWidth->setEnabled(false);
        // Cleared before m_page.init receives the state, so the line properties no longer count as
        // common there.
        clear(same, W1, BackgroundImageLine);
        // A background image has no outline to edit: nothing of it is reported either.
        m_lineStyle->setCurrentIndex(-1);
        // Overrides what showPosition put in the box, so this must stay after it.
        m_lineWidth->model().setValueSet(false);
    }
    m_page.init(m_state);
    showButtons();
    watch(m_lineWidth);
    finishInit();
}

void CBasePropDlg::showButtons()
{
    // Both buttons are refreshed from m_page, the holder of the choices, so they show what it kept
    // after an answer.
    const ColorChoice fill = m_page.fillButton();
    const ColorChoice line = m_page.lineButton();
    m_fillButton->setColor(fill.color, fill.hasColor);
    m_lineButton->setColor(line.color, line.hasColor);
}

void CBasePropDlg::onFillColor()
{
    const ColorPickerAnswer answer = m_pickColor(m_fillButton, m_page.fillButton());
    // A cancelled answer is passed on too, with ok false; the page is marked modified only for an
    // accepted one.
    m_page.takeFillChoice(answer.choice, answer.ok);
    showButtons();
    if (answer.ok)
        setModified();
}

void CBasePropDlg::onLineColor()
{
    const ColorPickerAnswer answer = m_pickColor(m_lineButton, m_page.lineButton());
    m_page.takeLineChoice(answer.choice, answer.ok);
    showButtons();
    if (answer.ok)
        setModified();
}

void CBasePropDlg::GetChanges() const
{
    // The style index is -1 when nothing is selected; the hidden transparency box is still read
    // here.
    m_page.GetChanges(m_state, reading(*m_transparency), m_lineStyle->currentIndex(), reading(*m_lineWidth));
}
