#include "MessageBoxes.h"

#include "TextLookup.h"

namespace Utils {

int ErrorBox(const QString &text)
{
    Prompts::show(PromptKind::Error, QString(), {text});
    return 0;
}

int ErrorBoxOkCancel(const QString &text)
{
    return Prompts::show(PromptKind::ErrorOkCancel, QString(), {text}) == PromptButton::Ok ? 1 : 2;
}

void InfoBox(const QString &text)
{
    Prompts::show(PromptKind::Info, QString(), {text});
}

int QuestionBox(const QString &text)
{
    return Prompts::show(PromptKind::Question, QString(), {text}) == PromptButton::Ok ? 1 : 2;
}

QString PromptText(const PromptRequest &request)
{
    QString text;
    if (!request.messageKey.isEmpty()) {
        bool isId = false;
        const int id = request.messageKey.toInt(&isId);
        const bool digitsOnly = isId && request.messageKey.front().isDigit();
        text = digitsOnly ? GetResString(id) : GetMsgStringOrBuiltIn(request.messageKey);
    }
    for (const QString &argument : request.arguments) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += argument;
    }
    return text;
}

} // namespace Utils
