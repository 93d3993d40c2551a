/*
 * Looks up the interface languages in one constant table that lives as long as the program, so the
 * pointers handed out stay valid and nobody frees them. An unknown command gives nullptr from the
 * row search but English from the code lookup.
 */
#include "LanguageTable.h"

namespace {

// The text index does not follow the row order: ENG is the fourth row yet has index 0, so moving a
// row must not renumber it.
constexpr LanguageInfo Languages[] = {
    {1222, u"ARE", 10, u"uitext_are.so", true},
    {1224, u"CHS", 2, u"uitext_chs.so", false},
    {1226, u"CHT", 3, u"uitext_cht.so", false},
    {1228, u"ENG", 0, u"uitext_eng.so", false},
    {1230, u"ESP", 5, u"uitext_esp.so", false},
    {1232, u"FRA", 4, u"uitext_fra.so", false},
    {1234, u"JPN", 9, u"uitext_jpn.so", false},
    {1236, u"KOR", 1, u"uitext_kor.so", false},
    {1238, u"PER", 6, u"uitext_per.so", true},
    {1240, u"PTB", 7, u"uitext_ptb.so", false},
    {1242, u"RUS", 8, u"uitext_rus.so", false},
};

} // namespace

namespace LanguageTable {

const LanguageInfo *begin() { return std::begin(Languages); }
const LanguageInfo *end() { return std::end(Languages); }

const LanguageInfo *find(int command)
{
    for (const LanguageInfo &info : Languages) {
        if (info.command == command)
            return &info;
    }
    return nullptr;
}

QString codeOf(int command)
{
    const LanguageInfo *info = find(command);
    return QString::fromUtf16(info ? info->code : u"ENG");
}

int startupCommandFor(QStringView registryValue)
{
    return registryValue.compare(u"JPN", Qt::CaseInsensitive) == 0 ? Japanese : English;
}

} // namespace LanguageTable
