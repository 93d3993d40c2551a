#pragma once

// The user-interface languages by ribbon command: registry code, text column index,
// resource library and layout direction. The odd id after each command is the same
// language's large icon.

#include <QString>
#include <QStringView>

struct LanguageInfo
{
    int command;
    const char16_t *code;    // value of the registry option Language
    int textIndex;           // UI language index of the text database
    const char16_t *library; // language pack in the program folder
    bool rightToLeft;
};

namespace LanguageTable {

constexpr int English = 1228;
constexpr int Japanese = 1234;

// The row of a command, or nullptr for a command that is not a language.
const LanguageInfo *find(int command);
// The registry code of a command; "ENG" for any command not in the table.
QString codeOf(int command);
// The start-up language a registry value selects: Japanese for "JPN" in any letter
// case, English for everything else (other languages are chosen only by command).
int startupCommandFor(QStringView registryValue);

const LanguageInfo *begin();
const LanguageInfo *end();

} // namespace LanguageTable
