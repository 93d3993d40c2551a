#pragma once

// Text as the Office Open XML parts store it: characters XML cannot hold are written
// as _xHHHH_, and a literal "_x" that would read as such an escape as _x005F_.

#include <QByteArray>
#include <QString>

#include <string_view>

class XmlPullReader;

namespace OoxmlText {

QString decode(const QString &stored);
// The same from the UTF-8 bytes of a part; text without "_x", nearly all of it, is only
// converted.
QString decodeUtf8(std::string_view stored);
// A part's bytes as UTF-8: parts written in UTF-16 (with their byte order mark) are
// converted, everything else is taken as UTF-8.
QByteArray partAsUtf8(QByteArray part);
// The text of a string item (<si> of the shared strings, <is> of a cell), read from just
// after its start to its end: its own <t>, or the <t> of each rich-text run; phonetic
// runs are readings, not text. False when the part is damaged.
bool readItem(XmlPullReader &xml, QString &text);
QString encode(const QString &text);

} // namespace OoxmlText
