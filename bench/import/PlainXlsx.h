#pragma once

// The first sheet of an .xlsx workbook read the common way, sharing no code with the
// program: the package opened with libzip, the workbook, its relations, the shared
// strings and the sheet parsed with pugixml; each cell's shown text is its shared or
// inline string, or its stored value. Rows of UTF-8 cells, column A first.

#include <pugixml.hpp>
#include <zip.h>

#include <string>
#include <vector>

namespace PlainXlsx {

inline bool entry(zip_t *archive, const std::string &name, std::string &bytes)
{
    zip_stat_t stat;
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return false;
    zip_file_t *file = zip_fopen(archive, name.c_str(), 0);
    if (!file)
        return false;
    bytes.resize(size_t(stat.size));
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    return read == zip_int64_t(stat.size);
}

inline bool parse(pugi::xml_document &document, const std::string &bytes)
{
    return document.load_buffer(bytes.data(), bytes.size());
}

// The text of an <si> or <is>: its own <t>, or its runs' <t> joined.
inline std::string stringItem(const pugi::xml_node &item)
{
    if (const pugi::xml_node t = item.child("t"))
        return t.text().get();
    std::string text;
    for (const pugi::xml_node &run : item.children("r"))
        text += run.child("t").text().get();
    return text;
}

inline int columnOf(const char *reference)
{
    int column = 0;
    for (; *reference >= 'A' && *reference <= 'Z'; ++reference)
        column = column * 26 + (*reference - 'A' + 1);
    return column;
}

inline bool readFirstSheet(const std::string &path, std::vector<std::vector<std::string>> &rows)
{
    int error = 0;
    zip_t *archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return false;
    std::string bytes;
    pugi::xml_document workbook;
    pugi::xml_document relations;
    bool ok = entry(archive, "xl/workbook.xml", bytes) && parse(workbook, bytes)
           && entry(archive, "xl/_rels/workbook.xml.rels", bytes) && parse(relations, bytes);
    std::string sheetPath;
    if (ok) {
        const std::string id = workbook.child("workbook").child("sheets").child("sheet").attribute("r:id").value();
        for (const pugi::xml_node &relation : relations.child("Relationships").children("Relationship")) {
            if (id == relation.attribute("Id").value()) {
                const std::string target = relation.attribute("Target").value();
                sheetPath = target.rfind('/', 0) == 0 ? target.substr(1) : "xl/" + target;
            }
        }
        ok = !sheetPath.empty();
    }
    std::vector<std::string> shared;
    if (ok && entry(archive, "xl/sharedStrings.xml", bytes)) {
        pugi::xml_document strings;
        ok = parse(strings, bytes);
        for (const pugi::xml_node &item : strings.child("sst").children("si"))
            shared.push_back(stringItem(item));
    }
    pugi::xml_document sheet;
    ok = ok && entry(archive, sheetPath, bytes) && parse(sheet, bytes);
    zip_close(archive);
    if (!ok)
        return false;
    std::string().swap(bytes);

    rows.clear();
    for (const pugi::xml_node &row : sheet.child("worksheet").child("sheetData").children("row")) {
        const size_t number = size_t(row.attribute("r").as_uint());
        if (number == 0)
            continue;
        if (rows.size() < number)
            rows.resize(number);
        std::vector<std::string> &cells = rows[number - 1];
        for (const pugi::xml_node &cell : row.children("c")) {
            const int column = columnOf(cell.attribute("r").value());
            if (column <= 0)
                continue;
            if (cells.size() < size_t(column))
                cells.resize(size_t(column));
            const std::string type = cell.attribute("t").value();
            if (type == "s") {
                const size_t index = size_t(cell.child("v").text().as_uint());
                cells[size_t(column) - 1] = index < shared.size() ? shared[index] : std::string();
            } else if (type == "inlineStr") {
                cells[size_t(column) - 1] = stringItem(cell.child("is"));
            } else {
                cells[size_t(column) - 1] = cell.child("v").text().get();
            }
        }
    }
    return true;
}

// The size of every part of the package unpacked, as its zip directory gives it; -1 when
// the package cannot be opened.
inline long long unpackedBytes(const std::string &path)
{
    zip_t *archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    if (!archive)
        return -1;
    long long total = 0;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            total += (long long)stat.size;
    }
    zip_close(archive);
    return total;
}

} // namespace PlainXlsx
