// Any text as a number-format code, applied to a spread of values.

#include "platform/workbook/NumberFormatter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The first eight bytes become a double bit for bit, so NaN and infinity can turn up, and the rest
// is the format code in UTF-8. Exactly eight bytes give an empty code; fewer are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(double))
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const QString code = QString::fromUtf8(reinterpret_cast<const char *>(data + sizeof value), qsizetype(size - sizeof value));
    const NumberFormatter formatter(code);
    for (double v : {value, 0.0, -1.5, 44927.75, 1e300, 1e-300, 60.0, 2958465.99999})
        (void)formatter.format(v);
    (void)formatter.formatText(QStringLiteral("text"));
    return 0;
}
