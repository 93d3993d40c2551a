/*
 * Lets the user edit the step sizes for scaling and moving pictures, working on a private copy of
 * the options. The constructor fills the spin edits from that copy, turning offset dots into
 * millimetres, and steps() turns them back at the same resolution. ImageControlSetup::run() ties
 * this to the shared options: it shows the dialog, or calls the function given to setRunner(), and
 * replaces the options only when the result is Accepted.
 */
#include "CImageControlSetupDlg.h"

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "foundation/controls/ui/ControlIds.h"
#include "platform/win/WinTypes.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

constexpr float OneDotMm = 0.0847f; // one dot at 300 dots per inch

void setUpScale(CSpinEdit *edit, std::uint32_t value)
{
    SpinValueModel &m = edit->model();
    m.minimum = 1;
    m.maximum = 400;
    m.step = 1;
    m.decimals = m.displayDecimals = 0;
    m.unitCode = SpinValueModel::Percent;
    edit->SetValue(float(value));
}

// Expects a dpi above zero, which the constructor guarantees, since the conversion divides by it.
// No maximum is set here, so the model keeps its own.
void setUpMove(CSpinEdit *edit, std::uint32_t dots, int dpi)
{
    SpinValueModel &m = edit->model();
    // The lower bound and the step are the 300 dpi dot whatever dpi is passed; only the value
    // itself is converted at dpi.
    m.minimum = OneDotMm;
    m.step = OneDotMm;
    m.decimals = m.displayDecimals = 2;
    m.unitCode = SpinValueModel::Millimetre;
    // An inch is 2540 hundredths of a millimetre and MulDiv rounds to the nearest one: 10 dots at
    // 300 dpi give 84.67, so 85, shown as 0.85.
    edit->SetValue(float(MulDiv(int(dots), 2540, dpi)) / 100.0f);
}

// Hundredths of a millimetre typed back to dots.
std::uint32_t dotsOf(const CSpinEdit *edit, int dpi)
{
    // lround absorbs the float error before the integer conversion: 0.85 becomes 85, and 85 * 300
    // / 2540 is 10.04, so 10 dots again. The floor of 1 keeps a tiny value from becoming a step of
    // zero, and a negative one from wrapping in the unsigned result.
    return std::uint32_t(std::max(MulDiv(int(std::lround(edit->GetValue() * 100.0f)), dpi, 2540), 1));
}

// Labels and edits are paired by index and laid out top to bottom, so both arrays must be in the
// same order.
void fillGroup(QGroupBox *box, const std::array<QString, 3> &labels, const std::array<QWidget *, 3> &edits)
{
    auto *grid = new QGridLayout(box);
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(labels[std::size_t(i)], box);
        label->setBuddy(edits[std::size_t(i)]);
        grid->addWidget(label, i, 0);
        grid->addWidget(edits[std::size_t(i)], i, 1);
    }
    grid->setColumnStretch(1, 1);
    // The spin sits right of its edit, outside the edit's own cell.
    grid->setColumnMinimumWidth(2, CSpinWnd::kWidth);
    grid->setHorizontalSpacing(2);
}

// Holds the one replacement function that setRunner() writes and run() reads. It starts empty,
// which run() takes as the sign to open the dialog modally.
std::function<int(CImageControlSetupDlg &)> &runner()
{
    static std::function<int(CImageControlSetupDlg &)> run;
    return run;
}

} // namespace

// The group boxes must stay declared before the edits in the class, because members are
// initialised in declaration order and the edits take the boxes as parents. A dpi of zero or less
// falls back to 300, so both conversions have a valid divisor.
CImageControlSetupDlg::CImageControlSetupDlg(const EditingOptions &steps, int dpi, QWidget *parent)
    : CBaseDialog(parent)
    , m_steps(steps)
    , m_dpi(dpi > 0 ? dpi : 300)
    , m_scaleBox(new QGroupBox(tr("Scale"), this))
    , m_moveBox(new QGroupBox(tr("Offset"), this))
    // Each spin edit places its spin beside it in its parent: the edits are made in
    // their group boxes.
    , m_scaleDetail(new QLineEdit(QString::number(steps.imageScaleDetail), m_scaleBox))
    , m_moveDetail(new QLineEdit(QString::number(steps.imageMoveDetail), m_moveBox))
    , m_scaleNormal(new CSpinEdit(m_scaleBox))
    , m_scaleGrand(new CSpinEdit(m_scaleBox))
    , m_moveNormal(new CSpinEdit(m_moveBox))
    , m_moveGrand(new CSpinEdit(m_moveBox))
{
    ControlIds::set(this, DialogId);
    setWindowTitle(tr("Image Control Value Setup"));
    const std::pair<QWidget *, int> ids[] = {{m_scaleDetail, ScaleDetailId}, {m_scaleNormal, ScaleNormalId},
                                             {m_scaleGrand, ScaleGrandId},   {m_moveDetail, MoveDetailId},
                                             {m_moveNormal, MoveNormalId},   {m_moveGrand, MoveGrandId}};
    for (const auto &[widget, id] : ids) {
        ControlIds::set(widget, id);
        widget->setMinimumWidth(110);
    }
    // The Detail steps are shown, not edited here.
    m_scaleDetail->setReadOnly(true);
    m_moveDetail->setReadOnly(true);
    setUpScale(m_scaleNormal, steps.imageScaleNormal);
    setUpScale(m_scaleGrand, steps.imageScaleGrand);
    setUpMove(m_moveNormal, steps.imageMoveNormal, m_dpi);
    setUpMove(m_moveGrand, steps.imageMoveGrand, m_dpi);

    const std::array<QString, 3> labels{tr("Detail"), tr("Normal"), tr("Grand")};
    auto *groups = new QHBoxLayout;
    fillGroup(m_scaleBox, labels, {m_scaleDetail, m_scaleNormal, m_scaleGrand});
    fillGroup(m_moveBox, labels, {m_moveDetail, m_moveNormal, m_moveGrand});
    groups->addWidget(m_scaleBox);
    groups->addWidget(m_moveBox);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

// Starts from the options passed in and overwrites four fields, so the Detail steps and whatever
// else EditingOptions holds come back unchanged.
EditingOptions CImageControlSetupDlg::steps() const
{
    EditingOptions out = m_steps;
    out.imageScaleNormal = std::uint32_t(m_scaleNormal->GetValue());
    out.imageScaleGrand = std::uint32_t(m_scaleGrand->GetValue());
    out.imageMoveNormal = dotsOf(m_moveNormal, m_dpi);
    out.imageMoveGrand = dotsOf(m_moveGrand, m_dpi);
    return out;
}

namespace ImageControlSetup {

void setRunner(std::function<int(CImageControlSetupDlg &)> run)
{
    runner() = std::move(run);
}

void run(QWidget *owner, int dpi)
{
    EditingOptions &options = RegistryOptions::instance().options();
    CImageControlSetupDlg dialog(options, dpi, owner);
    // A replacement function must return QDialog::Accepted for its edits to be stored; other
    // results leave the options untouched.
    const int result = runner() ? runner()(dialog) : dialog.exec();
    if (result == QDialog::Accepted)
        options = dialog.steps();
}

} // namespace ImageControlSetup
