#include "MessageBoxPrompt.h"

#include "foundation/ProgramLog.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>

namespace {

struct BoxStyle
{
    PromptKind kind;
    const char16_t *caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

constexpr std::array<BoxStyle, 5> BoxStyles = {{
    {PromptKind::Error, u"ERROR", QMessageBox::Warning, QMessageBox::Ok},
    {PromptKind::ErrorOkCancel, u"ERROR", QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel},
    {PromptKind::Info, u"INFO", QMessageBox::Information, QMessageBox::Ok},
    {PromptKind::Question, u"INFO", QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel},
    {PromptKind::SaveQuestion, u"INFO", QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel},
}};

// The save question's box: Cancel discards the session's work, so only a click on the
// Cancel button (or its key) answers Cancel; Escape and the close button leave the box
// with nothing chosen.
class SaveQuestionBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    bool dismissed() const { return m_dismissed; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && !m_chosen) {
            m_dismissed = true;
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_chosen && result() == 0 && !clickedButton())
            m_dismissed = true;
        QMessageBox::closeEvent(event);
    }
    void done(int code) override
    {
        m_chosen = m_chosen || clickedButton() != nullptr;
        QMessageBox::done(code);
    }

private:
    bool m_dismissed = false;
    bool m_chosen = false;
};

const BoxStyle &styleOf(PromptKind kind)
{
    for (const BoxStyle &style : BoxStyles) {
        if (style.kind == kind)
            return style;
    }
    return BoxStyles[0];
}

} // namespace

std::unique_ptr<QMessageBox> MessageBoxPrompt::createBox(PromptKind kind, const QString &text)
{
    const BoxStyle &style = styleOf(kind);
    const QString caption = QString::fromUtf16(style.caption);
    constexpr Qt::WindowFlags flags = Qt::Dialog | Qt::WindowStaysOnTopHint;
    std::unique_ptr<QMessageBox> box =
        kind == PromptKind::SaveQuestion
            ? std::make_unique<SaveQuestionBox>(style.icon, caption, QString(), style.buttons, nullptr, flags)
            : std::make_unique<QMessageBox>(style.icon, caption, QString(), style.buttons, nullptr, flags);
    // Texts are plain (a '<' in a path is no markup); CR LF is one line break.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Escape answers Cancel where there is one, else closes with OK.
    if (style.buttons.testFlag(QMessageBox::Cancel)) {
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Cancel);
    } else {
        box->setEscapeButton(QMessageBox::Ok);
    }
    return box;
}

PromptButton MessageBoxPrompt::runBox(PromptKind kind, const QString &text)
{
    std::unique_ptr<QMessageBox> box = createBox(kind, text);
    QMessageBox *raw = box.get();
    // Brought to the foreground once it is up.
    QTimer::singleShot(0, raw, [raw] {
        raw->raise();
        raw->activateWindow();
    });
    const int code = box->exec();
    if (const auto *question = dynamic_cast<const SaveQuestionBox *>(raw); question && question->dismissed())
        return PromptButton::Dismissed;
    return code == QMessageBox::Ok ? PromptButton::Ok : PromptButton::Cancel;
}

PromptButton MessageBoxPrompt::prompt(const PromptRequest &request)
{
    const QString text = Utils::PromptText(request);
    // A box under the DB mutex can deadlock: the GUI thread may be waiting for it.
    if (DbLock::depth() > 0)
        Utils::WriteLogForced(u"MessageBoxPrompt::prompt", u"PROMPT WHILE HOLDING THE DB LOCK :: %s", request.messageKey);
    BusyState::instance().end();

    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app)) {
        Utils::WriteLogForced(u"MessageBoxPrompt::prompt", u"NO WINDOW TO SHOW :: %s", text);
        return request.kind == PromptKind::SaveQuestion ? PromptButton::Dismissed : PromptButton::Cancel;
    }
    if (QThread::currentThread() == app->thread())
        return runBox(request.kind, text);

    // Widgets live on the GUI thread: the worker waits there for the answer. Qt's
    // semaphore orders the answer; the atomic lets a ThreadSanitizer build see it too.
    std::atomic<PromptButton> answer = PromptButton::Cancel;
    QMetaObject::invokeMethod(app, [&answer, kind = request.kind, &text] { answer = runBox(kind, text); },
                              Qt::BlockingQueuedConnection);
    return answer;
}
