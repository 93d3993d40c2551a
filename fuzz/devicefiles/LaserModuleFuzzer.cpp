// Any bytes as the device file section of a laser module (its serial, version,
// position, galvo and power values): every record reads back at its own size and a
// record written is the record read.

#include "simulators/printersdk/SimLaserModule.h"
#include "platform/win/IniFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_laser_%1.ini").arg(::getpid());
    {
        QFile file(path);
        const QByteArray bytes = QByteArray("[Laser]\n") + QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    const IniFile file(path);
    QStringList warnings;
    SimLaserModule module = SimLaserModule::read(file, QStringLiteral("Laser"), warnings);
    int32_t values[32] = {};
    for (int32_t item = 0; item < 256; ++item) {
        for (const int32_t count : {1, 4, 11, 17, 32}) {
            if (module.get(item, values, count) != 0)
                continue;
            QString details;
            int32_t again[32] = {};
            if (module.set(item, values, count, details) == 0
                && (module.get(item, again, count) != 0 || !std::equal(values, values + count, again)))
                std::abort();
        }
    }
    QFile::remove(path);
    return 0;
}
