#pragma once

// Text as the Office Open XML parts store it: characters XML cannot hold are written
// as _xHHHH_, and a literal "_x" that would read as such an escape as _x005F_.

#include <QString>

namespace OoxmlText {

QString decode(const QString &stored);
// The same from the UTF-8 bytes of a part; text without "_x", nearly all of it, is only
// converted.
QString decodeUtf8(const char *stored);
QString decodeUtf8(const QByteArray &stored);
QString encode(const QString &text);

} // namespace OoxmlText
