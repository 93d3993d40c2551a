#include "CVantaDB.h"

namespace {

// Printable ASCII that a name may not hold: everything but letters, digits, the space,
// the colon, the semicolon and the underscore.
bool isRefusedCharacter(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || (c >= 33 && c <= 47) || (c >= 60 && c <= 64)
           || (c >= 91 && c <= 94) || c == 96 || (c >= 123 && c <= 126);
}

} // namespace

bool CVantaDB::IsValidFieldName(const QString &name)
{
    for (const QChar c : name) {
        if (isRefusedCharacter(c.unicode()))
            return false;
    }
    for (const char *reserved : {"INDEX_", "PRTINFO", "PRTMARK"}) {
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}
