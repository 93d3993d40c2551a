#pragma once

// Chip commands as logs and journals write them: upper-case hex, with the secrets
// masked ("**" per byte, so the length shows): the key of a load-key command (FF 82)
// and the data of VERIFY (INS 20) and CHANGE REFERENCE DATA (INS 24).

#include <QByteArray>
#include <QString>

namespace ApduText {

// Where a command's secret bytes start; the command's size when it has none.
int secretStart(const QByteArray &command);
// Two upper-case digits per byte, separated by `separator` when it is not empty.
QString hex(const QByteArray &bytes, const QString &separator = QString());
QString masked(const QByteArray &command, const QString &separator = QString());

} // namespace ApduText
