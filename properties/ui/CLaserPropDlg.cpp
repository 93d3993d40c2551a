/*
 * Edits one shared power, speed and angle for the selected objects. OnInitDialog fills the boxes
 * from the values read off the selection and starts watching them; GetChanges collects what they
 * hold and hands it to LaserPage, which works on the shared state. The angle is split on the page
 * into a sign list and a magnitude box, so both have to be read together. The state is held by
 * reference and must outlive the page.
 */
#include "CLaserPropDlg.h"

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "properties/ObjPropBits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>

#include <cmath>

namespace {

// An emptied box gives no value, which keeps it apart from a typed 0. Other contents are rounded
// to the nearest integer, halves away from zero, so 2.5 becomes 3.
std::optional<int> heldValue(const CSpinEdit &box)
{
    if (box.text().trimmed().isEmpty())
        return std::nullopt;
    return int(std::lround(box.GetValue()));
}

} // namespace

CLaserPropDlg::CLaserPropDlg(ObjPropState &state, QWidget *parent)
    : PropPage(parent)
    , m_state(state)
    , m_sign(new QComboBox(this))
{
    setObjectName(QString::number(kDialogId));
    QWidget *powerField = nullptr;
    QWidget *speedField = nullptr;
    QWidget *angleBoxField = nullptr;
    m_power = addSpinField(kPowerId, powerField);
    m_speed = addSpinField(kSpeedId, speedField);
    m_angle = addSpinField(kAngleId, angleBoxField);
    m_sign->setObjectName(QString::number(kSignId));
    m_sign->addItems({QStringLiteral("+"), QStringLiteral("-")});

    auto *angleField = new QWidget(this);
    auto *angleRow = new QHBoxLayout(angleField);
    angleRow->setContentsMargins(0, 0, 0, 0);
    angleRow->addWidget(m_sign);
    angleRow->addWidget(angleBoxField);
    angleField->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    QGridLayout *grid = twoColumnGrid();
    addLabelled(grid, 0, 1, tr("Power : "), powerField);
    addLabelled(grid, 1, 1, tr("Speed/Step : "), speedField);
    addLabelled(grid, 2, 1, tr("Angle : "), angleField);
    grid->setRowStretch(3, 1);
    // The sign list is not among the boxes given to watch, so it reports its own changes.
    connect(m_sign, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { setModified(); });
}

void CLaserPropDlg::OnInitDialog()
{
    using namespace ObjPropBits;
    using namespace LaserPage;
    const ObjPropMask &same = m_state.ObjPropSameMask;
    const LaserBlock &read = m_state.Values.laser.read;
    setUpSpin(*m_power, PowerMin, PowerMax, 1, 0, 0, SpinValueModel::Percent);
    setUpSpin(*m_speed, SpeedMin, SpeedMax, 1, 0, 0, SpinValueModel::MillimetrePerSecond);
    setUpSpin(*m_angle, AngleMin, AngleMax, 1, 0, 0, SpinValueModel::NoUnit);
    showPosition(*m_power, same.has(W1, PropW1::LaserPower), read.power);
    showPosition(*m_speed, same.has(W1, PropW1::LaserSpeed), read.speed);
    const ShownAngle angle = showAngle(read.angle);
    const bool angleShared = same.has(W1, PropW1::LaserAngle);
    showPosition(*m_angle, angleShared, angle.magnitude);
    // With differing angles the list falls back to index 0, the plus sign, which then says nothing
    // about the objects.
    m_sign->setCurrentIndex(angleShared ? angle.sign : 0);
    for (CSpinEdit *box : {m_power, m_speed, m_angle})
        watch(box);
    finishInit();
}

void CLaserPropDlg::GetChanges() const
{
    LaserPage::Controls controls;
    controls.power = heldValue(*m_power);
    controls.speed = heldValue(*m_speed);
    controls.angle = heldValue(*m_angle);
    // The sign index is passed even when the angle box is empty; only the angle can be absent.
    controls.sign = m_sign->currentIndex();
    LaserPage::GetChanges(m_state, controls);
}
