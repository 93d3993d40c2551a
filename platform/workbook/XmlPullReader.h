#pragma once

// A forward-only reader of an XML part, for the parts too large to be worth a tree (a
// worksheet, the shared strings): elements with their attributes and the text between
// them, decoded in place in the caller's buffer. The five predefined entities and
// character references are decoded, other entities kept as written; a DOCTYPE is
// skipped whole, so nothing it declares is ever fetched or expanded. A fault of form
// (a tag cut short, an end tag that does not match, elements left open) ends reading
// with an error.

#include <string_view>
#include <vector>

class XmlPullReader
{
public:
    enum class Token { StartElement, EndElement, Text, End, Error };

    // Reads [begin, end), which it changes as it decodes.
    XmlPullReader(char *begin, char *end);

    Token next();

    // The current element's name without its namespace prefix.
    std::string_view name() const { return m_localName; }
    bool nameIs(std::string_view name) const;
    // An attribute of the current start element by its full name; null when it has none.
    const char *attribute(std::string_view name) const;
    // The current text, decoded.
    std::string_view text() const { return m_text; }
    // Elements open around the current token; a start element counts itself.
    int depth() const { return int(m_open.size()); }
    // What was wrong when next() gave Error.
    const char *error() const { return m_error; }

private:
    struct Attribute
    {
        std::string_view name;
        const char *value;
    };

    Token fail(const char *what);
    Token startElement();
    Token endElement();
    // After "<?" or "<!": End when the markup gave nothing to report.
    Token skipMarkup();
    inline bool readName(std::string_view &name);
    bool skipPast(std::string_view terminator);
    inline void skipSpace();
    // Decodes [from, to) in place; the decoded text is never longer.
    std::string_view decode(char *from, char *to, bool attribute);

    char *m_at;
    char *m_end;
    std::vector<std::string_view> m_open;
    std::vector<Attribute> m_attributes;
    std::string_view m_localName;
    std::string_view m_text;
    const char *m_error = nullptr;
    bool m_closePending = false; // a self-closing element still owes its end
    bool m_sawRoot = false;
};
