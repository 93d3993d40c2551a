/*
 * Rewrites an 8-bit bitmap as a 24-bit one by copying each pixel byte into all three colour
 * channels. The palette is skipped, not applied, so the pixel bytes themselves must be the grey
 * levels. The header is checked against the file size before row buffers are allocated, then
 * patched in place and written ahead of the rows. The result is 1 on success and 0 otherwise, when
 * the target may be left empty or incomplete.
 */
#include "SignatureBitmap.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE *)>;

// Built byte by byte, so host byte order and alignment do not matter: 58 02 00 00 gives 600.
uint32_t u32(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void put32(uint8_t *bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

long fileSize(FILE *file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    // Back to the start, where the header read expects to be.
    return std::fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

} // namespace

int ConvertSignatureBitmap(const char *sourcePath, const char *targetPath)
{
    constexpr int HeaderSize = 54;
    constexpr int PaletteSize = 1024;
    File source(std::fopen(sourcePath, "rb"), &std::fclose);
    File target(std::fopen(targetPath, "wb"), &std::fclose);
    if (!source || !target)
        return 0;

    const long size = fileSize(source.get());
    uint8_t header[HeaderSize];
    // A failed fileSize gives -1, which is refused here too.
    if (size < HeaderSize || std::fread(header, 1, HeaderSize, source.get()) != HeaderSize)
        return 0;
    if (header[0] != 'B' || header[1] != 'M' || (header[28] | header[29] << 8) != 8)
        return 0;
    const int32_t width = int32_t(u32(header + 18));
    const int32_t height = int32_t(u32(header + 22));
    // The sizes must describe rows the file holds; a header that lies is refused.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return 0;
    // Bitmap rows are padded to multiples of 4 bytes: width 5 takes 8 bytes in and 16 out.
    const uint64_t rowIn = (uint64_t(width) + 3) & ~uint64_t(3);
    const uint64_t rowOut = (3 * uint64_t(width) + 3) & ~uint64_t(3);
    if (uint64_t(HeaderSize + PaletteSize) + rowIn * uint64_t(height) > uint64_t(size))
        return 0;

    const uint32_t imageSize = uint32_t(rowOut * uint64_t(height));
    put32(header + 2, imageSize + HeaderSize);
    // The pixels now follow the header directly, as a 24-bit image carries no palette.
    put32(header + 10, HeaderSize);
    header[28] = 24;
    header[29] = 0;
    put32(header + 34, imageSize);
    put32(header + 38, 7925);
    put32(header + 42, 7925);
    if (std::fwrite(header, 1, HeaderSize, target.get()) != HeaderSize)
        return 0;
    if (std::fseek(source.get(), HeaderSize + PaletteSize, SEEK_SET) != 0)
        return 0;

    std::vector<uint8_t> in(rowIn);
    // Zeroed once; the pixel loop never reaches the padding, so it stays 0 in every row.
    std::vector<uint8_t> out(rowOut, 0);
    for (int32_t row = 0; row < height; ++row) {
        if (std::fread(in.data(), 1, in.size(), source.get()) != in.size())
            return 0;
        for (int32_t x = 0; x < width; ++x)
            out[size_t(3 * x)] = out[size_t(3 * x + 1)] = out[size_t(3 * x + 2)] = in[size_t(x)];
        if (std::fwrite(out.data(), 1, out.size(), target.get()) != out.size())
            return 0;
    }
    // Buffered writes may fail only now, and the result of the closing fclose is not seen.
    return std::fflush(target.get()) == 0 ? 1 : 0;
}
