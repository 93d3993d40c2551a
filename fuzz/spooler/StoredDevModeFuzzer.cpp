// Any bytes as a printer's stored settings (its DEVMODE file in the spooler's store):
// the spooler hands out a DEVMODE of the printer's size, damaged or not, and the
// exchange with the design's printer settings record takes it and writes it back.

#include "document/DocDevMode.h"
#include "simulators/spooler/Spooler.h"
#include "printer/CDevChasm.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

Spooler::Config fuzzConfig()
{
    // A new folder for every run, removed when it ends: a folder an earlier run left under
    // the same process number would hand this one its stale store and drivers.
    static QTemporaryDir made(QDir::tempPath() + QStringLiteral("/fuzz_spooler_XXXXXX"));
    if (!made.isValid())
        std::abort();
    const QString folder = made.path();
    QDir().mkpath(folder + QStringLiteral("/store"));
    QDir().mkpath(folder + QStringLiteral("/drivers"));
    return {TestPaths::printerSimIni(), folder + QStringLiteral("/store"),
            folder + QStringLiteral("/drivers")};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const Spooler::Config config = fuzzConfig();
    Spooler &spooler = Spooler::instance();
    spooler.configure(config);
    const QList<SpoolerPrinter> printers = spooler.printers();
    if (printers.isEmpty())
        std::abort(); // the program's own device file lists printers
    const SpoolerPrinter &printer = printers[data[0] % printers.size()];
    if (printer.storeName.isEmpty())
        return 0;
    const QString path = QDir(config.storeFolder).filePath(printer.storeName);
    {
        QFile file(path);
        const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    const std::optional<QByteArray> devMode = spooler.currentDevMode(printer.name);
    if (!devMode || devMode->size() != spooler.devModeSize(printer.name))
        std::abort();
    std::unique_ptr<CDevChasm> chasm;
    if (CDevChasm::CreateFromGlobal(printer.name, chasm, *devMode)) {
        DocDevMode record;
        CDevChasm::GetDocDevMode(*chasm, record);
        CDevChasm::SetDocDevMode(*chasm, record);
        QByteArray back = *devMode;
        if (CDevChasm::CopyToGlobal(*chasm, back) && !spooler.writeDevMode(printer.name, back))
            std::abort(); // a DEVMODE the spooler handed out goes back
    }
    QFile::remove(path);
    return 0;
}
