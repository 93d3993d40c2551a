#pragma once

// The fuzz input as a file, for readers that take a path. Plain C++: the targets over
// plug-in and reader libraries link no Qt.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace FuzzInput {

// A file in the temporary folder named for the target and this process.
inline std::string scratchPath(const std::string &name)
{
    return "/tmp/fuzz_" + name + "_" + std::to_string(::getpid());
}

// False when the file could not be written whole.
inline bool writeFile(const std::string &path, const uint8_t *data, size_t size)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace FuzzInput
