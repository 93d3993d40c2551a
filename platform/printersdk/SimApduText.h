#pragma once

// Commands as the simulated printers' journal writes them: upper-case hex, with the
// secrets masked ("**" per byte, the length kept): the key of a load-key command and
// the data of VERIFY and CHANGE REFERENCE DATA.

#include <QByteArray>
#include <QString>

namespace SimApduText {

QString masked(const QByteArray &command);

} // namespace SimApduText
