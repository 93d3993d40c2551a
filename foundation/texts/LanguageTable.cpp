/*
 * Holds a fixed table of languages and finds a row by linear search on its command id, code or
 * text column. The pointers handed out lead into a static array, so they stay valid and are not
 * the caller's to free; null means no row matched. Codes and pack paths are derived from the row
 * that byCommand finds.
 */
#include "LanguageTable.h"

#include <QDir>
#include <QFileInfo>

namespace LanguageTable {

const std::array<LanguageRow, 11> &rows()
{
    static const std::array<LanguageRow, 11> table{{
        {1222, u"ARE", 10, u"uitext_are", true},
        {1224, u"CHS", 2, u"uitext_chs", false},
        {1226, u"CHT", 3, u"uitext_cht", false},
        {1228, u"ENG", 0, u"uitext_eng", false},
        {1230, u"ESP", 5, u"uitext_esp", false},
        {1232, u"FRA", 4, u"uitext_fra", false},
        {1234, u"JPN", 9, u"uitext_jpn", false},
        {1236, u"KOR", 1, u"uitext_kor", false},
        {1238, u"PER", 6, u"uitext_per", true},
        {1240, u"PTB", 7, u"uitext_ptb", false},
        {1242, u"RUS", 8, u"uitext_rus", false},
    }};
    return table;
}

const std::array<int, 11> &popupOrder()
{
    // Each id here is also a commandId in rows(), so the two lists change together: byCommand
    // returns null for an id without a row.
    static const std::array<int, 11> order{1228, 1236, 1234, 1224, 1226, 1230,
                                           1232, 1240, 1238, 1242, 1222};
    return order;
}

const LanguageRow *byCommand(int commandId)
{
    for (const LanguageRow &row : rows())
        if (row.commandId == commandId)
            return &row;
    return nullptr;
}

const LanguageRow *byCode(QStringView code)
{
    for (const LanguageRow &row : rows())
        if (code.compare(QStringView(row.code), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

const LanguageRow *byTextColumn(int textColumn)
{
    for (const LanguageRow &row : rows())
        if (row.textColumn == textColumn)
            return &row;
    return nullptr;
}

QString codeOf(int commandId)
{
    const LanguageRow *row = byCommand(commandId);
    // An id without a row falls back to "ENG" here, whereas packPath answers it with an empty
    // string.
    return QString::fromUtf16(row ? row->code : u"ENG");
}

int startupCommandFor(QStringView registryValue)
{
    // Only JPN, in either case, selects Japanese; an empty value or "FRA" starts in English.
    return registryValue.compare(u"JPN", Qt::CaseInsensitive) == 0 ? Japanese : English;
}

QString packPath(const QString &folder, int commandId)
{
    const LanguageRow *row = byCommand(commandId);
    if (!row)
        return {};
    // Packs are loadable modules named like the libraries they replace, with the
    // platform's own suffix.
    return QDir(folder).filePath(QString::fromUtf16(row->packName) + QStringLiteral(".so"));
}

bool isAvailable(const QString &folder, int commandId)
{
    // English counts as available without a look at the disk.
    if (commandId == English)
        return true;
    const QString path = packPath(folder, commandId);
    // An unknown id gives an empty path and so false; a folder bearing the pack's name does not
    // count either.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace LanguageTable
