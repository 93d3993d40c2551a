// Any bytes as the LF reader's settings file: every value comes back within its
// bounds (a name of at most 200 characters, a UID of at most 16 bytes, counts from 0
// to 1,000,000).

#include "fuzz/common/InputFile.h"
#include "platform/readers/LfReaderConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = FuzzInput::scratchPath("lf_reader") + ".ini";
    if (!FuzzInput::writeFile(path, data, size))
        return 0;
    const LfReaderConfig config = LfReaderConfig::read(path);
    for (const int count : {config.tagType, config.tagArrivesAfter, config.failReaderMode, config.failUidRequests,
                            config.failWrites}) {
        if (count < 0 || count > 1000000)
            std::abort();
    }
    if (config.reader.size() > 200 || config.uid.size() > 16 || config.journal.empty())
        std::abort();
    std::remove(path.c_str());
    return 0;
}
