#pragma once

// The update offer: the current and the latest version, whether the check runs at
// every start, OK to download and start the installer, CANCEL to go on with this
// version. Escape or the close box end the dialog rejected, and the program with it.
// The dialog answers while the installer downloads: CANCEL abandons the download and
// goes on, Escape and the close box abandon it and end the program.

#include "foundation/controls/ui/CBaseDialog.h"

class AutoUpdate;
class QCheckBox;
class QLabel;
class QPushButton;

class CUpdateDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2429;
    enum ControlId { TextId = 65535, AutoRunId = 1638, OkId = 1608, CancelId = 1600 };

    explicit CUpdateDlg(AutoUpdate &update, QWidget *parent = nullptr);

    QCheckBox *autoRunBox() const { return m_autoRun; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // What OK did: the installer was started.
    bool installerStarted() const { return m_started; }

public Q_SLOTS:
    void reject() override;

private:
    void OnOk();
    void OnCancel();

    AutoUpdate &m_update;
    QLabel *m_text = nullptr;
    QCheckBox *m_autoRun = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_started = false;
    // Escape or the close box came while the installer downloaded.
    bool m_rejectedWhileDownloading = false;
};
