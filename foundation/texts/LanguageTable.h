#pragma once

// The eleven user-interface languages: the ribbon's language command, the code stored
// in the registry options, the text database column it reads and the language pack
// that carries its dialogs and menus. A language is offered only when its pack is in
// the program folder; English is always offered.

#include <QString>
#include <QStringView>

#include <array>

struct LanguageRow
{
    int commandId;           // the language command; commandId + 1 is its large icon
    const char16_t *code;    // registry value and text column suffix, upper case
    int textColumn;          // the UI language index of the text tables
    const char16_t *packName; // the pack's file name without the platform suffix
    bool rightToLeft;
};

namespace LanguageTable {

inline constexpr int English = 1228;
inline constexpr int Japanese = 1234;

const std::array<LanguageRow, 11> &rows();

// The order of the language popup.
const std::array<int, 11> &popupOrder();

// nullptr when the command or code is not a language (codes compare case-insensitively).
const LanguageRow *byCommand(int commandId);
const LanguageRow *byCode(QStringView code);
const LanguageRow *byTextColumn(int textColumn);

// The pack's path in the given folder ("" for a command that is not a language).
QString packPath(const QString &folder, int commandId);

// The registry code of a command; "ENG" for any command that is not a language.
QString codeOf(int commandId);
// The start-up language a stored registry value selects: Japanese for "JPN" in any
// letter case, English for everything else (other languages are chosen by command).
int startupCommandFor(QStringView registryValue);

// Whether the language can be chosen: English always, the others when their pack exists.
bool isAvailable(const QString &folder, int commandId);

} // namespace LanguageTable
