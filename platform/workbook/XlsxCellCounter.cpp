#include "platform/workbook/XlsxCellCounter.h"

#include <optional>
#include <string_view>

namespace {

// The longest markup kept across blocks: a start tag's name is far shorter, and a
// comment or CDATA section longer than this is looked through for its end in the next.
constexpr qsizetype kMostCarried = 4096;

bool isNameEnd(char c)
{
    return c == ' ' || c == '/' || c == '>' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

qsizetype XlsxCellCounter::scan(const char *data, qsizetype size)
{
    const std::string_view text(data, size_t(size));
    size_t at = 0;
    for (;;) {
        const size_t open = text.find('<', at);
        if (open == std::string_view::npos)
            return size;
        const std::string_view rest = text.substr(open);
        // A markup whose end lies in another block waits for it.
        const auto skipTo = [&](std::string_view start, std::string_view end) -> std::optional<size_t> {
            if (rest.size() < start.size())
                return rest == start.substr(0, rest.size()) ? std::nullopt : std::optional<size_t>(open + 1);
            if (rest.substr(0, start.size()) != start)
                return open + 1;
            const size_t close = text.find(end, open + start.size());
            return close == std::string_view::npos ? std::nullopt : std::optional<size_t>(close + end.size());
        };
        if (rest.size() < 3)
            return qsizetype(open);
        if (rest[1] == '!' || rest[1] == '?') {
            std::optional<size_t> next;
            if (rest[1] == '?')
                next = skipTo("<?", "?>");
            else if (rest.size() >= 3 && rest[2] == '-')
                next = skipTo("<!--", "-->");
            else if (rest.size() >= 3 && rest[2] == '[')
                next = skipTo("<![CDATA[", "]]>");
            else
                next = skipTo("<!", ">");
            if (!next)
                return qsizetype(open);
            at = *next;
            continue;
        }
        if (rest[1] == '/') {
            at = open + 2;
            continue;
        }
        // A start tag: its name up to where it ends, the prefix set aside.
        size_t end = open + 1;
        while (end < text.size() && !isNameEnd(text[end]))
            ++end;
        if (end == text.size())
            return qsizetype(open);
        std::string_view name = text.substr(open + 1, end - open - 1);
        if (const size_t colon = name.rfind(':'); colon != std::string_view::npos)
            name = name.substr(colon + 1);
        if (name == "c")
            ++m_cells;
        at = end;
    }
}

void XlsxCellCounter::feed(QByteArrayView block)
{
    if (m_carry.isEmpty()) {
        const qsizetype used = scan(block.data(), block.size());
        m_carry = QByteArray(block.data() + used, block.size() - used);
    } else {
        m_carry.append(block);
        const qsizetype used = scan(m_carry.constData(), m_carry.size());
        m_carry.remove(0, used);
    }
    // A markup that never ends is not kept growing: what it hides is not cells of the
    // sheet, and the reading of the part finds the fault.
    if (m_carry.size() > kMostCarried + block.size())
        m_carry.remove(0, m_carry.size() - kMostCarried);
}
