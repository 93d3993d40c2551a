// Any bytes as a design file: the read either fails with a message or gives a design
// that can be written again and read back. The printer blocks of older files go
// through the program's own conversions.

#include "document/DesignState.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/MagTracks.h"
#include "printer/settings/PrinterSetupBuilds.h"

#include "FakeDesignFileHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The fake host with the conversions the program's design file host runs.
class ConvertingHost : public FakeDesignFileHost
{
public:
    void convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record) override
    {
        ConvertPrinterSetup(which, oldData, record);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ConvertingHost host;
    host.deviceType = size > 0 ? data[size - 1] % 8 : 0;
    DesignState state;
    MagTracks::ResetMagTracks(state);
    const DesignFileLoad load = DesignFile::read(bytes, state, host, [](ArchiveVersion) { return true; });
    if (!load.ok())
        return 0;
    DesignFile::apply(load, state, host);
    const QByteArray written = DesignFile::write(state, host);
    DesignState again;
    MagTracks::ResetMagTracks(again);
    if (!DesignFile::read(written, again, host, [](ArchiveVersion) { return true; }).ok())
        std::abort(); // what this program writes it must read
    return 0;
}
