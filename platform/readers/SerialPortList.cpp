/*
 * Yields device paths either from an environment variable, taken as written and in its order, or
 * from a scan of /dev. The scan collects matching names with their kind and number, and sorting on
 * these two gives an order that does not depend on how the directory is read.
 */
#include "SerialPortList.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string_view>

namespace {

std::vector<std::string> split(std::string_view text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        std::string_view part = text.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
            part.remove_suffix(1);
        if (!part.empty())
            parts.emplace_back(part);
        // Steps over the separator. At the last part end equals the text size, so start passes it
        // and the loop stops.
        start = end + 1;
    }
    return parts;
}

struct Device
{
    int kind;
    long number;
    std::string path;
};

} // namespace

std::vector<std::string> SerialPortList::ports()
{
    // A variable that is set but empty gives an empty list; the scan is not tried.
    if (const char *listed = std::getenv("VANTA_SERIAL_PORTS"))
        return split(listed);

    // The position in this array is the kind, and so the first sort key.
    static constexpr std::string_view prefixes[] = {"ttyS", "ttyUSB", "ttyACM"};
    std::vector<Device> devices;
    if (DIR *folder = opendir("/dev")) {
        while (dirent *entry = readdir(folder)) {
            const std::string_view name = entry->d_name;
            for (int kind = 0; kind < 3; ++kind) {
                const std::string_view prefix = prefixes[kind];
                if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
                    continue;
                const std::string_view digits = name.substr(prefix.size());
                // Only digits may follow the prefix, so a name such as ttySAC0 is not taken for a
                // ttyS device.
                if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    continue;
                devices.push_back({kind, std::strtol(std::string(digits).c_str(), nullptr, 10),
                                   "/dev/" + std::string(name)});
            }
        }
        closedir(folder);
    }
    std::sort(devices.begin(), devices.end(), [](const Device &a, const Device &b) {
        // Comparing numbers and not text puts ttyS2 before ttyS10.
        return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
    });
    std::vector<std::string> paths;
    for (const Device &device : devices)
        paths.push_back(device.path);
    return paths;
}
