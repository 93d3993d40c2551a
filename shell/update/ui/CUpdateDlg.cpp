/*
 * Asks whether to install a newer version and runs the download from inside the OK handler.
 * StartUpdate lets input through while it waits, so OnCancel and reject can run before OnOk has
 * returned. During a download they merely request its end, and OnOk then closes the dialog. The
 * accepted or rejected result and m_started together tell the caller how to go on.
 */
#include "CUpdateDlg.h"

#include "shell/update/AutoUpdate.h"

#include "foundation/ProgramLog.h"
#include "foundation/SettingsFile.h"
#include "foundation/texts/TextLookup.h"

#include "platform/win/WinPrintf.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CUpdateDlg::CUpdateDlg(AutoUpdate &update, QWidget *parent) : CBaseDialog(parent), m_update(update)
{
    Utils::WriteLog(u"CUpdateDlg::OnInitDialog", u"OPEN UPDATE DLG");
    setWindowTitle(tr("Update"));
    setObjectName(QString::number(kDialogId));
    // Both version texts are read here once, so they must be set in the AutoUpdate before the
    // dialog is built.
    m_text = new QLabel(winFormat(Utils::GetMsgString(u"M0131"), update.currentVersion, update.latestVersion), this);
    m_text->setObjectName(QString::number(TextId));
    m_text->setWordWrap(true);
    m_autoRun = new QCheckBox(Utils::GetMsgString(u"W0015"), this);
    m_autoRun->setObjectName(QString::number(AutoRunId));
    // Set before toggled is connected, so opening the dialog does not write the setting.
    m_autoRun->setChecked(Utils::GetSetting(Utils::SettingKey::UpdateAuto) == u"YES");
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QString::number(OkId));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("CANCEL"), this);
    m_cancel->setObjectName(QString::number(CancelId));
    // Enter stays with OK even when CANCEL has the focus.
    m_cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_autoRun);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // The choice is written at once, whatever the dialog's end.
    connect(m_autoRun, &QCheckBox::toggled, this, [](bool on) {
        Utils::WriteSetting(Utils::SettingKey::UpdateAuto, on ? QStringLiteral("YES") : QStringLiteral("NO"));
    });
    connect(m_ok, &QPushButton::clicked, this, &CUpdateDlg::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &CUpdateDlg::OnCancel);
}

void CUpdateDlg::OnOk()
{
    if (m_update.downloading())
        return;
    // One download at a time; CANCEL, Escape and the close box still answer.
    m_ok->setEnabled(false);
    // Blocks until the update has ended, while clicks and Escape are still handled inside this
    // call.
    m_started = m_update.StartUpdate() == AutoUpdate::Outcome::Started;
    m_ok->setEnabled(true);
    // Escape during the download ends the dialog rejected, unless the installer started all the
    // same. A failure or CANCEL ends it accepted, so the program goes on with its present version.
    if (m_rejectedWhileDownloading && !m_started)
        QDialog::reject();
    else
        accept();
}

void CUpdateDlg::OnCancel()
{
    // CANCEL goes on with this version: the dialog ends as accepted, at once or once
    // the abandoned download has returned from OK.
    if (m_update.downloading())
        m_update.cancelDownload();
    else
        accept();
}

// Escape and the close box arrive here through QDialog.
void CUpdateDlg::reject()
{
    if (m_update.downloading()) {
        // Remembered for OnOk, which is still waiting in StartUpdate and ends the dialog itself
        // once that returns.
        m_rejectedWhileDownloading = true;
        m_update.cancelDownload();
        return;
    }
    QDialog::reject();
}
