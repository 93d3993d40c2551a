#pragma once

// The program's message boxes. Every box goes through the installed prompt service
// (foundation/PromptService.h): the real one switches the busy state off and shows a
// box on the GUI thread, a test's fake records the request. No lock may be held by
// the caller while a box is up.

#include "foundation/PromptService.h"

#include <QList>
#include <QString>

#include <optional>

namespace Utils {

// "ERROR" box, warning icon, OK; returns 0.
int ErrorBox(const QString &text);
// "ERROR" box, warning icon, OK and Cancel; returns 1 for OK, 2 for Cancel (Escape too).
int ErrorBoxOkCancel(const QString &text);
// "INFO" box, information icon, OK.
void InfoBox(const QString &text);
// A question: "INFO" box, information icon, OK and Cancel; 1 for OK, 2 for Cancel.
int QuestionBox(const QString &text);

// The text a prompt request shows: the text of its key in the current language (a key
// of digits only is a UI text id), then each argument on a line of its own. A request
// without a key shows its arguments alone, which is how the boxes above pass a text
// the caller built. A key without a text falls back to the program's built-in wording
// where it has one.
QString PromptText(const PromptRequest &request);

// Sections told in one box: the first by its own key and kind, the text of each other
// after its last argument, a blank line between; nullopt when there is none.
std::optional<PromptRequest> OneBox(QList<PromptRequest> sections);

// A failure's reason (the database's or the system's words) to stand in a text whose
// sentence ends after it: trimmed, its own closing full stop left off.
QString ReasonClause(const QString &reason);

} // namespace Utils
