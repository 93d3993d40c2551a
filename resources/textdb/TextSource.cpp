/*
 * Reads tab-separated text files into rows for two tables, checking them on the way.
 * TextSource::read() loads each file, readText() picks the table by the file name and splits the
 * lines, readLine() turns one line into a row, and a last pass looks for duplicate keys. Problems
 * are gathered through fail() instead of ending the run, so one run can show many of them; the
 * rows are complete only when read() returns true.
 */
#include "TextSource.h"

#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace {

// Empty fields are kept, also at the end: "a" followed by two tabs gives "a" and two empty fields,
// so a missing text still counts as a column.
std::vector<std::string> splitTabs(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool isValidUtf8(const std::string &text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        unsigned int codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            codePoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            codePoint = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            codePoint = c & 0x07;
        } else {
            // Stray continuation bytes, C0 and C1 (which could only start overlong forms), and F5
            // upwards.
            return false;
        }
        // The last byte of the sequence must still lie inside the text: C3 alone has i + extra = 1
        // with size 1 and is refused.
        if (i + extra >= text.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233,
            // which is U+00E9.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000)
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

bool hasOuterBlank(const std::string &text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

// UI text ids are decimal 32-bit integers, written without sign or blanks.
bool isDecimalId(const std::string &key)
{
    // INT_MAX has ten digits. Ten digits fit into long long, so 9999999999 is parsed and then
    // refused by the range test, not by overflow.
    if (key.empty() || key.size() > 10)
        return false;
    long long value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // from_chars stops at the first character that is no digit, so the end test refuses 12a; it
    // also accepts a minus, hence the separate test for one.
    return error == std::errc() && end == key.data() + key.size() && key[0] != '-' && value <= INT_MAX;
}

bool startsWith(const std::string &text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string &text, std::string_view suffix)
{
    return text.size() >= suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string textSourceHeader(const TextLanguages::Table &table)
{
    std::string header(table.keyColumn);
    for (std::string_view code : TextLanguages::Codes)
        header.append("\t").append(table.columnPrefix).append(code);
    return header;
}

bool TextSource::read(const std::vector<std::string> &files)
{
    for (const std::string &path : files) {
        // Binary mode keeps the line ends as they are in the file; readText() drops the carriage
        // return itself.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            fail(path, 0, "cannot open the file");
            continue;
        }
        std::ostringstream content;
        content << in.rdbuf();
        readText(path, content.str());
    }
    // Keys are unique per table across all files: a second row would silently
    // replace the first one's texts at load time.
    auto checkUnique = [this](const std::vector<TextSourceRow> &rows) {
        // The pointers into the rows stay valid because the check runs after all files are read
        // and adds no rows. emplace keeps the first row, so a third duplicate is reported against
        // the first as well.
        std::unordered_map<std::string, const TextSourceRow *> seen;
        for (const TextSourceRow &row : rows) {
            const auto [it, inserted] = seen.emplace(row.key, &row);
            if (!inserted)
                fail(row.file, row.line, "key " + row.key + " is already defined at "
                                             + it->second->file + ":" + std::to_string(it->second->line));
        }
    };
    checkUnique(m_messages);
    checkUnique(m_uiTexts);
    return m_errors.empty();
}

void TextSource::readText(const std::string &fileName, const std::string &content)
{
    const std::string base = std::filesystem::path(fileName).filename().string();
    const TextLanguages::Table *table = nullptr;
    std::vector<TextSourceRow> *rows = nullptr;
    if (startsWith(base, std::string(TextLanguages::MessageTable.name) + ".") && endsWith(base, ".tsv")) {
        table = &TextLanguages::MessageTable;
        rows = &m_messages;
    } else if (startsWith(base, std::string(TextLanguages::UiTextTable.name) + ".") && endsWith(base, ".tsv")) {
        table = &TextLanguages::UiTextTable;
        rows = &m_uiTexts;
    } else {
        fail(fileName, 0, "the file name must be MsgString.<name>.tsv or ResourceString.<name>.tsv");
        return;
    }

    const std::string header = textSourceHeader(*table);
    bool headerSeen = false;
    int lineNumber = 0;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Removed before the other tests, or a byte order mark would keep the first line from
        // matching the header or being seen as a comment.
        if (lineNumber == 1 && startsWith(line, "\xEF\xBB\xBF"))
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Skipped lines are still counted, so reported numbers match the file. A row whose key
        // starts with # is skipped as well.
        if (line.empty() || line[0] == '#')
            continue;
        if (!headerSeen) {
            // Set even when the header is wrong: that is reported once and the rows below are
            // still checked.
            headerSeen = true;
            if (line != header)
                fail(fileName, lineNumber, "the header must read: " + header);
            continue;
        }
        readLine(*table, *rows, fileName, lineNumber, line);
    }
    if (!headerSeen)
        fail(fileName, lineNumber, "no header line");
}

void TextSource::readLine(const TextLanguages::Table &table, std::vector<TextSourceRow> &rows,
                          const std::string &file, int lineNumber, const std::string &line)
{
    if (!isValidUtf8(line)) {
        fail(file, lineNumber, "the line is not valid UTF-8");
        return;
    }
    const std::vector<std::string> fields = splitTabs(line);
    constexpr size_t expected = TextLanguages::Count + 1;
    if (fields.size() != expected) {
        fail(file, lineNumber, "expected " + std::to_string(expected) + " tab-separated fields, found "
                                   + std::to_string(fields.size()));
        return;
    }
    TextSourceRow row;
    row.key = fields[0];
    row.file = file;
    row.line = lineNumber;
    if (row.key.empty() || hasOuterBlank(row.key)) {
        fail(file, lineNumber, "the key is empty or has blanks around it");
        return;
    }
    // Compared by address, so the caller must pass the shared table object and not a copy.
    if (&table == &TextLanguages::UiTextTable && !isDecimalId(row.key)) {
        fail(file, lineNumber, "the id " + row.key + " is not a decimal number");
        return;
    }
    // Each empty column is reported, not just the first, but the row is then left out.
    bool complete = true;
    for (int i = 0; i < TextLanguages::Count; ++i) {
        row.texts[i] = fields[i + 1];
        if (row.texts[i].empty()) {
            fail(file, lineNumber, "key " + row.key + ": column " + std::string(table.columnPrefix)
                                       + std::string(TextLanguages::Codes[i]) + " is empty");
            complete = false;
        }
    }
    if (complete)
        rows.push_back(std::move(row));
}

void TextSource::fail(const std::string &file, int line, const std::string &message)
{
    m_errors.push_back(file + ":" + std::to_string(line) + ": " + message);
}
