#pragma once

// Plain text on the system clipboard.

#include <QString>

namespace Utils {

// Puts the text on the clipboard as Unicode text.
void SetClipboardText(const QString &text);
// The clipboard's text (Unicode, or a legacy text converted); empty when there is none.
QString GetClipboardText();

} // namespace Utils
