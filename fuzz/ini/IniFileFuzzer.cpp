// Any bytes as a settings file: every section and key reads without failing, a write
// is either refused or reads back as written, and a section can be deleted.

#include "platform/win/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QString fuzzPath()
{
    static QTemporaryDir folder;
    return folder.path() + QStringLiteral("/fuzz.ini");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    const QStringList sections = ini.sectionNames();
    for (const QString &section : sections.mid(0, 16)) {
        for (const QString &key : ini.keyNames(section).mid(0, 16))
            ini.getString(section, key, QStringLiteral("default"), 64);
    }
    if (ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("Value"))
        && ini.getString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QString(), 64) != QStringLiteral("Value"))
        __builtin_trap();
    if (!sections.isEmpty())
        ini.deleteSection(sections.first());
    return 0;
}
