// Any bytes as a worksheet part: the sheet reader either refuses them with a message
// or gives cells whose every shown text can be taken; the XML reader under it walks
// the same bytes to their end or to an error, never past the buffer.

#include "platform/workbook/XlsxSheet.h"
#include "platform/workbook/XlsxStyles.h"
#include "platform/workbook/XmlPullReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A styles part with a date, an era date and a Korean time, so formatted cells occur.
const char kStyles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"3\">"
    "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"[$-411]ggge&quot;\xE5\xB9\xB4&quot;\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"[$-412]AM/PM h:mm\"/></numFmts>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs>"
    "</styleSheet>";

void walk(QByteArray bytes)
{
    XmlPullReader reader(bytes.data(), bytes.data() + bytes.size());
    for (;;) {
        const XmlPullReader::Token token = reader.next();
        if (token == XmlPullReader::Token::End || token == XmlPullReader::Token::Error)
            return;
        if (token == XmlPullReader::Token::StartElement)
            (void)reader.attribute("r");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    walk(bytes);

    static const auto styles = std::make_shared<const XlsxStyles>(XlsxStyles::parse(QByteArray(kStyles)));
    static const auto strings =
        std::make_shared<const std::vector<QString>>(std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")});
    // With a limit: a refused sheet keeps no cells, one read keeps no more than the limit.
    constexpr qint64 kMostCells = 1000;
    (void)XlsxSheet::dimensionRefusal(bytes, kMostCells, bytes.size());
    if (Result<XlsxSheet> limited = XlsxSheet::parse(bytes, QStringLiteral("Sheet1"), strings, styles, kMostCells)) {
        if (qint64(limited->cells().size()) > kMostCells || (!limited->refusal().isEmpty() && !limited->cells().empty()))
            __builtin_trap();
    }
    Result<XlsxSheet> sheet = XlsxSheet::parse(bytes, QStringLiteral("Sheet1"), strings, styles);
    if (!sheet)
        return 0;
    (void)sheet->usedRange();
    for (const XlsxCell &cell : sheet->cells()) {
        (void)sheet->shownText(cell);
        (void)sheet->cell(cell.column(), cell.row());
    }
    return 0;
}
