/*
 * Moves the editing options between memory and the options key through one table that pairs each
 * value name with a struct member, so read() and write() walk the same list. The language travels
 * beside the table as a string code. The key path has to be set before either call: while it is
 * empty, read() returns English and write() returns false.
 */
#include "RegistryOptions.h"

#include "foundation/texts/LanguageTable.h"
#include "foundation/RegistryStore.h"

namespace {

constexpr EditingOptionValue Values[] = {
    {u"BarcodeSizeByFrame", &EditingOptions::barcodeSizeByFrame},
    {u"TextOption", &EditingOptions::textOption},
    {u"ImageScaleDetail", &EditingOptions::imageScaleDetail},
    {u"ImageScaleNormal", &EditingOptions::imageScaleNormal},
    {u"ImageScaleGrand", &EditingOptions::imageScaleGrand},
    {u"ImageMoveDetail", &EditingOptions::imageMoveDetail},
    {u"ImageMoveNormal", &EditingOptions::imageMoveNormal},
    {u"ImageMoveGrand", &EditingOptions::imageMoveGrand},
};

const QString LanguageValue = QStringLiteral("Language");

} // namespace

RegistryOptions &RegistryOptions::instance()
{
    static RegistryOptions options;
    return options;
}

const EditingOptionValue *RegistryOptions::valuesBegin() { return std::begin(Values); }
const EditingOptionValue *RegistryOptions::valuesEnd() { return std::end(Values); }

int RegistryOptions::read()
{
    if (m_keyPath.isEmpty())
        return LanguageTable::English;
    // Filled as a copy, so m_options changes in one assignment after the lookups; a value that is
    // not stored leaves the copy's current number.
    EditingOptions read = m_options;
    for (const EditingOptionValue &value : Values) {
        if (const auto stored = RegistryStore::readDword(m_keyPath, QString::fromUtf16(value.name)))
            read.*value.member = *stored;
    }
    const QString language = RegistryStore::readString(m_keyPath, LanguageValue).value_or(QString());
    m_options = read;
    return LanguageTable::startupCommandFor(language);
}

bool RegistryOptions::write(int languageCommand) const
{
    if (m_keyPath.isEmpty())
        return false;
    const QString group = RegistryStore::groupOf(m_keyPath);
    if (group.isEmpty())
        return false;
    // One write for all nine values, made off the window: a profile another copy keeps
    // locked is waited for once, and never by the window.
    RegistryStore::writeProfileLater([group, options = m_options, code = LanguageTable::codeOf(languageCommand)](QSettings &profile) {
        for (const EditingOptionValue &value : Values)
            profile.setValue(group + u'/' + QString::fromUtf16(value.name), QVariant::fromValue<qlonglong>(options.*value.member));
        profile.setValue(group + u'/' + LanguageValue, code);
    });
    return true;
}

void RegistryOptions::resetForTests()
{
    m_options = EditingOptions{};
    m_keyPath.clear();
}
