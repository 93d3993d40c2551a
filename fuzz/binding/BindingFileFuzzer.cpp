// Any bytes as a binding file: the entries read without failing, hold no line feed,
// and saving and reading them again gives each entry trimmed, an empty one as "NULL".

#include "import/ImportBindingData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList entries = ImportBindingData::parseBindingFile(bytes);
    QStringList expected;
    for (const QString &entry : entries) {
        if (entry.contains(QLatin1Char('\n')))
            __builtin_trap();
        const QString kept = entry.trimmed();
        expected.append(kept.isEmpty() ? QStringLiteral("NULL") : kept);
    }
    if (ImportBindingData::parseBindingFile(ImportBindingData::formatBindingFile(entries)) != expected)
        __builtin_trap();
    return 0;
}
