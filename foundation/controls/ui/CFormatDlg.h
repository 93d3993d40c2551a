#pragma once

// The small modeless "Format" progress window: one text progress bar that its users
// advance with PBM_SETPOS (a percentage) while cards are formatted or previews made.
// Created without parent and shown centred over the main window; the user hides,
// closes and deletes it when done.

#include "CBaseDialog.h"

#include <memory>

namespace Ui {
class CFormatDlg;
}
class CTextProgressCtrl;

class CFormatDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2432;
    static constexpr int kProgressId = 1882;

    explicit CFormatDlg(QWidget *parent = nullptr);
    ~CFormatDlg() override;

    CTextProgressCtrl *progress() const;

    // Shows the window centred over `mainWindow` (or where it is without one).
    void showCentredOver(QWidget *mainWindow);

private:
    std::unique_ptr<Ui::CFormatDlg> m_ui;
};
