#pragma once

// "Image Control Value Setup": the steps of the picture nudges. Scale steps in percent,
// offset steps shown in millimetres at the design's resolution and kept in dots. The
// Detail values pass through as they are.

#include "foundation/controls/ui/CBaseDialog.h"

#include "foundation/settings/RegistryOptions.h"

class CSpinEdit;
class QGroupBox;
class QLineEdit;

class CImageControlSetupDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int DialogId = 2179;
    static constexpr int ScaleDetailId = 1771, ScaleNormalId = 1774, ScaleGrandId = 1773;
    static constexpr int MoveDetailId = 1766, MoveNormalId = 1768, MoveGrandId = 1767;

    // dpi: the resolution offsets convert at.
    CImageControlSetupDlg(const EditingOptions &steps, int dpi, QWidget *parent = nullptr);

    // The steps as the dialog holds them: read after OK.
    EditingOptions steps() const;

    CSpinEdit *scaleNormal() const { return m_scaleNormal; }
    CSpinEdit *moveNormal() const { return m_moveNormal; }

private:
    EditingOptions m_steps;
    int m_dpi;
    QGroupBox *m_scaleBox;
    QGroupBox *m_moveBox;
    QLineEdit *m_scaleDetail;
    QLineEdit *m_moveDetail;
    CSpinEdit *m_scaleNormal;
    CSpinEdit *m_scaleGrand;
    CSpinEdit *m_moveNormal;
    CSpinEdit *m_moveGrand;
};

// Runs the dialog over the program's steps and stores them on OK. Tests replace the run.
namespace ImageControlSetup {
void run(QWidget *owner, int dpi);
void setRunner(std::function<int(CImageControlSetupDlg &)> runner);
} // namespace ImageControlSetup
