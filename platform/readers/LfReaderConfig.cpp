/*
 * Builds the simulated reader's settings from a text file, starting from defaults and overwriting
 * one field for each known key. Values pass through small parsers that never fail: bad text
 * becomes zero or fewer bytes, so the caller gets a usable structure whatever the file holds. The
 * path finder is separate, so a caller can read another file.
 */
#include "LfReaderConfig.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>

namespace {

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Parses the leading digits and ignores what follows, so "12 tries" gives 12. Negative values and
// those above 1000000 give 0, which also covers numbers too large for a long.
int number(const std::string &text)
{
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value < 0 || value > 1000000)
        return 0;
    return int(value);
}

// Pairs up hex digits and skips all other characters, so "E0:12:3" gives the bytes E0 and 12; a
// last digit without a partner is dropped. Stops at 16 bytes.
std::vector<unsigned char> hexBytes(const std::string &text)
{
    std::vector<unsigned char> bytes;
    int high = -1;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<unsigned char>(high * 16 + digit));
            high = -1;
        }
        if (bytes.size() == 16)
            break;
    }
    return bytes;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

LfReaderConfig LfReaderConfig::read(const std::string &path)
{
    LfReaderConfig config;
    // Set before the file is opened, so the journal has a place even when the settings are
    // missing.
    config.journal = folderOf(path) + "/LfReader.journal";
    std::ifstream file(path);
    if (!file)
        return config;
    std::string line;
    int lines = 0;
    // Reads 100 lines at most. When a key is repeated, the later line wins.
    while (std::getline(file, line) && ++lines <= 100) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "Reader")
            config.reader = value.substr(0, 200);
        else if (key == "TagType")
            config.tagType = number(value);
        else if (key == "TagArrivesAfter")
            config.tagArrivesAfter = number(value);
        else if (key == "Uid")
            config.uid = hexBytes(value);
        else if (key == "FailReaderMode")
            config.failReaderMode = number(value);
        else if (key == "FailUidRequests")
            config.failUidRequests = number(value);
        else if (key == "FailWrites")
            config.failWrites = number(value);
        else if (key == "Journal" && !value.empty())
            config.journal = value;
    }
    return config;
}

std::string LfReaderConfig::defaultPath()
{
    if (const char *path = std::getenv("VANTA_LF_READER"))
        return path;
    Dl_info info{};
    // Asks the dynamic linker which loaded file contains this function, which gives the library's
    // own path rather than the program's.
    if (dladdr(reinterpret_cast<void *>(&LfReaderConfig::defaultPath), &info) && info.dli_fname)
        return folderOf(info.dli_fname) + "/LfReader.ini";
    return "LfReader.ini";
}
