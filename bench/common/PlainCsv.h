#pragma once

// A comma-separated file read the common way, sharing no code with the program: quoted
// cells may hold commas, doubled quotes and line breaks; records end at LF, CR LF or
// CR; a UTF-8 byte-order mark is dropped; unquoted cells lose their surrounding blanks.
// Bytes stay as they are (UTF-8 in, UTF-8 out).

#include <cstdio>
#include <string>
#include <vector>

namespace PlainCsv {

inline bool read(const std::string &path, std::vector<std::vector<std::string>> &rows)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string bytes;
    char buffer[1 << 16];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);

    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const size_t end = bytes.size();
    const auto trimmed = [](std::string cell) {
        const size_t first = cell.find_first_not_of(" \t");
        if (first == std::string::npos)
            return std::string();
        return cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
    };
    rows.clear();
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false;
    while (at < end) {
        const char c = bytes[at++];
        if (quoted) {
            if (c == '"') {
                if (at < end && bytes[at] == '"') {
                    cell += '"';
                    ++at;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == '"' && cell.find_first_not_of(" \t") == std::string::npos) {
            cell.clear();
            quoted = true;
        } else if (c == ',') {
            record.push_back(trimmed(std::move(cell)));
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && at < end && bytes[at] == '\n')
                ++at;
            record.push_back(trimmed(std::move(cell)));
            cell.clear();
            rows.push_back(std::move(record));
            record.clear();
        } else {
            cell += c;
        }
    }
    if (quoted)
        return false;
    if (!cell.empty() || !record.empty()) {
        record.push_back(trimmed(std::move(cell)));
        rows.push_back(std::move(record));
    }
    return true;
}

} // namespace PlainCsv
