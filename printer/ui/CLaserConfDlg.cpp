/*
 * Shows the laser module's calibration and power values in editable fields and hands them back to
 * the session to be stored. LaserSetupDialog::run drives it: OnInitDialog opens the session and
 * does the first read, the modal loop follows, and CancelLaser ends the session. GetLaserData
 * fills the fields from the session, and storeInput collects them again for Store. Only one DPI's
 * power set is on screen at a time; m_work holds the sets and m_dpiChoice says which one the
 * fields belong to, so the two must change together with the fields.
 */
#include "CLaserConfDlg.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/DialogRunner.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Decimal fields use the C locale, so the decimal separator is a point whatever the system's
// language. A validator limits typing only: setText can still put in a value outside the range,
// and a field can be left empty.
QLineEdit *numberEdit(QWidget *parent, int id, bool decimals)
{
    auto *edit = new QLineEdit(parent);
    ControlIds::set(edit, id);
    if (decimals) {
        auto *validator = new QDoubleValidator(edit);
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setDecimals(4);
        validator->setRange(-99.9999, 99.9999, 4);
        edit->setValidator(validator);
    } else {
        edit->setValidator(new QIntValidator(0, 9999, edit));
    }
    edit->setMaxLength(10);
    edit->setMinimumWidth(70);
    return edit;
}

// Empty or unreadable text gives 0.
int intOf(const QLineEdit *edit)
{
    return edit->text().toInt();
}

} // namespace

// Only builds and wires the controls; the module is not touched before OnInitDialog.
CLaserConfDlg::CLaserConfDlg(QWidget *parent)
    : CBaseDialog(parent)
    , m_serial(new QLabel(this))
    , m_version(new QLabel(this))
    , m_dpi(new QComboBox(this))
    , m_level(new QComboBox(this))
    , m_textPower(numberEdit(this, TextPowerId, false))
    , m_textSpeed(numberEdit(this, TextSpeedId, false))
    , m_linePower(numberEdit(this, LinePowerId, false))
    , m_lineSpeed(numberEdit(this, LineSpeedId, false))
    , m_imagePower1(numberEdit(this, ImagePower1Id, false))
    , m_imagePower2(numberEdit(this, ImagePower2Id, false))
    , m_imageSpeed(numberEdit(this, ImageSpeedId, false))
    , m_negateX(new QCheckBox(tr("Negate"), this))
    , m_negateY(new QCheckBox(tr("Negate"), this))
    , m_loadDefault(new QPushButton(tr("Load Default"), this))
    , m_reload(new QPushButton(tr("Reload"), this))
    , m_store(new QPushButton(tr("Store"), this))
    , m_close(new QPushButton(tr("Close"), this))
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("Laser Setup"));
    ControlIds::set(m_serial, SerialId);
    ControlIds::set(m_version, VersionId);
    ControlIds::set(m_dpi, DpiId);
    ControlIds::set(m_level, LevelId);
    ControlIds::set(m_negateX, NegateXId);
    ControlIds::set(m_negateY, NegateYId);
    ControlIds::set(m_loadDefault, LoadDefaultId);
    ControlIds::set(m_reload, ReloadId);
    ControlIds::set(m_store, StoreId);
    ControlIds::set(m_close, CloseId);
    // This order fixes the meaning of each m_position index, which showPosition and storeInput
    // rely on. The grid below places them differently, with the angle (index 3) beside the field
    // size.
    static constexpr int kPositionIds[4] = {FieldSizeId, OffsetXId, OffsetYId, AngleId};
    for (int i = 0; i < 4; ++i)
        m_position[i] = numberEdit(this, kPositionIds[i], true);
    // The first four are the X column and the last four the Y column, each in the order of
    // factorNames; the ids themselves do not ascend, so they cannot be computed from the index.
    static constexpr int kGalvoIds[8] = {1759, 1756, 1757, 1758, 1763, 1760, 1761, 1762};
    for (int i = 0; i < 8; ++i)
        m_galvo[i] = numberEdit(this, kGalvoIds[i], true);

    auto *information = new QGroupBox(tr("Information"), this);
    auto *infoForm = new QFormLayout(information);
    infoForm->addRow(tr("Serial Number"), m_serial);
    infoForm->addRow(tr("Setup Version"), m_version);

    auto *power = new QGroupBox(tr("Power"), this);
    auto *powerGrid = new QGridLayout(power);
    powerGrid->addWidget(new QLabel(tr("DPI"), power), 0, 0);
    powerGrid->addWidget(m_dpi, 0, 1);
    powerGrid->addWidget(new QLabel(tr("Power Level"), power), 0, 2);
    powerGrid->addWidget(m_level, 0, 3);
    powerGrid->addWidget(new QLabel(tr("Power"), power), 1, 1);
    powerGrid->addWidget(new QLabel(tr("Speed"), power), 1, 3);
    powerGrid->addWidget(new QLabel(tr("Text"), power), 2, 0);
    powerGrid->addWidget(m_textPower, 2, 1);
    powerGrid->addWidget(m_textSpeed, 2, 3);
    powerGrid->addWidget(new QLabel(tr("Line"), power), 3, 0);
    powerGrid->addWidget(m_linePower, 3, 1);
    powerGrid->addWidget(m_lineSpeed, 3, 3);
    powerGrid->addWidget(new QLabel(tr("Image"), power), 4, 0);
    powerGrid->addWidget(m_imagePower1, 4, 1);
    powerGrid->addWidget(m_imagePower2, 4, 2);
    powerGrid->addWidget(m_imageSpeed, 4, 3);

    auto *position = new QGroupBox(tr("Position"), this);
    auto *positionGrid = new QGridLayout(position);
    positionGrid->addWidget(new QLabel(tr("Field Size"), position), 0, 0);
    positionGrid->addWidget(m_position[0], 0, 1);
    positionGrid->addWidget(new QLabel(tr("Angle"), position), 0, 2);
    positionGrid->addWidget(m_position[3], 0, 3);
    positionGrid->addWidget(new QLabel(tr("Offset X"), position), 1, 0);
    positionGrid->addWidget(m_position[1], 1, 1);
    positionGrid->addWidget(new QLabel(tr("Offset Y"), position), 1, 2);
    positionGrid->addWidget(m_position[2], 1, 3);

    auto *galvo = new QGroupBox(tr("Galvo"), this);
    auto *galvoGrid = new QGridLayout(galvo);
    galvoGrid->addWidget(new QLabel(tr("Galvo X"), galvo), 0, 1);
    galvoGrid->addWidget(new QLabel(tr("Galvo Y"), galvo), 0, 2);
    galvoGrid->addWidget(m_negateX, 1, 1);
    galvoGrid->addWidget(m_negateY, 1, 2);
    const QString factorNames[4] = {tr("Scale"), tr("Ellipse"), tr("Parallelogram"), tr("Trapezoid")};
    // One row per factor: for f = 1, row 3 holds the ellipse, with m_galvo[1] for X and m_galvo[5]
    // for Y.
    for (int f = 0; f < 4; ++f) {
        galvoGrid->addWidget(new QLabel(factorNames[f], galvo), 2 + f, 0);
        galvoGrid->addWidget(m_galvo[f], 2 + f, 1);
        galvoGrid->addWidget(m_galvo[4 + f], 2 + f, 2);
    }

    auto *left = new QVBoxLayout;
    left->addWidget(information);
    left->addWidget(power);
    left->addWidget(position);
    auto *groups = new QHBoxLayout;
    groups->addLayout(left);
    groups->addWidget(galvo, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_loadDefault);
    buttons->addWidget(m_reload);
    buttons->addStretch();
    buttons->addWidget(m_store);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // The texts count from 1 but the index from 0, so levelIndex 0 is shown as level 1.
    for (int level = 1; level <= LaserSetupRules::kLevels; ++level)
        m_level->addItem(QString::number(level));
    // The order matters: m_dpiChoice is this index, 0 for 600 and 1 for 1200.
    m_dpi->addItems({QStringLiteral("600"), QStringLiteral("1200")});

    // Return must not load defaults or store by accident.
    for (QPushButton *button : {m_loadDefault, m_reload, m_store, m_close})
        button->setAutoDefault(false);
    // activated comes only from the user's choice, not from setCurrentIndex. The code can
    // therefore set both boxes while showing values without running these handlers and overwriting
    // the fields.
    connect(m_dpi, &QComboBox::activated, this, [this] { OnCbnSelchangeDpi(); });
    connect(m_level, &QComboBox::activated, this, [this] { OnCbnSelchangePowerLevel(); });
    connect(m_loadDefault, &QPushButton::clicked, this, &CLaserConfDlg::OnBnClickedLoadDefault);
    connect(m_reload, &QPushButton::clicked, this, &CLaserConfDlg::OnBnClickedReload);
    connect(m_store, &QPushButton::clicked, this, &CLaserConfDlg::OnBnClickedStore);
    connect(m_close, &QPushButton::clicked, this, &CLaserConfDlg::reject);
}

// With no library or no device, m_closed is set so that a later CancelLaser does not end a set-up
// that never began. Any other result shows the dialog, but only Ready reads the module.
bool CLaserConfDlg::OnInitDialog()
{
    const LaserSetupSession::Opened opened = m_session.open();
    if (opened == LaserSetupSession::Opened::NoLibrary || opened == LaserSetupSession::Opened::NoDevice) {
        m_closed = true;
        return false;
    }
    m_level->setCurrentIndex(0);
    m_dpi->setCurrentIndex(0);
    // Without an open device every read could only fail with a second message.
    if (opened == LaserSetupSession::Opened::Ready)
        GetLaserData(false);
    return true;
}

// Reads the module's defaults or its stored values, with the button that asks for them disabled
// meanwhile. Serial number and version are shown even after a failed read; the other fields and
// m_work then keep what they had. A successful read replaces m_work and so drops edits not yet
// stored.
void CLaserConfDlg::GetLaserData(bool defaults)
{
    QPushButton *button = defaults ? m_loadDefault : m_reload;
    button->setEnabled(false);
    const bool read = m_session.GetLaserData(defaults);
    button->setEnabled(true);
    m_serial->setText(m_session.serialText());
    m_version->setText(QString::number(m_session.version()));
    if (!read)
        return;
    showPosition(m_session.shownPosition());
    showGalvo(m_session.shownGalvo());
    m_work = m_session.shownPower();
    // The first entry of the table is compared with 600; any other value selects 1200.
    m_dpiChoice = m_work[0] == 600 ? 0 : 1;
    m_dpi->setCurrentIndex(m_dpiChoice);
    showPowerSet(LaserSetupRules::shownSet(m_work, m_dpiChoice));
}

// The text depends on the set-up version, so the session must have read it before.
void CLaserConfDlg::showPosition(const LaserPosition &position)
{
    for (int i = 0; i < 4; ++i)
        m_position[i]->setText(LaserSetupRules::positionText(i, position[i], m_session.version()));
}

// Galvo values are shown only from version 2 on; below that the controls are emptied and disabled.
// Entry 1 is the X negation with its four factors in 2 to 5, entry 6 the Y negation with its
// factors in 7 to 10. For axis 1 and f 2, entry 9 goes to m_galvo[6].
void CLaserConfDlg::showGalvo(const LaserGalvo &galvo)
{
    const bool enable = m_session.version() > 1;
    EnableGalvoControls(enable);
    if (!enable)
        return;
    m_negateX->setChecked(galvo[1] != 0);
    m_negateY->setChecked(galvo[6] != 0);
    for (int axis = 0; axis < 2; ++axis) {
        for (int f = 0; f < 4; ++f)
            m_galvo[axis * 4 + f]->setText(LaserSetupRules::galvoText(galvo[2 + axis * 5 + f]));
    }
}

// Disabling also clears, so no values of an earlier read stay visible; enabling leaves the
// contents alone.
void CLaserConfDlg::EnableGalvoControls(bool enable)
{
    for (QCheckBox *box : {m_negateX, m_negateY}) {
        if (!enable)
            box->setChecked(false);
        box->setEnabled(enable);
    }
    for (QLineEdit *edit : m_galvo) {
        if (!enable)
            edit->clear();
        edit->setEnabled(enable);
    }
}

void CLaserConfDlg::showPowerSet(const LaserPowerSet &set)
{
    m_level->setCurrentIndex(set.levelIndex);
    m_textPower->setText(QString::number(set.textPower));
    m_textSpeed->setText(QString::number(set.textSpeed));
    m_linePower->setText(QString::number(set.linePower));
    m_lineSpeed->setText(QString::number(set.lineSpeed));
    m_imagePower1->setText(QString::number(set.imagePercent1));
    m_imagePower2->setText(QString::number(set.imagePercent2));
    m_imageSpeed->setText(QString::number(set.imageSpeed));
}

// A level box without a selection has index -1, which counts as level index 0.
LaserPowerSet CLaserConfDlg::shownPowerSet() const
{
    LaserPowerSet set;
    set.levelIndex = std::max(0, m_level->currentIndex());
    set.textPower = intOf(m_textPower);
    set.textSpeed = intOf(m_textSpeed);
    set.linePower = intOf(m_linePower);
    set.lineSpeed = intOf(m_lineSpeed);
    set.imagePercent1 = intOf(m_imagePower1);
    set.imagePercent2 = intOf(m_imagePower2);
    set.imageSpeed = intOf(m_imageSpeed);
    return set;
}

// The fields still hold the old DPI's values here, so they must be kept in m_work before
// showPowerSet overwrites them. Going from 600 to 1200 keeps the fields under 0, shows set 1 and
// then sets m_dpiChoice to 1. Choosing the same DPI again changes nothing.
void CLaserConfDlg::OnCbnSelchangeDpi()
{
    const int choice = m_dpi->currentIndex();
    if (choice < 0 || choice == m_dpiChoice)
        return;
    LaserSetupRules::keepSet(m_work, m_dpiChoice, shownPowerSet());
    showPowerSet(LaserSetupRules::shownSet(m_work, choice));
    m_dpiChoice = choice;
}

// The box already has the new level when this runs, so shownPowerSet carries the new level with
// the previous numbers. The result goes to the fields only; m_work gets it at the next DPI change.
void CLaserConfDlg::OnCbnSelchangePowerLevel()
{
    showPowerSet(LaserSetupRules::levelChosen(m_dpiChoice, std::max(0, m_level->currentIndex()), shownPowerSet()));
}

// Position and galvo values go in as typed text, the power values as numbers. The version comes
// from its label, and an empty label gives 0.
LaserSetupSession::StoreInput CLaserConfDlg::storeInput() const
{
    LaserSetupSession::StoreInput input;
    input.version = m_version->text().toInt();
    for (int i = 0; i < 4; ++i)
        input.position[i] = m_position[i]->text();
    input.negateX = m_negateX->isChecked();
    input.negateY = m_negateY->isChecked();
    for (int i = 0; i < 8; ++i)
        input.galvo[i] = m_galvo[i]->text();
    input.dpiChoice = m_dpiChoice;
    input.power = shownPowerSet();
    return input;
}

// The button is disabled during the call so that a second click cannot start another store if
// events are processed meanwhile. The dialog stays open afterwards.
void CLaserConfDlg::OnBnClickedStore()
{
    m_store->setEnabled(false);
    m_session.Store(storeInput());
    m_store->setEnabled(true);
}

// Reached from reject, closeEvent and run, possibly more than once for one dialog. m_closed is set
// before the session call, so the set-up is ended once even if that call leads back here.
void CLaserConfDlg::CancelLaser()
{
    if (m_closed)
        return;
    m_closed = true;
    m_session.CancelLaser();
}

void CLaserConfDlg::reject()
{
    CancelLaser();
    CBaseDialog::reject();
}

void CLaserConfDlg::closeEvent(QCloseEvent *event)
{
    CancelLaser();
    CBaseDialog::closeEvent(event);
}

namespace LaserSetupDialog {

// When OnInitDialog returns false there is nothing to end, so the dialog is neither run nor
// cancelled.
void run(QWidget *owner)
{
    CLaserConfDlg dialog(owner);
    if (!dialog.OnInitDialog())
        return;
    DialogRunner<CLaserConfDlg>::exec(dialog);
    // However the dialog ended, the module's set-up ends with it.
    dialog.CancelLaser();
}

void setRunner(std::function<int(CLaserConfDlg &)> run)
{
    DialogRunner<CLaserConfDlg>::set(std::move(run));
}

} // namespace LaserSetupDialog
