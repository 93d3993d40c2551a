#pragma once

// Reads the reviewable text sources (resources/texts/*.tsv) for the text database
// build tool and checks them: exact header, twelve fields a row, every language
// filled, keys unique per table across files, valid UTF-8. Every fault is reported
// as "file:line: message" so the build stops pointing at the line to mend.

#include "foundation/texts/TextLanguages.h"

#include <array>
#include <string>
#include <vector>

struct TextSourceRow
{
    std::string key;
    std::array<std::string, TextLanguages::Count> texts;
    std::string file;
    int line = 0;
};

class TextSource
{
public:
    // Reads every file; a file's name chooses its table: "MsgString.<part>.tsv" or
    // "ResourceString.<part>.tsv". Returns false when any fault was found.
    bool read(const std::vector<std::string> &files);
    // Reads one file's content as if it were stored under that name.
    void readText(const std::string &fileName, const std::string &content);

    const std::vector<TextSourceRow> &messages() const { return m_messages; }
    const std::vector<TextSourceRow> &uiTexts() const { return m_uiTexts; }
    const std::vector<std::string> &errors() const { return m_errors; }

private:
    void readLine(const TextLanguages::Table &table, std::vector<TextSourceRow> &rows,
                  const std::string &file, int lineNumber, const std::string &line);
    void fail(const std::string &file, int line, const std::string &message);

    std::vector<TextSourceRow> m_messages;
    std::vector<TextSourceRow> m_uiTexts;
    std::vector<std::string> m_errors;
};

// The header line a table's source files start with.
std::string textSourceHeader(const TextLanguages::Table &table);
