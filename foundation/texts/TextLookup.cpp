#include "TextLookup.h"

#include "TextTables.h"

#include <array>
#include <utility>

namespace {

// Texts for the database failures that can happen before or while the text database
// itself loads; the database's own wording replaces them as soon as it is loaded.
struct BuiltInText
{
    const char16_t *key;
    const char16_t *text;
};

constexpr std::array<BuiltInText, 5> BuiltInTexts = {{
    {u"M0033", u"The database could not be opened."},
    {u"M0119", u"The database file is damaged."},
    {u"M0122", u"The database is busy or locked by another program. Please try again."},
    {u"M0123", u"A database error occurred."},
    // Work not saved is told in any case.
    {u"DESIGN_NOT_SAVED", u"The design could not be saved to %1: %2."},
}};

} // namespace

namespace Utils {

QString ExpandLineBreaks(QString text)
{
    return text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
}

QString GetMsgString(QStringView key)
{
    return ExpandLineBreaks(TextTables::instance().storedMessage(key.toUtf8()));
}

QString GetMsgString(const char *key)
{
    return ExpandLineBreaks(TextTables::instance().storedMessage(QByteArray(key)));
}

QString GetResString(int id)
{
    return ExpandLineBreaks(TextTables::instance().storedUiText(id));
}

QString GetMsgStringOrBuiltIn(QStringView key)
{
    QString text = GetMsgString(key);
    if (!text.isEmpty())
        return text;
    for (const BuiltInText &builtIn : BuiltInTexts) {
        if (key == QStringView(builtIn.key))
            return QString::fromUtf16(builtIn.text);
    }
    return text;
}

int GetUiLanguageIndex()
{
    return TextTables::instance().languageIndex();
}

void SetUiLanguageIndex(int index)
{
    TextTables::instance().setLanguageIndex(index);
}

} // namespace Utils
