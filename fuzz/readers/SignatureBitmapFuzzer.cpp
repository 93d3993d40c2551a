// Any bytes as the bitmap the signature pad leaves: the conversion to the grey 24-bit
// copy never reads or writes outside either file's data, and a copy it reports whole
// is a 24-bit bitmap of the size its header gives.

#include "fuzz/common/InputFile.h"
#include "plugins/sigpad/SignatureBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readAll(const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    return bytes;
}

uint32_t u32At(const std::vector<uint8_t> &bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string source = FuzzInput::scratchPath("sigpad") + ".bmp";
    static const std::string target = FuzzInput::scratchPath("sigpad") + "_24.bmp";
    if (!FuzzInput::writeFile(source, data, size))
        return 0;
    if (ConvertSignatureBitmap(source.c_str(), target.c_str()) == 1) {
        const std::vector<uint8_t> copy = readAll(target);
        if (copy.size() < 54 || copy[0] != 'B' || copy[1] != 'M' || u32At(copy, 2) != copy.size()
            || (u32At(copy, 28) & 0xFFFF) != 24)
            std::abort();
    }
    std::remove(source.c_str());
    std::remove(target.c_str());
    return 0;
}
