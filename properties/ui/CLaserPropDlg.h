#pragma once

// The laser page of the object property dialog: the engraving power, speed and angle of
// the selected objects (each shown when they all share it).

#include "PropPage.h"

#include "properties/LaserPage.h"

class CSpinEdit;
class QComboBox;

class CLaserPropDlg : public PropPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2161;
    static constexpr int kPowerId = 1788, kSpeedId = 1789, kSignId = 1631, kAngleId = 1786;

    explicit CLaserPropDlg(ObjPropState &state, QWidget *parent = nullptr);

    void OnInitDialog();
    void GetChanges() const;

    CSpinEdit *powerBox() const { return m_power; }
    CSpinEdit *speedBox() const { return m_speed; }
    CSpinEdit *angleBox() const { return m_angle; }
    QComboBox *signList() const { return m_sign; }

private:
    ObjPropState &m_state;
    CSpinEdit *m_power;
    CSpinEdit *m_speed;
    CSpinEdit *m_angle;
    QComboBox *m_sign;
};
