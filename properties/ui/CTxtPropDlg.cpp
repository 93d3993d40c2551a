/*
 * Shows a text frame's inner spaces, alignment and fit and wrap options, and gathers them again
 * for TextPage. The constructor creates and connects the controls; OnInitDialog then fills them
 * from the read values and is meant for one call, since it appends the list entries. The two check
 * boxes are only a view of m_wrapState: a click changes that record and showWrapBoxes sets both
 * boxes from it. GetChanges packs spaces, list positions and the record into one Controls value.
 */
#include "CTxtPropDlg.h"

#include "PropCheckBox.h"

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "foundation/texts/TextLookup.h"
#include "properties/ObjPropBits.h"
#include "properties/ContentPageIds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

using namespace ObjPropIds;

namespace {
// Text ids in list order. The position in the list is the alignment value itself, read and written
// as an index, so reordering these would put captions on the wrong alignments.
constexpr int HorizontalItems[] = {2313, 2311, 2315, 2312};
constexpr int VerticalItems[] = {2316, 2314, 2310};
} // namespace

CTxtPropDlg::CTxtPropDlg(ObjPropState &state, QWidget *parent)
    : PropPage(parent)
    , m_state(state)
    , m_alignX(new QComboBox(this))
    , m_alignY(new QComboBox(this))
    , m_fit(new PropCheckBox(tr("Draw All Text in Frame"), Ctrl::FitText, this))
    , m_wrap(new PropCheckBox(tr("Automatic text wrapping"), Ctrl::WrapText, this))
{
    setObjectName(QString::number(DialogTextFrame));
    QWidget *fields[TextPage::DirectionCount];
    // The order must match TextPage::Direction: k indexes m_spaces and fields here, and both are
    // later addressed by direction.
    const int ids[] = {Ctrl::SpaceLeft, Ctrl::SpaceTop, Ctrl::SpaceRight, Ctrl::SpaceBottom};
    for (int k = 0; k < TextPage::DirectionCount; ++k)
        m_spaces[k] = addSpinField(ids[k], fields[k]);
    m_alignX->setObjectName(QString::number(Ctrl::AlignX));
    m_alignY->setObjectName(QString::number(Ctrl::AlignY));
    for (QComboBox *list : {m_alignX, m_alignY})
        list->setMinimumWidth(110);

    QGridLayout *grid = twoColumnGrid();
    grid->addWidget(sectionHeader(tr("Inner Space")), 0, 0, 1, 7);
    addLabelled(grid, 1, 1, tr("Left"), fields[TextPage::Left]);
    addLabelled(grid, 1, 4, tr("Top"), fields[TextPage::Top]);
    addLabelled(grid, 2, 1, tr("Right"), fields[TextPage::Right]);
    addLabelled(grid, 2, 4, tr("Bottom"), fields[TextPage::Bottom]);
    grid->setRowMinimumHeight(3, 12);
    grid->addWidget(sectionHeader(tr("Align")), 4, 0, 1, 7);
    addLabelled(grid, 5, 1, tr("Horizontal"), m_alignX);
    addLabelled(grid, 5, 4, tr("Vertical"), m_alignY);
    grid->setRowMinimumHeight(6, 12);
    grid->addWidget(m_fit, 7, 0, 1, 3);
    grid->addWidget(m_wrap, 7, 4, 1, 3);
    grid->setRowStretch(8, 1);

    for (QComboBox *list : {m_alignX, m_alignY})
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { setModified(); });
    // Qt has already toggled the box when clicked arrives. The record decides the real states, so
    // it is updated first and both boxes are then set from it.
    connect(m_fit, &QCheckBox::clicked, this, [this] {
        m_wrapState.clickFit();
        showWrapBoxes();
        setModified();
    });
    connect(m_wrap, &QCheckBox::clicked, this, [this] {
        m_wrapState.clickWrap();
        showWrapBoxes();
        setModified();
    });
}

void CTxtPropDlg::OnInitDialog()
{
    using namespace ObjPropBits;
    const ObjPropMask &same = m_state.ObjPropSameMask;
    const TextFrameBlock &read = m_state.Values.text.read;
    for (const int id : HorizontalItems)
        m_alignX->addItem(Utils::GetResString(id));
    for (const int id : VerticalItems)
        m_alignY->addItem(Utils::GetResString(id));

    // Both arrays run parallel to m_spaces, in the order left, top, right, bottom.
    constexpr std::uint32_t bits[] = {PropW1::MarginLeft, PropW1::MarginTop, PropW1::MarginRight,
                                      PropW1::MarginBottom};
    const int values[] = {read.spaceLeft, read.spaceTop, read.spaceRight, read.spaceBottom};
    for (int k = 0; k < TextPage::DirectionCount; ++k) {
        setUpSpin(*m_spaces[k], 0, 65535, OneDotMm, 2, 2, SpinValueModel::Millimetre);
        showPosition(*m_spaces[k], same.has(W1, bits[k]), values[k]);
    }
    // Index -1 leaves the list without a selection when the alignment differs across the objects.
    // The horizontal flag is in the first mask word, the vertical one in the second.
    m_alignX->setCurrentIndex(same.has(W1, PropW1::TextHAlign) ? read.alignX : -1);
    m_alignY->setCurrentIndex(same.has(W2, PropW2::TextVAlign) ? read.alignY : -1);
    m_wrapState = TextPage::WrapBoxes::fromRead(same.has(W2, PropW2::TextOptions), read.option);
    showWrapBoxes();

    // The timer's order of checks.
    for (const TextPage::Direction d : {TextPage::Bottom, TextPage::Left, TextPage::Right, TextPage::Top})
        watch(m_spaces[d]);
    // Comes last: filling the lists and selecting an entry above already changes their current
    // index, which calls setModified.
    finishInit();
}

void CTxtPropDlg::showWrapBoxes()
{
    m_fit->setState(m_wrapState.fit());
    m_wrap->setState(m_wrapState.wrap());
}

void CTxtPropDlg::GetChanges() const
{
    TextPage::Controls controls;
    for (int k = 0; k < TextPage::DirectionCount; ++k)
        controls.spaces[std::size_t(k)] = reading(*m_spaces[k]);
    // An untouched list without a selection yields -1 here, which is how differing alignments
    // reach TextPage.
    controls.alignX = m_alignX->currentIndex();
    controls.alignY = m_alignY->currentIndex();
    controls.wrap = m_wrapState;
    TextPage::GetChanges(m_state, controls);
}
