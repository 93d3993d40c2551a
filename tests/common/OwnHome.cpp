// Every test, benchmark and fuzz binary runs in a home of its own: before main() it
// points HOME, the XDG data, config and cache folders and the program log folder at a
// fresh temporary folder, and removes that folder when the process ends. Whatever the
// program writes "in the user's home" (stored printer settings, logs, Documents, the
// profile) lands there, so a fresh machine and a developer's give the same result and
// nothing outside the test's folders changes.
//
// Linked as an object into every such binary, so it needs no call from their mains.
// Plain POSIX and the standard library: it runs before Qt exists and after it is gone.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char *kOwnHomeVariable = "KALVIO_OWN_HOME";

class OwnHome
{
public:
    OwnHome()
    {
        // A child started by a test (the program, or the test binary itself) shares its
        // parent's home: it inherits the variables and must not remove the folder.
        if (const char *inherited = std::getenv(kOwnHomeVariable); inherited && *inherited)
            return;
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kalvio-home-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return; // no temporary folder: the tests that need one say so themselves
        m_root = pattern;
        m_owner = getpid();
        setenv(kOwnHomeVariable, m_root.c_str(), 1);
        place("HOME", "");
        place("XDG_DATA_HOME", "/.local/share");
        place("XDG_CONFIG_HOME", "/.config");
        place("XDG_CACHE_HOME", "/.cache");
        // The log folder is made by the program's first log line, as on a fresh machine.
        setenv("VANTA_LOG_DIR", (m_root + "/vantalog").c_str(), 1);
    }

    ~OwnHome()
    {
        // A forked child that exits must leave its parent's home alone.
        if (m_root.empty() || getpid() != m_owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    OwnHome(const OwnHome &) = delete;
    OwnHome &operator=(const OwnHome &) = delete;

private:
    void place(const char *variable, const char *below)
    {
        const std::string folder = m_root + below;
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        setenv(variable, folder.c_str(), 1);
    }

    std::string m_root;
    pid_t m_owner = 0;
};

const OwnHome ownHome;

} // namespace
