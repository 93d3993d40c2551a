/*
 * Builds the image page of the object properties and keeps its linked controls in step: ratio with
 * ratio, alignment with alignment, and each effect's scroll bar with its number box. The
 * constructor creates the controls and connects the signals; OnInitDialog then fills them from the
 * state's image values and registers the box watchers, and handlers that test initialised() ignore
 * what happens before that is done. A handler that writes to a partner control first takes a
 * LinkedUpdate on the shared state and goes on only if it owns it, so the partner's own handler
 * does not answer back. GetChanges finally collects the readings and leaves their evaluation to
 * ImagePage.
 */
#include "CImgPropDlg.h"

#include "PropCheckBox.h"

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "foundation/texts/TextLookup.h"
#include "properties/ContentPageIds.h"
#include "properties/ObjPropBits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>

#include <cmath>

using namespace ObjPropIds;
using namespace ObjPropBits;

namespace {

// The order counts: the position in the list is the value read and handed on as the zoom method,
// and it is compared with ImagePage::UserScale. Moving an entry changes the meaning of a
// selection.
constexpr int ZoomItems[] = {2299, 2296, 2297, 2298};
// Text ids in list order. The state holds the horizontal alignment as a code, not as this
// position, so a new order here must agree with ImagePage::horizontalIndexOfCode.
constexpr int HorizontalItems[] = {2301, 2294, 2304, 2303};
// Unlike the horizontal list, the state's vertical value is used as the list position directly.
constexpr int VerticalItems[] = {2305, 2302, 2293, 2303};
constexpr int EffectItems[] = {2295, 2300};

// Opacity needs no conversion, so this one function serves both directions, bar to box and box to
// bar: position 40 is value 40.
int opacityOfBar(int position)
{
    return position;
}

void fill(QComboBox *list, std::initializer_list<int> ids)
{
    for (const int id : ids)
        list->addItem(Utils::GetResString(id));
}

} // namespace

// The lists and check boxes are made in the initialiser list, the number boxes and bars in the
// body. The lists stay empty here; OnInitDialog fills them.
CImgPropDlg::CImgPropDlg(ObjPropState &state, QWidget *parent)
    : PropPage(parent)
    , m_state(state)
    , m_zoom(new QComboBox(this))
    , m_alignX(new QComboBox(this))
    , m_alignY(new QComboBox(this))
    , m_colorEffect(new QComboBox(this))
    , m_keepAspect(new PropCheckBox(tr("Use Aspect Ratio"), Ctrl::KeepAspect, this))
    , m_flipX(new PropCheckBox(tr("Horizontal Flip"), Ctrl::FlipX, this))
    , m_flipY(new PropCheckBox(tr("Vertical Flip"), Ctrl::FlipY, this))
    , m_findPortrait(new PropCheckBox(tr("Find Portrait"), Ctrl::FindPortrait, this))
    , m_autoEffect(new PropCheckBox(tr("Auto Effect"), Ctrl::AutoEffect, this))
{
    setObjectName(QString::number(DialogImage));
    // addSpinField gives back two things: the edit, kept as a member for its value, and through
    // this array the widget that goes into the grid.
    QWidget *fields[13];
    m_ratioX = addSpinField(Ctrl::ScaleX, fields[0]);
    m_ratioY = addSpinField(Ctrl::ScaleY, fields[1]);
    m_width = addSpinField(Ctrl::OriginalWidth, fields[2]);
    m_height = addSpinField(Ctrl::OriginalHeight, fields[3]);
    m_rotation = addSpinField(Ctrl::ImageRotation, fields[4]);
    m_offsetX = addSpinField(Ctrl::OffsetX, fields[5]);
    m_offsetY = addSpinField(Ctrl::OffsetY, fields[6]);
    // Makes one bar and box pair. Each bar runs from 0 to 100 whatever the box's range is; the two
    // functions stored with the pair translate between them, so onBarMoved and onBoxEdited need
    // not know which effect they serve.
    auto makeEffect = [this, &fields](int barId, int boxId, QWidget *&field, int (*boxOfBar)(int),
                                      int (*barOfBox)(int)) {
        auto *bar = new QScrollBar(Qt::Horizontal, this);
        // The id as object name does two jobs: bar() finds the control by it, and onBarMoved turns
        // it back into the number for its LinkedUpdate.
        bar->setObjectName(QString::number(barId));
        bar->setRange(0, 100);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setMinimumWidth(180);
        CSpinEdit *box = addSpinField(boxId, field);
        box->setFixedWidth(80);
        return Effect{bar, box, boxOfBar, barOfBox};
    };
    m_contrast = makeEffect(Ctrl::ContrastBar, Ctrl::Contrast, fields[7], ImagePage::contrastOfBar,
                            ImagePage::contrastBarOf);
    m_brightness = makeEffect(Ctrl::BrightnessBar, Ctrl::Brightness, fields[8], ImagePage::brightnessOfBar,
                              ImagePage::brightnessBarOf);
    m_opacity = makeEffect(Ctrl::OpacityBar, Ctrl::Opacity, fields[9], opacityOfBar, opacityOfBar);
    for (auto [list, id] : {std::pair{m_zoom, Ctrl::ZoomMethod}, std::pair{m_alignX, Ctrl::AlignX},
                            std::pair{m_alignY, Ctrl::AlignY}, std::pair{m_colorEffect, Ctrl::ColorEffect}}) {
        list->setObjectName(QString::number(id));
        list->setMinimumWidth(130);
    }
    // The original size is shown, not edited.
    for (CSpinEdit *b : {m_width, m_height}) {
        b->setReadOnly(true);
        // A box may come without a spin window, hence the test.
        if (b->spin())
            b->spin()->hide();
    }

    QGridLayout *grid = twoColumnGrid();
    grid->setVerticalSpacing(4);
    grid->addWidget(sectionHeader(tr("Ratio")), 0, 0, 1, 7);
    addLabelled(grid, 1, 1, tr("Zoom Method"), m_zoom);
    grid->addWidget(m_keepAspect, 1, 4, 1, 2);
    addLabelled(grid, 2, 1, tr("Horizontal Ratio"), fields[0]);
    addLabelled(grid, 2, 4, tr("Vertical Ratio"), fields[1]);
    addLabelled(grid, 3, 1, tr("Original Width"), fields[2]);
    addLabelled(grid, 3, 4, tr("Original Height"), fields[3]);
    addLabelled(grid, 4, 1, tr("Rotate"), fields[4]);
    grid->addWidget(m_flipX, 4, 4, 1, 2);
    grid->addWidget(m_flipY, 5, 4, 1, 2);
    grid->addWidget(sectionHeader(tr("Arrange & Offset")), 6, 0, 1, 7);
    addLabelled(grid, 7, 1, tr("Horizontal"), m_alignX);
    addLabelled(grid, 7, 4, tr("Vertical"), m_alignY);
    addLabelled(grid, 8, 1, tr("Left Start"), fields[5]);
    addLabelled(grid, 8, 4, tr("Top Start"), fields[6]);
    grid->addWidget(m_findPortrait, 9, 2, 1, 2);
    grid->addWidget(sectionHeader(tr("Image Effect")), 10, 0, 1, 7);
    addLabelled(grid, 11, 1, tr("Color Effect"), m_colorEffect);
    grid->addWidget(m_autoEffect, 11, 4, 1, 2);
    // The bar spans columns 2 to 4, between its label in column 1 and its box in column 5.
    addLabelled(grid, 12, 1, tr("Contrast"), m_contrast.bar, 3);
    grid->addWidget(fields[7], 12, 5, Qt::AlignLeft);
    addLabelled(grid, 13, 1, tr("Brightness"), m_brightness.bar, 3);
    grid->addWidget(fields[8], 13, 5, Qt::AlignLeft);
    addLabelled(grid, 14, 1, tr("Opacity"), m_opacity.bar, 3);
    grid->addWidget(fields[9], 14, 5, Qt::AlignLeft);
    grid->setRowStretch(15, 1);

    connect(m_keepAspect, &QCheckBox::clicked, this, [this] {
        // Only a switch: not a change to the objects.
        m_keepAspect->setTristate(false);
        // A mixed state counts as not checked, so the first click on it gives Checked.
        m_keepAspect->setState(m_keepAspect->state() == CheckState::Checked ? CheckState::Unchecked
                                                                            : CheckState::Checked);
    });
    for (PropCheckBox *flip : {m_flipX, m_flipY}) {
        connect(flip, &QCheckBox::clicked, this, [this, flip] {
            flip->toggleTwoState();
            setModified();
        });
    }
    connect(m_findPortrait, &QCheckBox::clicked, this, &CImgPropDlg::onFindPortrait);
    connect(m_autoEffect, &QCheckBox::clicked, this, &CImgPropDlg::onAutoEffect);
    // These signals also fire when code fills a list or selects an entry, so onZoomMethod and
    // onAlignment have to test initialised() themselves.
    connect(m_zoom, qOverload<int>(&QComboBox::currentIndexChanged), this, &CImgPropDlg::onZoomMethod);
    connect(m_alignX, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { onAlignment(true); });
    connect(m_alignY, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { onAlignment(false); });
    connect(m_colorEffect, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { setModified(); });
    // The bars must exist by now, since effect->bar is read at once. The lambda keeps a pointer to
    // the Effect member, not a copy; that member lives as long as the page.
    for (const Effect *effect : {&m_contrast, &m_brightness, &m_opacity})
        connect(effect->bar, &QScrollBar::valueChanged, this, [this, effect] { onBarMoved(*effect); });
}

// The four lookups search the children by type and by the id written as a decimal name. They
// return null when no child matches both.
CSpinEdit *CImgPropDlg::box(int controlId) const
{
    return findChild<CSpinEdit *>(QString::number(controlId));
}

QComboBox *CImgPropDlg::list(int controlId) const
{
    return findChild<QComboBox *>(QString::number(controlId));
}

PropCheckBox *CImgPropDlg::check(int controlId) const
{
    return findChild<PropCheckBox *>(QString::number(controlId));
}

QScrollBar *CImgPropDlg::bar(int controlId) const
{
    return findChild<QScrollBar *>(QString::number(controlId));
}

// Shows the state's values in a fixed order: lists and bar defaults, box ranges, values, then
// which controls are enabled, and last the watchers. Ranges come before values so that each value
// meets its own limits, and watchers come after them so that they are registered on boxes already
// filled.
void CImgPropDlg::OnInitDialog()
{
    const ObjPropMask &same = m_state.ObjPropSameMask;
    const ImageBlock &read = m_state.Values.image.read;
    fill(m_zoom, {ZoomItems[0], ZoomItems[1], ZoomItems[2], ZoomItems[3]});
    fill(m_alignX, {HorizontalItems[0], HorizontalItems[1], HorizontalItems[2], HorizontalItems[3]});
    fill(m_alignY, {VerticalItems[0], VerticalItems[1], VerticalItems[2], VerticalItems[3]});
    fill(m_colorEffect, {EffectItems[0], EffectItems[1]});
    // Starting positions for objects that differ: a bar is moved from here only when its value is
    // the same for the whole selection.
    for (const Effect *effect : {&m_contrast, &m_brightness})
        effect->bar->setValue(50);
    m_opacity.bar->setValue(100);

    for (CSpinEdit *b : {m_ratioX, m_ratioY})
        setUpSpin(*b, 1, 10000, 1, 2, 0, SpinValueModel::Percent);
    for (CSpinEdit *b : {m_width, m_height})
        setUpSpin(*b, 1, 65535, OneDotMm, 2, 2, SpinValueModel::Millimetre);
    for (CSpinEdit *b : {m_offsetX, m_offsetY})
        setUpSpin(*b, -65536, 65535, OneDotMm, 2, 2, SpinValueModel::Millimetre);
    setUpSpin(*m_rotation, 0, 270, 90, 0, 0, SpinValueModel::Degree, true);
    setUpSpin(*m_contrast.box, -100, 100, 1, 0, 0, SpinValueModel::NoUnit);
    // The box has 512 whole values and its bar 101 positions, so several brightness values share
    // one position and the bar alone cannot give back the exact value.
    setUpSpin(*m_brightness.box, -256, 255, 1, 0, 0, SpinValueModel::NoUnit);
    setUpSpin(*m_opacity.box, 1, 100, 1, 0, 0, SpinValueModel::Percent);

    // The mask bit tells whether the selected objects agree on the value; showPosition gets it
    // along with the value so that a box can tell a common value from a mixed one.
    showPosition(*m_width, same.has(W2, PropW2::PixelWidth), read.originalWidth);
    showPosition(*m_height, same.has(W2, PropW2::PixelHeight), read.originalHeight);
    showPosition(*m_ratioX, same.has(W2, PropW2::ScaleX), read.ratioX);
    showPosition(*m_ratioY, same.has(W2, PropW2::ScaleY), read.ratioY);
    showPosition(*m_offsetX, same.has(W2, PropW2::OffsetX), read.offsetX);
    showPosition(*m_offsetY, same.has(W2, PropW2::OffsetY), read.offsetY);
    showPosition(*m_rotation, same.has(W1, PropW1::Rotation), read.rotation);
    const std::pair<const Effect *, std::pair<std::uint32_t, int>> effects[] = {
        {&m_contrast, {PropW2::Contrast, read.contrast}},
        {&m_brightness, {PropW2::Brightness, read.brightness}},
        {&m_opacity, {PropW2::Opacity, read.opacity}}};
    // The bar follows the box only for a common value. A mixed one has no position to show, and
    // the bar keeps its default.
    for (const auto &[effect, bitValue] : effects) {
        const bool known = same.has(W2, bitValue.first);
        showPosition(*effect->box, known, bitValue.second);
        if (known)
            effect->bar->setValue(effect->barOfBox(bitValue.second));
    }

    const std::pair<PropCheckBox *, int> checks[] = {{m_flipX, read.flipX},
                                                     {m_flipY, read.flipY},
                                                     {m_findPortrait, read.findPortrait},
                                                     {m_autoEffect, read.autoEffect}};
    for (const auto &[box, value] : checks) {
        box->setState(value);
        // The third state is offered only while the selection is mixed; a box with a definite
        // value has just two.
        box->setTristate(value == CheckState::Indeterminate);
    }
    m_keepAspect->setState(read.keepAspect);

    m_zoom->setCurrentIndex(read.zoomMethod);
    // The code is translated to a list position first. A negative value bypasses the translation
    // and becomes -1, which leaves the list with nothing selected.
    m_alignX->setCurrentIndex(read.alignX < 0 ? -1 : ImagePage::horizontalIndexOfCode(read.alignX));
    m_alignY->setCurrentIndex(read.alignY);
    m_colorEffect->setCurrentIndex(same.has(W2, PropW2::Grey) ? read.colorEffect : -1);

    if (read.autoEffect == CheckState::Checked) {
        for (QWidget *w : {static_cast<QWidget *>(m_contrast.bar), static_cast<QWidget *>(m_contrast.box),
                           static_cast<QWidget *>(m_brightness.bar), static_cast<QWidget *>(m_brightness.box)})
            w->setEnabled(false);
    }
    if (read.findPortrait == CheckState::Checked) {
        m_keepAspect->setEnabled(false);
        enablePlacement(false);
    }
    // The blocks from here back to the Auto Effect test only switch controls off, so a control
    // disabled by one is never enabled again by another.
    if (same.has(W2, PropW2::ZoomMethod) && read.zoomMethod != ImagePage::UserScale)
        enableRatios(false);
    // The horizontal side is compared as a code and the vertical side as a list position, matching
    // how the state holds each. A side on which the objects differ does not lock the offsets.
    if ((same.has(W2, PropW2::ImageHAlign) && read.alignX != ImagePage::HorizontalFreeCode)
        || (same.has(W2, PropW2::ImageVAlign) && read.alignY != ImagePage::NoAlignmentIndex)) {
        m_offsetX->setEnabled(false);
        m_offsetY->setEnabled(false);
    }

    // The timer's order of checks.
    watch(m_contrast.box, [this] { onBoxEdited(m_contrast); });
    watch(m_brightness.box, [this] { onBoxEdited(m_brightness); });
    watch(m_opacity.box, [this] { onBoxEdited(m_opacity); });
    watch(m_ratioY, [this] { onRatioEdited(false); });
    watch(m_ratioX, [this] { onRatioEdited(true); });
    // Rotation has no partner on this page. The new angle goes to the callback, if one is set, cut
    // to whole degrees.
    watch(m_rotation, [this] {
        if (onRotationEdited)
            onRotationEdited(int(m_rotation->GetValue()));
    });
    // These four boxes drive no other control, so they are watched without a handler.
    watch(m_width);
    watch(m_height);
    watch(m_offsetX);
    watch(m_offsetY);
    finishInit();
}

// The way in for an angle set from outside the page; onRotationEdited is the way out.
void CImgPropDlg::setRotation(int degrees)
{
    m_rotation->SetValue(float(degrees));
}

// Includes the aspect switch, because it has an effect only through the two ratio boxes.
void CImgPropDlg::enableRatios(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(m_ratioX), static_cast<QWidget *>(m_ratioY),
                       static_cast<QWidget *>(m_keepAspect)})
        w->setEnabled(on);
}

// Covers zoom, ratios, size, alignment and offsets. The aspect switch is left out, as
// onFindPortrait decides it by a further condition; rotation, flips and effects are not touched.
void CImgPropDlg::enablePlacement(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(m_zoom), static_cast<QWidget *>(m_ratioX),
                       static_cast<QWidget *>(m_ratioY), static_cast<QWidget *>(m_width),
                       static_cast<QWidget *>(m_height), static_cast<QWidget *>(m_alignX),
                       static_cast<QWidget *>(m_alignY), static_cast<QWidget *>(m_offsetX),
                       static_cast<QWidget *>(m_offsetY)})
        w->setEnabled(on);
}

void CImgPropDlg::onZoomMethod()
{
    // Filling and selecting during the set-up is no choice of the operator's.
    if (!initialised())
        return;
    setModified();
    LinkedUpdate guard(m_state, Ctrl::ZoomMethod);
    if (guard.owns())
        enableRatios(m_zoom->currentIndex() == ImagePage::UserScale);
}

// Selecting in one list may move the other, which calls this method again for that list while the
// first call still holds its LinkedUpdate. The inner call stops at owns(), so the pair cannot set
// each other in turn.
void CImgPropDlg::onAlignment(bool horizontal)
{
    if (!initialised())
        return;
    setModified();
    LinkedUpdate guard(m_state, horizontal ? Ctrl::AlignX : Ctrl::AlignY);
    if (!guard.owns())
        return;
    QComboBox *chosen = horizontal ? m_alignX : m_alignY;
    QComboBox *other = horizontal ? m_alignY : m_alignX;
    // An empty result means the other list already fits and stays as it is.
    if (const std::optional<int> paired = ImagePage::pairedAlignment(chosen->currentIndex(), other->currentIndex()))
        other->setCurrentIndex(*paired);
    // The list the operator used decides, and both offsets are switched together.
    const bool free = ImagePage::offsetsFree(chosen->currentIndex());
    m_offsetX->setEnabled(free);
    m_offsetY->setEnabled(free);
}

// Carries an edit of one ratio over to the other while the aspect switch is Checked; a mixed
// switch links nothing. linkedRatio may return no value, and then the partner keeps its own.
void CImgPropDlg::onRatioEdited(bool horizontal)
{
    LinkedUpdate guard(m_state, horizontal ? Ctrl::ScaleX : Ctrl::ScaleY);
    if (!guard.owns() || m_keepAspect->state() != CheckState::Checked)
        return;
    CSpinEdit *edited = horizontal ? m_ratioX : m_ratioY;
    CSpinEdit *partner = horizontal ? m_ratioY : m_ratioX;
    if (const std::optional<double> value = ImagePage::linkedRatio(edited->GetValue(), partner->GetValue()))
        partner->SetValue(float(*value));
}

// Moves the bar after typing in the box. For opacity with the bar at 100, typing 40 gives
// boxOfBar(100) = 100, which differs from 40, so the bar goes to 40. The LinkedUpdate is held
// while the bar moves, so that onBarMoved does not replace the typed number with the coarser one
// of the bar position.
void CImgPropDlg::onBoxEdited(const Effect &effect)
{
    // The box already shows what the bar gives (the bar moved it): the bar stays, as
    // the two brightness mappings do not undo each other.
    const int value = int(std::lround(effect.box->GetValue()));
    if (effect.boxOfBar(effect.bar->value()) == value)
        return;
    LinkedUpdate guard(m_state, effect.box->objectName().toInt());
    if (guard.owns())
        effect.bar->setValue(effect.barOfBox(value));
}

// The other direction: the bar position, translated by the effect's function, is written to the
// box. The box is what GetChanges reads, so a bar movement counts only through it.
void CImgPropDlg::onBarMoved(const Effect &effect)
{
    if (!initialised())
        return;
    LinkedUpdate guard(m_state, effect.bar->objectName().toInt());
    if (guard.owns())
        effect.box->SetValue(float(effect.boxOfBar(effect.bar->value())));
}

void CImgPropDlg::onFindPortrait()
{
    m_findPortrait->toggleTwoState();
    const bool free = m_findPortrait->state() != CheckState::Checked;
    // The aspect switch needs both conditions: portrait search off and the zoom method that lets
    // the operator set the ratios.
    m_keepAspect->setEnabled(free && m_zoom->currentIndex() == ImagePage::UserScale);
    enablePlacement(free);
    setModified();
}

// While Auto Effect is Checked, contrast, brightness and colour effect cannot be set by hand;
// opacity stays available. The values in the disabled controls are kept and still read by
// GetChanges.
void CImgPropDlg::onAutoEffect()
{
    m_autoEffect->toggleTwoState();
    const bool manual = m_autoEffect->state() != CheckState::Checked;
    for (QWidget *w : {static_cast<QWidget *>(m_contrast.bar), static_cast<QWidget *>(m_contrast.box),
                       static_cast<QWidget *>(m_brightness.bar), static_cast<QWidget *>(m_brightness.box),
                       static_cast<QWidget *>(m_colorEffect)})
        w->setEnabled(manual);
    setModified();
}

// Takes a plain snapshot of the controls and lets ImagePage::GetChanges work out the result
// against the state. It can be const although the state is passed on, because the page holds the
// state by reference. The aspect switch is not in the snapshot, being no property of the objects.
void CImgPropDlg::GetChanges() const
{
    ImagePage::Controls c;
    c.originalWidth = reading(*m_width);
    c.originalHeight = reading(*m_height);
    c.ratioX = reading(*m_ratioX);
    c.ratioY = reading(*m_ratioY);
    c.rotation = reading(*m_rotation);
    c.brightness = reading(*m_brightness.box);
    c.contrast = reading(*m_contrast.box);
    c.opacity = reading(*m_opacity.box);
    c.offsetX = reading(*m_offsetX);
    c.offsetY = reading(*m_offsetY);
    c.flipX = m_flipX->state();
    c.flipY = m_flipY->state();
    c.findPortrait = m_findPortrait->state();
    c.autoEffect = m_autoEffect->state();
    // The lists hand over positions, with -1 for nothing selected; the horizontal one is a
    // position here too, not the code that OnInitDialog read.
    c.alignX = m_alignX->currentIndex();
    c.alignY = m_alignY->currentIndex();
    c.colorEffect = m_colorEffect->currentIndex();
    c.zoomMethod = m_zoom->currentIndex();
    ImagePage::GetChanges(m_state, c);
}
