#pragma once

// The text database's languages and table layout, shared by the loader and by the
// build tool that writes the database. Plain C++ so the build tool needs no Qt.

#include <array>
#include <string_view>

namespace TextLanguages {

inline constexpr int Count = 11;

// Language codes by UI language index; they name the text columns.
inline constexpr std::array<std::string_view, Count> Codes = {
    "eng", "kor", "chs", "cht", "fra", "esp", "per", "ptb", "rus", "jpn", "are"};

inline constexpr int English = 0;
inline constexpr int Japanese = 9;

// The two tables: name, key column, text column prefix (prefix + code = column).
struct Table
{
    std::string_view name;
    std::string_view keyColumn;
    std::string_view columnPrefix;
};

inline constexpr Table MessageTable{"MsgString", "msg_ID", "msgstr_"};
inline constexpr Table UiTextTable{"ResourceString", "str_ID", "str_"};

inline constexpr bool isValidIndex(int index) { return index >= 0 && index < Count; }

} // namespace TextLanguages
