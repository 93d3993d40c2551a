#pragma once

// Text as the Office Open XML parts store it: characters XML cannot hold are written
// as _xHHHH_, and a literal "_x" that would read as such an escape as _x005F_.

#include <QString>

namespace OoxmlText {

QString decode(const QString &stored);
QString encode(const QString &text);

} // namespace OoxmlText
