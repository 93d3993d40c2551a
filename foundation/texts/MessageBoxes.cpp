#include "MessageBoxes.h"

#include "TextLookup.h"

#include <algorithm>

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

namespace {

// The text of the request's key in the current language: a key of digits only is a UI
// text id.
QString keyText(const PromptRequest &request)
{
    if (request.messageKey.isEmpty())
        return QString();
    bool isId = false;
    const int id = request.messageKey.toInt(&isId);
    const bool digitsOnly = isId && request.messageKey.front().isDigit();
    return digitsOnly ? GetResString(id) : GetMsgStringOrBuiltIn(request.messageKey);
}

} // namespace

QString PromptText(const PromptRequest &request)
{
    QString text = keyText(request);
    // An argument fills its place (%1 to %9) where the text has one, in one pass so that
    // an argument's own text stays as it is; the others follow the text, a line each.
    QList<bool> placed(request.arguments.size(), false);
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = i + 1 < text.size() && text[i] == u'%' ? text[i + 1].digitValue() - 1 : -1;
        if (n >= 0 && n < request.arguments.size()) {
            filled += request.arguments[n];
            placed[n] = true;
            ++i;
        } else {
            filled += text[i];
        }
    }
    text = filled;
    for (qsizetype i = 0; i < request.arguments.size(); ++i) {
        if (placed[i])
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += request.arguments[i];
    }
    return text;
}

std::optional<PromptRequest> OneBox(QList<PromptRequest> sections)
{
    if (sections.isEmpty())
        return std::nullopt;
    PromptRequest box = sections.takeFirst();
    if (sections.isEmpty())
        return box;
    // The others follow the first's whole text as one more argument: each place the text
    // has (%1 to %9) is given one first, so the argument lands after the text, never in
    // a place of it nor inside its last sentence.
    const QString text = keyText(box);
    qsizetype places = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'%')
            places = std::max<qsizetype>(places, text[i + 1].digitValue());
    }
    while (box.arguments.size() < places)
        box.arguments.append(QString());
    QString after;
    for (const PromptRequest &section : std::as_const(sections))
        after += QStringLiteral("\r\n\r\n") + PromptText(section);
    box.arguments.append(after.mid(2));
    return box;
}

QString ReasonClause(const QString &reason)
{
    QString clause = reason.trimmed();
    while (clause.endsWith(u'.') || clause.endsWith(u'\u3002'))
        clause.chop(1);
    return clause;
}

} // namespace Utils
