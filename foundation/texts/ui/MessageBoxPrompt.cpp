#include "MessageBoxPrompt.h"

#include "foundation/ProgramLog.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <array>

namespace {

struct BoxStyle
{
    PromptKind kind;
    const char16_t *caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

constexpr std::array<BoxStyle, 4> BoxStyles = {{
    {PromptKind::Error, u"ERROR", QMessageBox::Warning, QMessageBox::Ok},
    {PromptKind::ErrorOkCancel, u"ERROR", QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel},
    {PromptKind::Info, u"INFO", QMessageBox::Information, QMessageBox::Ok},
    {PromptKind::Question, u"INFO", QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel},
}};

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
    auto box = std::make_unique<QMessageBox>(style.icon, QString::fromUtf16(style.caption), QString(),
                                             style.buttons, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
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
    return box->exec() == QMessageBox::Ok ? PromptButton::Ok : PromptButton::Cancel;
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
        return PromptButton::Cancel;
    }
    if (QThread::currentThread() == app->thread())
        return runBox(request.kind, text);

    // Widgets live on the GUI thread: the worker waits there for the answer.
    PromptButton answer = PromptButton::Cancel;
    QMetaObject::invokeMethod(app, [&answer, kind = request.kind, &text] { answer = runBox(kind, text); },
                              Qt::BlockingQueuedConnection);
    return answer;
}
