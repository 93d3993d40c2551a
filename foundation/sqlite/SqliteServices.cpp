/*
 * Sends each of two calls to a replacement function when one is set and to the real Utils function
 * otherwise. One mutex guards both replacements while they are copied or exchanged.
 */
#include "SqliteServices.h"

#include "foundation/SettingsFile.h"
#include "foundation/TempImages.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::function<QString()> g_sortDetailReader;
std::function<bool(const QString &)> g_tempImageDeleter;

} // namespace

namespace SqliteServices {

QString sortDetail()
{
    std::function<QString()> reader;
    {
        // Only the copy is made under the lock; the call comes after its release, so a reader that
        // itself calls the setter does not deadlock on this non-recursive mutex.
        std::lock_guard lock(g_mutex);
        reader = g_sortDetailReader;
    }
    if (reader)
        return reader();
    return Utils::GetIniString(QStringLiteral("Sort"), QStringLiteral("Detail"), QStringLiteral("NO"));
}

void setSortDetailReaderForTests(std::function<QString()> reader)
{
    std::lock_guard lock(g_mutex);
    g_sortDetailReader = std::move(reader);
}

bool deleteAutoTempImageFile(const QString &path)
{
    std::function<bool(const QString &)> deleter;
    {
        std::lock_guard lock(g_mutex);
        deleter = g_tempImageDeleter;
    }
    return deleter ? deleter(path) : Utils::DeleteAutoTempImageFile(path);
}

void setTempImageDeleterForTests(std::function<bool(const QString &)> deleter)
{
    std::lock_guard lock(g_mutex);
    g_tempImageDeleter = std::move(deleter);
}

} // namespace SqliteServices
