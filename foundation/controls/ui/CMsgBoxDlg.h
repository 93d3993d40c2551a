#pragma once

// The printer error box: the text of a printer SDK result code, Retry and Cancel (or a
// single OK), and a Detail button that opens an area below with the printer's status
// texts. Ends with 1 for Retry and 2 for Cancel, OK, Escape or the close box.

#include "CBaseDialog.h"

#include "foundation/controls/MsgBoxDetail.h"

#include <memory>
#include <optional>

namespace Ui {
class CMsgBoxDlg;
}
class QPlainTextEdit;
class QPushButton;
class QLabel;

class CMsgBoxDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2151;
    static constexpr int kDetailHeight = 100; // pixels the detail area adds
    enum Result { Retry = 1, Cancel = 2 };

    CMsgBoxDlg(const PrinterStatusTexts &texts, QWidget *parent = nullptr);
    ~CMsgBoxDlg() override;

    // Filled by the creator before the dialog starts.
    int retryFlag = 0; // 1: Retry and Cancel; 0: a single OK
    int deviceType = 0;
    std::int32_t resultCode = 0;
    std::optional<MsgBoxDetail::StatusRecord> statusRecord;
    // The system error code reported for a device input/output failure; the error
    // number of the creating thread unless the creator sets it.
    int lastError = 0;
    // The printer the box is about, its first line (several printers may be at work).
    QString printerName;

    bool detailOpen() const { return m_detail; }
    void toggleDetail();

    QPushButton *detailButton() const;
    QPushButton *retryButton() const;
    QPushButton *cancelButton() const;
    QLabel *messageLabel() const;
    QPlainTextEdit *detailEdit() const;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initDialog();
    void growForMessage();

    const PrinterStatusTexts &m_texts;
    std::unique_ptr<Ui::CMsgBoxDlg> m_ui;
    bool m_detail = false;
    bool m_initialised = false;
};
