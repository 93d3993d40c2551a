#pragma once

// "Laser Setup": a technician reads and writes the laser module's calibration
// (position, galvo factors) and power tables per DPI. The module work is
// LaserSetupSession's; closing the dialog ends the module's set-up.

#include "printer/LaserSetup.h"

#include "foundation/controls/ui/CBaseDialog.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CLaserConfDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2141;
    enum ControlId {
        SerialId = 2089, VersionId = 2106, DpiId = 1683, LevelId = 1697,
        TextPowerId = 1744, TextSpeedId = 1745, LinePowerId = 1791, LineSpeedId = 1792,
        ImagePower1Id = 1777, ImagePower2Id = 1778, ImageSpeedId = 1779,
        FieldSizeId = 1751, AngleId = 1721, OffsetXId = 1813, OffsetYId = 1814,
        NegateXId = 1651, NegateYId = 1652,
        LoadDefaultId = 1604, ReloadId = 1603, StoreId = 1612, CloseId = 1600,
    };

    explicit CLaserConfDlg(QWidget *parent = nullptr);

    // Opens the module and reads it: false when the dialog is not to be shown (no
    // library or no laser device; the operator has been told).
    bool OnInitDialog();

    LaserSetupSession &session() { return m_session; }
    void OnCbnSelchangeDpi();
    void OnCbnSelchangePowerLevel();
    void OnBnClickedLoadDefault() { GetLaserData(true); }
    void OnBnClickedReload() { GetLaserData(false); }
    void OnBnClickedStore();
    void CancelLaser();

    // Close and Escape: the module's set-up ends first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void GetLaserData(bool defaults);
    void showPosition(const LaserPosition &position);
    void showGalvo(const LaserGalvo &galvo);
    void EnableGalvoControls(bool enable);
    void showPowerSet(const LaserPowerSet &set);
    LaserPowerSet shownPowerSet() const;
    LaserSetupSession::StoreInput storeInput() const;

    LaserSetupSession m_session;
    int m_dpiChoice = 0;
    LaserPowerTable m_work; // the power sets as shown, per DPI
    bool m_closed = false;

    QLabel *m_serial;
    QLabel *m_version;
    QComboBox *m_dpi;
    QComboBox *m_level;
    QLineEdit *m_textPower, *m_textSpeed, *m_linePower, *m_lineSpeed;
    QLineEdit *m_imagePower1, *m_imagePower2, *m_imageSpeed;
    std::array<QLineEdit *, 4> m_position{}; // field size, offset X, offset Y, angle
    QCheckBox *m_negateX, *m_negateY;
    std::array<QLineEdit *, 8> m_galvo{};    // X scale, ellipse, parallelogram, trapezoid; then Y
    QPushButton *m_loadDefault, *m_reload, *m_store, *m_close;
};

namespace LaserSetupDialog {
// Command 1317: opens the module and runs the dialog. Tests replace the modal run.
void run(QWidget *owner);
void setRunner(std::function<int(CLaserConfDlg &)> runner);
} // namespace LaserSetupDialog
