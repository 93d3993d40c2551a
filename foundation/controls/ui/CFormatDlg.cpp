/*
 * Builds the form, freezes it at its designed size and gives callers its progress bar.
 */
#include "CFormatDlg.h"

#include "CTextProgressCtrl.h"
#include "ui_CFormatDlg.h"

#include "foundation/ProgramLog.h"

CFormatDlg::CFormatDlg(QWidget *parent) : CBaseDialog(parent), m_ui(std::make_unique<Ui::CFormatDlg>())
{
    m_ui->setupUi(this);
    setFixedSize(size());
    Utils::WriteLog(u"CFormatDlg::OnInitDialog", u"OPEN FORMAT DLG");
}

CFormatDlg::~CFormatDlg() = default;

CTextProgressCtrl *CFormatDlg::progress() const
{
    return m_ui->progress;
}

void CFormatDlg::showCentredOver(QWidget *mainWindow)
{
    if (mainWindow) {
        const QRect over = mainWindow->frameGeometry();
        // A 300 x 100 dialog over a centre of (500, 400) moves to (351, 351).
        move(over.center() - rect().center());
    }
    show();
}
