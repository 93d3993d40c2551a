/*
 * Shows a printer error and ends with the user's choice. The creator fills the public fields
 * between construction and the first show; showEvent then runs initDialog once to set the texts,
 * buttons and height from them. Toggling the detail resizes the box, moves the buttons and
 * rebuilds the detail text.
 */
#include "CMsgBoxDlg.h"

#include "ui_CMsgBoxDlg.h"

#include <QScreen>
#include <QStyle>

#include <cerrno>

// errno is copied in the initialiser list, before setting up the form and icon can overwrite it.
// The texts are held by reference and must outlive the dialog.
CMsgBoxDlg::CMsgBoxDlg(const PrinterStatusTexts &texts, QWidget *parent)
    : CBaseDialog(parent), lastError(errno), m_texts(texts), m_ui(std::make_unique<Ui::CMsgBoxDlg>())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    const int iconSize = m_ui->icon->height();
    m_ui->icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize, iconSize));
    connect(m_ui->retryButton, &QPushButton::clicked, this, [this] { done(Retry); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { done(Cancel); });
    connect(m_ui->detailButton, &QPushButton::clicked, this, &CMsgBoxDlg::toggleDetail);
}

CMsgBoxDlg::~CMsgBoxDlg() = default;

QPushButton *CMsgBoxDlg::detailButton() const { return m_ui->detailButton; }
QPushButton *CMsgBoxDlg::retryButton() const { return m_ui->retryButton; }
QPushButton *CMsgBoxDlg::cancelButton() const { return m_ui->cancelButton; }
QLabel *CMsgBoxDlg::messageLabel() const { return m_ui->message; }
QPlainTextEdit *CMsgBoxDlg::detailEdit() const { return m_ui->detailEdit; }

void CMsgBoxDlg::reject()
{
    // QDialog's own reject would end with 0, which is not one of the Result values.
    done(Cancel);
}

void CMsgBoxDlg::showEvent(QShowEvent *event)
{
    // Later shows keep the layout; a second run would hide the detail area without shrinking the
    // box.
    if (!m_initialised) {
        m_initialised = true;
        initDialog();
    }
    CBaseDialog::showEvent(event);
    raise();
    activateWindow();
}

void CMsgBoxDlg::initDialog()
{
    if (QWidget *owner = parentWidget()) {
        const QRect over = owner->window()->frameGeometry();
        move(over.center() - rect().center());
    }
    // Only the label changes: the OK button still ends the dialog with Cancel.
    if (retryFlag == 0)
        m_ui->cancelButton->setText(tr("OK"));
    m_ui->retryButton->setVisible(retryFlag == 1);
    (retryFlag == 1 ? m_ui->retryButton : m_ui->cancelButton)->setDefault(true);
    const QString text = m_texts.GetErrorToString(resultCode);
    m_ui->message->setText(printerName.isEmpty() ? text : printerName + u'\n' + text);
    growForMessage();
    m_ui->detailEdit->hide();
    m_detail = false;
}

void CMsgBoxDlg::growForMessage()
{
    // A printer's name above the text may need more lines than the box has room for:
    // the message grows and what lies below it moves down with the box's bottom.
    QLabel *message = m_ui->message;
    // A label 32 high whose text needs 48 gives 16 extra; a text that fits leaves the box as
    // designed.
    const int extra = message->heightForWidth(message->width()) - message->height();
    if (extra <= 0)
        return;
    // Taken before the label grows, so widgets are judged by their old places. Those beside the
    // message, such as an icon level with it, stay.
    const int below = message->geometry().bottom();
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != message && child->geometry().top() > below)
            child->move(child->x(), child->y() + extra);
    }
    message->resize(message->width(), message->height() + extra);
    setFixedSize(width(), height() + extra);
}

void CMsgBoxDlg::toggleDetail()
{
    m_detail = !m_detail;
    const int d = m_detail ? kDetailHeight : -kDetailHeight;
    // The size is fixed, so the box can only grow or shrink by fixing a new one.
    setFixedSize(width(), height() + d);

    QPushButton *buttons[] = {m_ui->detailButton, m_ui->retryButton, m_ui->cancelButton};
    const QRect detail = m_ui->detailButton->geometry();
    // Lines the buttons up by the bottom of the detail button. With its top at 120 and all heights
    // 24, opening moves them to 220 and closing back to 120.
    const int top = detail.top() + detail.height() - m_ui->retryButton->height() + d;
    for (QPushButton *button : buttons)
        button->move(button->x(), top);

    m_ui->detailEdit->setPlainText(
        MsgBoxDetail::build(m_detail, deviceType, resultCode, statusRecord, m_texts, lastError));
    m_ui->detailEdit->setVisible(m_detail);
}
