/*
 * Shows the selection's barcode type and options and gathers what the operator sets. The
 * constructor builds and connects the controls; OnInitDialog then fills the lists, selects the
 * common type and enables the controls that suit its group. Later type changes refresh the help
 * texts, and on the one-dimensional side the start and stop lists. Typed options pass through
 * BarcodePage::checkOption, and accepted ones are kept in the read block, which thus changes while
 * the page is open. GetChanges hands the control states to BarcodePage.
 */
#include "CBarPropDlg.h"

#include "PropCheckBox.h"

#include "document/barcode/BarcodeListing.h"
#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "foundation/texts/TextLookup.h"
#include "properties/ContentPageIds.h"
#include "properties/ObjPropBits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

using namespace ObjPropIds;
using namespace ObjPropBits;

namespace {

// Text of entry 0 in the start and stop lists, which puts A to D at indices 1 to 4.
constexpr int NoOptionText = 2289;

// A decimal conversion as the C library does it: leading blanks, a sign, then digits
// as far as they go; anything else reads as 0.
int leadingInteger(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    // "12abc" gives 12; a lone sign or a number too large for int fails to convert and gives 0.
    const int value = trimmed.left(end).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CBarPropDlg::CBarPropDlg(ObjPropState &state, QWidget *parent)
    : PropPage(parent)
    , m_state(state)
    , m_oneD(new QComboBox(this))
    , m_twoD(new QComboBox(this))
    , m_startCode(new QComboBox(this))
    , m_stopCode(new QComboBox(this))
    , m_showDigit(new PropCheckBox(tr("Show Digit"), Ctrl::ShowDigit, this))
    , m_fitToFrame(new PropCheckBox(tr("Fit to Frame Width"), Ctrl::FitToFrame, this))
    , m_startHelp(new QLabel(this))
    , m_stopHelp(new QLabel(this))
    , m_option1Help(new QLabel(this))
    , m_option2Help(new QLabel(this))
{
    setObjectName(QString::number(DialogBarcode));
    QWidget *fields[2];
    // addSpinField returns the value box and hands back in fields the widget that goes into the
    // grid.
    m_option1 = addSpinField(Ctrl::Option1, fields[0]);
    m_option2 = addSpinField(Ctrl::Option2, fields[1]);
    const std::pair<QWidget *, int> named[] = {
        {m_oneD, Ctrl::OneDType},           {m_twoD, Ctrl::TwoDType},          {m_startCode, Ctrl::StartCode},
        {m_stopCode, Ctrl::StopCode},       {m_startHelp, Ctrl::StartCodeHelp}, {m_stopHelp, Ctrl::StopCodeHelp},
        {m_option1Help, Ctrl::Option1Help}, {m_option2Help, Ctrl::Option2Help}};
    // The object name is the control id as text; helpLabel finds its label by it.
    for (const auto &[widget, id] : named)
        widget->setObjectName(QString::number(id));
    for (QComboBox *list : {m_oneD, m_twoD})
        list->setMinimumWidth(150);
    for (QComboBox *list : {m_startCode, m_stopCode})
        list->setMinimumWidth(110);
    for (QLabel *help : {m_startHelp, m_stopHelp, m_option1Help, m_option2Help}) {
        help->setEnabled(false);
        help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    QGridLayout *grid = twoColumnGrid();
    grid->addWidget(sectionHeader(tr("1D Barcode")), 0, 0, 1, 7);
    addLabelled(grid, 1, 1, tr("Type"), m_oneD);
    grid->addWidget(m_showDigit, 2, 2, 1, 2);
    addLabelled(grid, 3, 1, tr("Option 1"), m_startCode);
    addLabelled(grid, 3, 4, tr("Option 2"), m_stopCode);
    grid->addWidget(m_startHelp, 4, 1, 1, 2);
    grid->addWidget(m_stopHelp, 4, 4, 1, 2);
    grid->addWidget(sectionHeader(tr("2D Barcode")), 5, 0, 1, 7);
    addLabelled(grid, 6, 1, tr("Type"), m_twoD);
    addLabelled(grid, 7, 1, tr("Option 1"), fields[0]);
    addLabelled(grid, 7, 4, tr("Option 2"), fields[1]);
    grid->addWidget(m_option1Help, 8, 1, 1, 2);
    grid->addWidget(m_option2Help, 8, 4, 1, 3);
    // The empty stretching row takes the spare height and keeps the frame width box at the bottom.
    grid->setRowStretch(9, 1);
    grid->addWidget(m_fitToFrame, 10, 0, 1, 3);

    connect(m_oneD, qOverload<int>(&QComboBox::currentIndexChanged), this, &CBarPropDlg::onOneDType);
    connect(m_twoD, qOverload<int>(&QComboBox::currentIndexChanged), this, &CBarPropDlg::onTwoDType);
    for (QComboBox *list : {m_startCode, m_stopCode})
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { setModified(); });
    for (PropCheckBox *box : {m_showDigit, m_fitToFrame}) {
        // Qt emits clicked for a user's click but not when code sets the check state, so filling
        // the page does not toggle the boxes.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            box->toggleTwoState();
            setModified();
        });
    }
    // textChanged also reports text set by code, so onOptionEdited has to cope with its own SetPos
    // calls.
    connect(m_option1, &QLineEdit::textChanged, this, [this] { onOptionEdited(1); });
    connect(m_option2, &QLineEdit::textChanged, this, [this] { onOptionEdited(2); });
}

QLabel *CBarPropDlg::helpLabel(int controlId) const
{
    return findChild<QLabel *>(QString::number(controlId));
}

void CBarPropDlg::OnInitDialog()
{
    const ObjPropMask &same = m_state.ObjPropSameMask;
    const BarcodeBlock &read = m_state.Values.barcode.read;
    for (QComboBox *list : {m_startCode, m_stopCode}) {
        list->addItem(Utils::GetResString(NoOptionText));
        for (const char *letter : {"A", "B", "C", "D"})
            list->addItem(QString::fromLatin1(letter));
    }
    m_oneD->addItems(BarcodeListing::namesOf(BarcodeListing::OneDimensional));
    m_twoD->addItems(BarcodeListing::namesOf(BarcodeListing::TwoDimensional));
    // QComboBox selects the first entry when items enter an empty list; -1 takes that back, so no
    // type shows unless one is found below.
    m_oneD->setCurrentIndex(-1);
    m_twoD->setCurrentIndex(-1);
    for (CSpinEdit *box : {m_option1, m_option2})
        setUpSpin(*box, -65536, 65535, 1, 0, 0, SpinValueModel::NoUnit);

    const BarcodeTag tag = BarcodePage::tagOf(read.typeTag);
    if (same.has(W2, PropW2::BarcodeType) && !tag.isZero()) {
        const BarcodeType type = BarcodeTypeTable::typeOfTag(tag);
        const QString name = BarcodeTypeTable::nameOf(type);
        if (BarcodeListing::groupOf(type) == BarcodeListing::OneDimensional) {
            // findText gives -1 for a name missing from the list, which leaves nothing selected.
            m_oneD->setCurrentIndex(m_oneD->findText(name));
            m_twoD->setEnabled(false);
            const bool codabar = type == BarcodeType::Codabar;
            m_startCode->setEnabled(codabar);
            m_stopCode->setEnabled(codabar);
            enableOptionBoxes(false);
        } else if (BarcodeListing::groupOf(type) == BarcodeListing::TwoDimensional) {
            m_twoD->setCurrentIndex(m_twoD->findText(name));
            for (QWidget *w : {static_cast<QWidget *>(m_oneD), static_cast<QWidget *>(m_showDigit),
                               static_cast<QWidget *>(m_startCode), static_cast<QWidget *>(m_stopCode)})
                w->setEnabled(false);
            enableOptionBoxes(true);
        }
    }
    // Mixed groups, or objects that are no barcodes: no type can be chosen for all.
    if (!same.has(W2, BarcodeGroupEqual)) {
        // Comes after the type branch, so it can only take enabling away.
        m_oneD->setEnabled(false);
        m_twoD->setEnabled(false);
    }
    m_showDigit->setState(read.showDigit);
    // The third state is offered only while the read value is itself indeterminate.
    m_showDigit->setTristate(read.showDigit == CheckState::Indeterminate);
    m_fitToFrame->setState(read.fitToFrame);
    m_fitToFrame->setTristate(read.fitToFrame == CheckState::Indeterminate);
    m_startCode->setCurrentIndex(read.option1Index);
    m_stopCode->setCurrentIndex(read.option2Index);
    showPosition(*m_option1, same.has(W3, PropW3::Option1), read.option1Value);
    showPosition(*m_option2, same.has(W3, PropW3::Option2), read.option2Value);

    // No index signal comes when a list stays at -1, so both handlers are run by hand to set the
    // help texts and the enabling of the start and stop lists.
    onOneDType();
    onTwoDType();
    finishInit();
}

// The spin control is a separate widget and may be absent, so it is switched beside its box.
void CBarPropDlg::enableOptionBoxes(bool on)
{
    for (CSpinEdit *box : {m_option1, m_option2}) {
        box->setEnabled(on);
        if (box->spin())
            box->spin()->setEnabled(on);
    }
}

void CBarPropDlg::onOneDType()
{
    // Goes by the name showing in the list, not by the read block, so it follows the operator's
    // choice at once.
    const bool codabar = BarcodePage::typeOfName(m_oneD->currentText()) == BarcodeType::Codabar;
    m_startCode->setEnabled(codabar);
    m_stopCode->setEnabled(codabar);
    m_startHelp->setText(codabar ? tr("Option 1 : Start Code") : QString());
    m_stopHelp->setText(codabar ? tr("Option 2 : Stop Code") : QString());
    setModified();
}

void CBarPropDlg::onTwoDType()
{
    const BarcodePage::HelpTexts help = BarcodePage::helpTextsOf(BarcodePage::typeOfName(m_twoD->currentText()));
    m_option1Help->setText(help.option1);
    m_option2Help->setText(help.option2);
    setModified();
}

void CBarPropDlg::onOptionEdited(int option)
{
    // Text set while the page is being filled is no edit.
    if (!initialised())
        return;
    CSpinEdit *box = optionBox(option);
    BarcodeBlock &read = m_state.Values.barcode.read;
    int &remembered = option == 1 ? read.option1Value : read.option2Value;
    const int value = leadingInteger(box->text());
    if (value == remembered)
        return;
    switch (BarcodePage::checkOption(BarcodePage::typeOfName(m_twoD->currentText()), option, value)) {
    case BarcodePage::OptionVerdict::Remember:
        // Stored before SetPos, so a nested call through textChanged finds the value equal and
        // returns. With 5 remembered and 7 accepted, a later reverted 9 goes back to 7, not to 5.
        remembered = value;
        setModified();
        box->SetPos(value);
        break;
    // The typed text stays, but the remembered value does not follow it.
    case BarcodePage::OptionVerdict::Keep: break;
    case BarcodePage::OptionVerdict::Revert: box->SetPos(remembered); break;
    }
}

void CBarPropDlg::GetChanges() const
{
    BarcodePage::Controls c;
    // isEnabledTo(this) ignores a disabled page or parent, so the answer reflects the list's own
    // state.
    c.oneDEnabled = m_oneD->isEnabledTo(this);
    c.oneDName = m_oneD->currentText();
    c.twoDEnabled = m_twoD->isEnabledTo(this);
    c.twoDName = m_twoD->currentText();
    c.showDigit = m_showDigit->state();
    c.fitToFrame = m_fitToFrame->state();
    c.option1Index = m_startCode->currentIndex();
    c.option2Index = m_stopCode->currentIndex();
    // Emptiness goes separately because leadingInteger gives 0 for an empty box as well as for a
    // typed 0.
    c.option1Empty = m_option1->text().trimmed().isEmpty();
    c.option2Empty = m_option2->text().trimmed().isEmpty();
    c.option1Value = leadingInteger(m_option1->text());
    c.option2Value = leadingInteger(m_option2->text());
    BarcodePage::GetChanges(m_state, c);
}
