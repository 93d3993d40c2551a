/*
 * Creates the size page's seven spin boxes and the aspect check box, fills them from the shared
 * property state and keeps lengths and scales in step. The constructor only builds and lays out;
 * OnInitDialog sets ranges and first values, then registers the watches that call the edit
 * handlers. An edited length recomputes its scale and an edited scale rewrites its length, or both
 * lengths while the aspect box is checked. A LinkedUpdate on the shared state keeps these writes
 * from answering each other. GetChanges passes on the position, size and rotation readings, while
 * the scales are recorded as they are edited.
 */
#include "CSizePropDlg.h"

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "properties/ObjPropBits.h"
#include "properties/ObjPropIds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

using namespace ObjPropIds;

namespace {
// One dot at 300 dots per inch, in millimetres.
constexpr float OneDotMm = 0.0847f;
} // namespace

CSizePropDlg::CSizePropDlg(ObjPropState &state, QWidget *parent)
    : PropPage(parent)
    , m_state(state)
{
    setObjectName(QString::number(DialogSize));
    // addSpinField returns the spin edit to work with and hands out, through its second argument,
    // the widget that goes into the grid.
    QWidget *fields[7];
    m_left = addSpinField(Ctrl::Left, fields[0]);
    m_top = addSpinField(Ctrl::Top, fields[1]);
    m_width = addSpinField(Ctrl::Width, fields[2]);
    m_height = addSpinField(Ctrl::Height, fields[3]);
    m_rotation = addSpinField(Ctrl::Rotation, fields[4]);
    m_scaleX = addSpinField(Ctrl::ScaleX, fields[5]);
    m_scaleY = addSpinField(Ctrl::ScaleY, fields[6]);
    m_keepAspect = new PropCheckBox(tr("Use Aspect Ratio"), Ctrl::KeepAspect, this);

    // One grid for both groups, so their boxes line up: label, box, gap, label, box.
    auto *grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnMinimumWidth(3, 16);
    grid->setColumnStretch(6, 1);
    // The field lands one column right of its label, so pairs at columns 1 and 4 fill 1, 2, 4 and
    // 5 and leave 3 as the gap.
    auto addPair = [this, grid](int row, int column, const QString &label, QWidget *field) {
        grid->addWidget(new QLabel(label, this), row, column);
        grid->addWidget(field, row, column + 1);
    };
    grid->addWidget(sectionHeader(tr("Position and Size")), 0, 0, 1, 7);
    addPair(1, 1, tr("Left"), fields[0]);
    addPair(1, 4, tr("Top"), fields[1]);
    addPair(2, 1, tr("Width"), fields[2]);
    addPair(2, 4, tr("Height"), fields[3]);
    addPair(3, 1, tr("Rotation"), fields[4]);
    grid->setRowMinimumHeight(4, 12);
    grid->addWidget(sectionHeader(tr("Scale")), 5, 0, 1, 7);
    addPair(6, 1, tr("Width"), fields[5]);
    addPair(6, 4, tr("Height"), fields[6]);
    grid->addWidget(m_keepAspect, 7, 2, 1, 4);
    grid->setRowStretch(8, 1);

    connect(m_keepAspect, &QCheckBox::clicked, this, [this] {
        // A three-state box turns two-state on the first click; the flag is not a change.
        m_keepAspect->toggleTwoState();
        // Stored at the click, because GetChanges does not read this box.
        m_state.KeepAspect = m_keepAspect->checkState() == Qt::Checked ? 1 : 0;
    });
}

// The lookup goes by object name, the control id in decimal, and gives null when no spin edit of
// that name exists.
CSpinEdit *CSizePropDlg::box(int controlId) const
{
    return findChild<CSpinEdit *>(QString::number(controlId));
}

void CSizePropDlg::OnInitDialog()
{
    using namespace ObjPropBits;
    // Not const: the background image case below clears bits in the shared mask.
    ObjPropMask &same = m_state.ObjPropSameMask;
    const SizeBlock &read = m_state.Values.size.read;
    for (CSpinEdit *b : {m_left, m_top})
        setUpSpin(*b, -65536, 65535, OneDotMm, 2, 2, SpinValueModel::Millimetre);
    // Unlike the positions, which may be negative, a length starts at one dot, so 0 is outside its
    // range.
    for (CSpinEdit *b : {m_width, m_height})
        setUpSpin(*b, OneDotMm, 65535, OneDotMm, 2, 2, SpinValueModel::Millimetre);
    setUpSpin(*m_rotation, 0, 270, 90, 0, 0, SpinValueModel::Degree, true);
    for (CSpinEdit *b : {m_scaleX, m_scaleY})
        setUpSpin(*b, 1, 100000, 1, 1, 0, SpinValueModel::Percent);

    showPosition(*m_left, same.has(W1, PropW1::X), read.left);
    showPosition(*m_top, same.has(W1, PropW1::Y), read.top);
    showPosition(*m_width, same.has(W1, PropW1::Width), read.width);
    showPosition(*m_height, same.has(W1, PropW1::Height), read.height);
    showPosition(*m_rotation, same.has(W1, PropW1::Rotation), read.rotation);
    // Scales are kept in whole percent and passed on times 10, so 100 becomes 1000. No mask bit is
    // asked for them.
    showPosition(*m_scaleX, true, read.scaleX * 10);
    showPosition(*m_scaleY, true, read.scaleY * 10);
    m_keepAspect->setTristate(true);
    m_keepAspect->setCheckState(m_state.KeepAspect ? Qt::Checked : Qt::Unchecked);

    if (m_state.Values.summary.backgroundImage) {
        // A background image covers its side: its place and size are not edited.
        for (CSpinEdit *b : {m_left, m_top, m_width, m_height, m_scaleX, m_scaleY}) {
            // The rotation box is not in this list and stays editable.
            b->setEnabled(false);
            b->model().setValueSet(false);
        }
        m_keepAspect->setEnabled(false);
        clear(same, W1, BackgroundImageSize);
    }

    // The timer's order of checks.
    watch(m_height, [this] { onLengthEdited(Ctrl::Height); });
    // Left and top need no handler, as nothing else on the page follows from them.
    watch(m_left);
    watch(m_top);
    watch(m_width, [this] { onLengthEdited(Ctrl::Width); });
    // The hook may be unset, and calling an empty std::function throws, hence the test.
    watch(m_rotation, [this] {
        if (onRotationEdited)
            onRotationEdited(int(m_rotation->GetValue()));
    });
    watch(m_scaleY, [this] { onScaleEdited(Ctrl::ScaleY); });
    watch(m_scaleX, [this] { onScaleEdited(Ctrl::ScaleX); });
    finishInit();
}

// Takes whole degrees, the form onRotationEdited hands out, so one page's value can go straight to
// another.
void CSizePropDlg::setRotation(int degrees)
{
    m_rotation->SetValue(float(degrees));
}

// Compares whole numbers only: a box at 50 stays as it is for 50.4, but 50.6 rounds to 51 and is
// written. This keeps rounding noise from rewriting the box.
void CSizePropDlg::setIfDifferent(CSpinEdit &box, double value)
{
    if (std::lround(box.GetValue()) != std::lround(value))
        box.SetValue(float(value));
}

// Brings the scale of the edited axis in line with its new length. The other length is left alone,
// even while the aspect box is checked.
void CSizePropDlg::onLengthEdited(int controlId)
{
    // Must stay a named local: it has to live until the scale box is written at the end of the
    // method.
    LinkedUpdate guard(m_state, controlId);
    if (!guard.owns())
        return;
    const bool isWidth = controlId == Ctrl::Width;
    const SizeBlock &read = m_state.Values.size.read;
    CSpinEdit &length = isWidth ? *m_width : *m_height;
    // The box is in millimetres and the read lengths in hundredths, so 25.00 goes in as 2500.
    const std::optional<double> scale = SizePage::scaleForLength(length.GetValue() * 100.0, isWidth ? read.width : read.height);
    // Lengths that differ across the selection read 0: no scale follows from them.
    if (scale)
        setIfDifferent(isWidth ? *m_scaleX : *m_scaleY, *scale);
}

void CSizePropDlg::onScaleEdited(int controlId)
{
    LinkedUpdate guard(m_state, controlId);
    if (!guard.owns())
        return;
    const bool isX = controlId == Ctrl::ScaleX;
    CSpinEdit &scaleBox = isX ? *m_scaleX : *m_scaleY;
    CSpinEdit &partner = isX ? *m_scaleY : *m_scaleX;
    // The fraction is cut, not rounded: 50.7 counts as 50 below.
    const int scale = int(scaleBox.GetValue());
    // Recorded before any length is touched, so the scale is kept even where a read length of 0
    // leaves the length box unchanged.
    SizeBlock &edited = m_state.Values.size.edited;
    (isX ? edited.scaleX : edited.scaleY) = scale;
    const SizeBlock &read = m_state.Values.size.read;
    auto setLength = [](CSpinEdit &box, int readLength, int percent) {
        if (readLength == 0)
            return;
        // Always scaled from the length as read, not from the box, so successive edits do not
        // multiply: 50 and then 100 percent lead back to the read length.
        const double mm = SizePage::lengthForScale(readLength, percent) / 100.0;
        // The box holds a float and mm is a double, so an exact comparison could differ for equal
        // lengths. The tolerance is far below the box's two decimals.
        if (std::abs(box.GetValue() - mm) > 0.001)
            box.SetValue(float(mm));
    };
    if (m_keepAspect->checkState() == Qt::Checked) {
        if (int(partner.GetValue()) != scale)
            partner.SetValue(float(scale));
        (isX ? edited.scaleY : edited.scaleX) = scale;
        // The partner's own update is held off by the guard: both lengths follow here.
        setLength(*m_width, read.width, scale);
        setLength(*m_height, read.height, scale);
        return;
    }
    setLength(isX ? *m_width : *m_height, isX ? read.width : read.height, scale);
}

// The readings are positional: left, top, width, height, rotation. The method can be const because
// m_state is a reference.
void CSizePropDlg::GetChanges() const
{
    SizePage::GetChanges(m_state, {reading(*m_left), reading(*m_top), reading(*m_width), reading(*m_height),
                                   reading(*m_rotation)});
}
