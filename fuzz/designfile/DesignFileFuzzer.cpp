// Any bytes as a design file: the read either fails with a message or gives a design
// that can be written again and read back.

#include "document/DesignState.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/FakeDesignFileHost.h"
#include "document/designfile/MagTracks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    FakeDesignFileHost host;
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
