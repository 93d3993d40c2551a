#pragma once

// Looking up the user interface's texts: messages by key ("M0033", "W0001", a printer
// result symbol) and UI texts by numeric id, in the loaded language. A missing key or
// id gives an empty text; the four stored characters \r\n become a line break (CR LF).
// Safe from any thread.

#include <QString>
#include <QStringView>

namespace Utils {

QString GetMsgString(QStringView key);
QString GetMsgString(const char *key); // UTF-8 key
QString GetResString(int id);

// The message text, or when the database has none, the program's own English text
// for the few messages it must be able to show without a text database (opening and
// reading databases, a design not saved). Other keys give the empty text as
// GetMsgString does.
QString GetMsgStringOrBuiltIn(QStringView key);

// The process-wide UI language index (0 English … 9 Japanese, 10 Arabic) that the next
// LoadTextTables reads.
int GetUiLanguageIndex();
void SetUiLanguageIndex(int index);

// Turns every stored "\r\n" (four characters) into CR LF.
QString ExpandLineBreaks(QString text);

} // namespace Utils
