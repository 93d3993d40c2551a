/*
 * Reads XML from a caller's buffer one token at a time, without building a tree. next() looks at
 * the character at m_at and passes tags and other markup to a helper, which moves m_at past what
 * it read and leaves the name, text or attributes in members. Text and attribute values are
 * decoded in place, so the buffer is changed by reading and must outlive the views and pointers
 * handed out. The stack m_open checks that tags match and tells whether the position is inside the
 * root. The first error ends the reading for good.
 */
#include "platform/workbook/XmlPullReader.h"

#include <array>
#include <cstring>

namespace {

// What each byte can be, looked up once per byte in the loops that scan names and space.
enum CharClass : unsigned char { NameChar = 1, Space = 2 };

// Bytes from 0x80 up count as name characters, so UTF-8 names pass whole, and so does the colon of
// a prefix. A zero byte ends a name.
constexpr auto charClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        const bool delimiter = c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'' || c == 0;
        classes[size_t(c)] = space ? Space : delimiter ? 0 : NameChar;
    }
    return classes;
}();

inline bool isSpace(char c)
{
    return charClasses[static_cast<unsigned char>(c)] == Space;
}

inline bool isNameChar(char c)
{
    return charClasses[static_cast<unsigned char>(c)] == NameChar;
}

// Names are a few letters: a loop is quicker than a library call.
inline bool same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

std::string_view localName(std::string_view name)
{
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == ':')
            return name.substr(i + 1);
    return name;
}

// The first `wanted` in [from, end), or end: spans between markup are short, and a loop
// is quicker on them than a library call.
inline char *find(char *from, char *end, char wanted)
{
    while (from < end && *from != wanted)
        ++from;
    return from;
}

// A character reference's code point written as UTF-8 at `out`; the number of bytes, 0
// when the reference is not one.
int encodeReference(std::string_view digits, char *out)
{
    // Only a lower-case x marks hexadecimal, as XML has it.
    const bool hex = !digits.empty() && digits[0] == 'x';
    if (hex)
        digits.remove_prefix(1);
    // Eight digits at most keep the sum within 32 bits, even for FFFFFFFF, so the range test below
    // sees the true number.
    if (digits.empty() || digits.size() > 8)
        return 0;
    unsigned long code = 0;
    for (char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            return 0;
        code = code * (hex ? 16 : 10) + unsigned(value);
    }
    // Zero, surrogates and numbers beyond Unicode are not characters; 0 makes decode leave the
    // reference as it was written.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    // For example 233 (0xE9) becomes C3 A9: the upper bits 3 go into the first byte, the lower six
    // bits 0x29 into the second.
    if (code < 0x800) {
        out[0] = char(0xC0 | (code >> 6));
        out[1] = char(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = char(0xE0 | (code >> 12));
        out[1] = char(0x80 | ((code >> 6) & 0x3F));
        out[2] = char(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (code >> 18));
    out[1] = char(0x80 | ((code >> 12) & 0x3F));
    out[2] = char(0x80 | ((code >> 6) & 0x3F));
    out[3] = char(0x80 | (code & 0x3F));
    return 4;
}

struct Entity
{
    std::string_view name;
    char character;
};

constexpr Entity predefinedEntities[] = {
    {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''},
};

} // namespace

XmlPullReader::XmlPullReader(char *begin, char *end) : m_at(begin), m_end(end)
{
    // A byte order mark is not text.
    if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
        m_at += 3;
}

// Moving to the end stops any further scanning, and m_error makes later calls of next() return
// Error again.
XmlPullReader::Token XmlPullReader::fail(const char *what)
{
    m_error = what;
    m_at = m_end;
    return Token::Error;
}

inline void XmlPullReader::skipSpace()
{
    while (m_at < m_end && isSpace(*m_at))
        ++m_at;
}

// Also fails when the name runs up to the end of the buffer, since a tag needs at least one more
// character after it.
inline bool XmlPullReader::readName(std::string_view &name)
{
    char *const start = m_at;
    while (m_at < m_end && isNameChar(*m_at))
        ++m_at;
    name = std::string_view(start, size_t(m_at - start));
    return !name.empty() && m_at < m_end;
}

XmlPullReader::Token XmlPullReader::next()
{
    if (m_error)
        return Token::Error;
    // Second half of an element such as <c/>: its start was returned by the previous call.
    // m_localName still holds its name, so the end token needs no parsing.
    if (m_closePending) {
        m_closePending = false;
        m_open.pop_back();
        return Token::EndElement;
    }
    while (m_at < m_end) {
        if (*m_at != '<') {
            char *const start = m_at;
            m_at = find(m_at, m_end, '<');
            // Text outside the root element is only layout.
            if (m_open.empty())
                continue;
            // One element's text can arrive in several tokens: a<!-- x -->b gives "a" and then
            // "b", so a caller has to join them.
            m_text = decode(start, m_at, false);
            return Token::Text;
        }
        if (m_at + 1 >= m_end)
            return fail("Unexpected end of data");
        const char after = m_at[1];
        if (after == '/')
            return endElement();
        if (after == '?' || after == '!') {
            // Declarations, instructions and comments give nothing; CDATA gives text.
            const Token token = skipMarkup();
            // From skipMarkup, End means only that there is nothing to report; the real end of the
            // document is decided after the loop.
            if (token == Token::End)
                continue;
            return token;
        }
        return startElement();
    }
    if (!m_open.empty())
        return fail("Unexpected end of data: an element is not closed");
    if (!m_sawRoot)
        return fail("No document element found");
    return Token::End;
}

bool XmlPullReader::skipPast(std::string_view terminator)
{
    const std::string_view rest(m_at, size_t(m_end - m_at));
    const size_t found = rest.find(terminator);
    if (found == std::string_view::npos)
        return false;
    m_at += found + terminator.size();
    return true;
}

XmlPullReader::Token XmlPullReader::startElement()
{
    ++m_at; // <
    std::string_view qualified;
    if (!readName(qualified))
        return fail("Error parsing start element tag");
    m_attributes.clear();
    for (;;) {
        skipSpace();
        if (m_at >= m_end)
            return fail("Unexpected end of data in a start element tag");
        if (*m_at == '>') {
            ++m_at;
            // The name is kept with its prefix, as the end tag must repeat it in full. The view
            // stays good because decoding writes only within text and values, never over names.
            m_open.push_back(qualified);
            break;
        }
        if (*m_at == '/') {
            if (m_at + 1 >= m_end || m_at[1] != '>')
                return fail("Error parsing start element tag");
            m_at += 2;
            // Open for its start token only: the end follows at once.
            m_open.push_back(qualified);
            m_closePending = true;
            break;
        }
        std::string_view attributeName;
        if (!readName(attributeName))
            return fail("Error parsing attribute name");
        skipSpace();
        if (m_at >= m_end || *m_at != '=')
            return fail("Attribute value is missing");
        ++m_at;
        skipSpace();
        if (m_at >= m_end || (*m_at != '"' && *m_at != '\''))
            return fail("Attribute value is not quoted");
        const char quote = *m_at++;
        char *const valueStart = m_at;
        char *const valueEnd = find(m_at, m_end, quote);
        // find returns the end when the quote is missing, so a value can never run past the
        // buffer.
        if (valueEnd == m_end)
            return fail("Attribute value is not closed");
        m_at = valueEnd + 1;
        const std::string_view value = decode(valueStart, valueEnd, true);
        // Decoding never lengthens a value, so the terminator lands on the closing quote at the
        // latest, and m_at is already past that. It makes the value a C string without a copy.
        const_cast<char *>(value.data())[value.size()] = 0; // over the closing quote or earlier
        m_attributes.push_back({attributeName, value.data()});
    }
    m_sawRoot = true;
    m_localName = localName(qualified);
    return Token::StartElement;
}

XmlPullReader::Token XmlPullReader::endElement()
{
    m_at += 2; // </
    std::string_view qualified;
    if (!readName(qualified))
        return fail("Error parsing end element tag");
    skipSpace();
    if (m_at >= m_end || *m_at != '>')
        return fail("Error parsing end element tag");
    ++m_at;
    // An empty stack means an end tag with nothing open. Comparing full names makes <x:a></a> a
    // mismatch.
    if (m_open.empty() || !same(m_open.back(), qualified))
        return fail("Start-end tags mismatch");
    m_open.pop_back();
    m_localName = localName(qualified);
    return Token::EndElement;
}

XmlPullReader::Token XmlPullReader::skipMarkup()
{
    const std::string_view rest(m_at, size_t(m_end - m_at));
    if (rest.substr(0, 2) == "<?") {
        m_at += 2;
        return skipPast("?>") ? Token::End : fail("Error parsing document declaration or processing instruction");
    }
    if (rest.substr(0, 4) == "<!--") {
        // The opening is passed before the search, so its dashes cannot count as part of the
        // closing: <!--> is still an open comment.
        m_at += 4;
        return skipPast("-->") ? Token::End : fail("Error parsing comment");
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
        m_at += 9;
        char *const start = m_at;
        if (!skipPast("]]>"))
            return fail("Error parsing CDATA section");
        if (m_open.empty())
            return Token::End;
        // The text is handed out undecoded, since an ampersand is an ordinary character in CDATA.
        // The 3 takes off the closing "]]>", which skipPast has already passed.
        m_text = std::string_view(start, size_t(m_at - 3 - start));
        return Token::Text;
    }
    if (rest.substr(0, 9) == "<!DOCTYPE") {
        // Skipped with its internal subset; quoted text may hold brackets.
        m_at += 9;
        // In <!DOCTYPE a [<!ENTITY b "]>">]> the quoted "]>" is jumped over, the next > is ignored
        // at depth 1, and the last one ends the declaration at depth 0.
        int brackets = 0;
        while (m_at < m_end) {
            const char c = *m_at++;
            if (c == '"' || c == '\'') {
                char *const close = static_cast<char *>(std::memchr(m_at, c, size_t(m_end - m_at)));
                if (!close)
                    break;
                m_at = close + 1;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return Token::End;
            }
        }
        return fail("Error parsing document type declaration");
    }
    return fail("Unrecognized tag");
}

// Rewrites [from, to) in place and returns the shortened view. This works because write never
// overtakes read: each reference is longer than the bytes it stands for. Output is not read again,
// so "&amp;lt;" gives "&lt;" and not "<".
std::string_view XmlPullReader::decode(char *from, char *to, bool attribute)
{
    char *read = from;
    // Most text has nothing to decode: find the first character that needs it.
    while (read < to && *read != '&' && *read != '\r' && !(attribute && isSpace(*read)))
        ++read;
    if (read == to)
        return std::string_view(from, size_t(to - from));
    char *write = read;
    while (read < to) {
        const char c = *read;
        if (c == '&') {
            const char *const semicolon = static_cast<const char *>(std::memchr(read, ';', size_t(to - read)));
            // 11 is the longest reference encodeReference can accept: "&#x" and eight digits put
            // the semicolon at offset 11. Anything longer is kept as plain text.
            if (semicolon && semicolon - read <= 11) {
                const std::string_view name(read + 1, size_t(semicolon - read - 1));
                if (!name.empty() && name[0] == '#') {
                    // The digits are fully read before the first byte is written, so output may
                    // overlap them.
                    if (const int length = encodeReference(name.substr(1), write)) {
                        write += length;
                        read = const_cast<char *>(semicolon) + 1;
                        continue;
                    }
                } else {
                    bool known = false;
                    for (const Entity &entity : predefinedEntities) {
                        if (entity.name == name) {
                            *write++ = entity.character;
                            read = const_cast<char *>(semicolon) + 1;
                            known = true;
                            break;
                        }
                    }
                    // An unknown name falls through to the plain copy below, so "&foo;" stays as
                    // it is, even if a DOCTYPE declared it.
                    if (known)
                        continue;
                }
            }
            *write++ = *read++;
        } else if (c == '\r') {
            // Line ends read as one line feed.
            *write++ = attribute ? ' ' : '\n';
            // "\r\n" counts as one line end: the feed after the return is dropped, giving one "\n"
            // in text or one space in an attribute.
            ++read;
            if (read < to && *read == '\n')
                ++read;
        } else if (attribute && isSpace(c)) {
            *write++ = ' ';
            ++read;
        } else {
            *write++ = *read++;
        }
    }
    return std::string_view(from, size_t(write - from));
}

bool XmlPullReader::nameIs(std::string_view name) const
{
    return same(m_localName, name);
}

// Names are compared with their prefix, unlike in nameIs: r:id is found as "r:id" and not as "id".
// Null means the attribute is absent, while a present but empty one gives "". The list is replaced
// at the next start tag, not at an end tag.
const char *XmlPullReader::attribute(std::string_view name) const
{
    for (const Attribute &attribute : m_attributes)
        if (same(attribute.name, name))
            return attribute.value;
    return nullptr;
}
