// Feeds arbitrary bytes to every reader of the print queue's records and encoding
// set-ups: each must refuse or read without touching memory outside the payload, and
// what it reads must pack and read back the same.

#include "encoding/EncodingRecords.h"
#include "printqueue/ProtocolRecords.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));

    if (auto fields = ProtocolRecords::readFieldInfo(payload); fields.ok()) {
        if (ProtocolRecords::packFieldInfo(*fields) != payload)
            std::abort();
    }
    if (auto values = ProtocolRecords::readFieldData(payload); values.ok()) {
        if (ProtocolRecords::packFieldData(*values) != payload)
            std::abort();
    }
    if (auto path = ProtocolRecords::readDocInfo(payload); path.ok()) {
        if (ProtocolRecords::packDocInfo(*path) != payload)
            std::abort();
    }
    (void)ProtocolRecords::readPrintResult(payload);
    (void)ProtocolRecords::readTerminate(payload);
    (void)ProtocolRecords::readEngineAnnounce(payload);
    (void)ProtocolRecords::readInt(payload);

    if (auto enc = EncodingRecords::readEncInfo(payload); enc.ok()) {
        auto again = EncodingRecords::readEncInfo(EncodingRecords::packEncInfo(*enc));
        if (!again.ok() || !(*again == *enc))
            std::abort();
    }
    if (auto ms = EncodingRecords::readMsInfo(payload); ms.ok()) {
        const QByteArray packed = EncodingRecords::packMsInfo(*ms);
        auto again = EncodingRecords::readMsInfo(packed);
        if (!again.ok() || EncodingRecords::packMsInfo(*again) != packed)
            std::abort();
    }
    return 0;
}
