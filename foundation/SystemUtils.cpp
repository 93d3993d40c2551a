#include "SystemUtils.h"

#include "Places.h"

#include "platform/win/FileIdentity.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Utils {

QString GetModuleFolder()
{
    return Places::programFolder() + u'/';
}

FileVersionInfo GetModuleVersionInfo()
{
    FileVersionInfo info;
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    info.filePath = exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
    // The ribbon asks for it at every update pass (the manual's command), and finding
    // the record reads the program file: read again only when the file changed.
    static std::mutex lock;
    static std::optional<FileIdentity> keptIdentity;
    static FileVersionInfo kept;
    const std::optional<FileIdentity> identity = FileIdentity::of(info.filePath);
    {
        const std::lock_guard guard(lock);
        if (identity && keptIdentity == identity && kept.filePath == info.filePath)
            return kept;
    }
    // A file without a record has none until it changes, and is then read to its end:
    // kept as well.
    info.Read();
    const std::lock_guard guard(lock);
    if (identity && FileIdentity::of(info.filePath) == identity) {
        kept = info;
        keptIdentity = identity;
    }
    return info;
}

QString GetFileTimeString(const QString &path)
{
    // Looked at, never opened: a FIFO in a copy's place would hold the window for good.
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void CenterRectInWorkArea(RECT &rect, const RECT &workArea, int &smallFlag)
{
    if (rect.width() < 1000 || rect.height() < 800)
        smallFlag = 1;
    const LONG width = std::min(rect.width(), workArea.width());
    const LONG height = std::min(rect.height(), workArea.height());
    rect.left = workArea.left + (workArea.width() - width) / 2;
    rect.top = workArea.top + (workArea.height() - height) / 2;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

void CenterRectOnWorkArea(RECT &rect, int &smallFlag)
{
    // The monitor nearest to the rectangle: the one holding its centre, else the primary.
    const QPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    QScreen *screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    RECT workArea = rect;
    if (screen) {
        const QRect area = screen->availableGeometry();
        workArea = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    }
    CenterRectInWorkArea(rect, workArea, smallFlag);
}

void ReleasePagesInPieces(const void *data, std::size_t bytes)
{
    constexpr std::uintptr_t kPiece = std::uintptr_t(16) << 20;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::uintptr_t begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(page - 1);
    while (begin < end) {
        const std::uintptr_t size = std::min(kPiece, end - begin);
        madvise(reinterpret_cast<void *>(begin), size, MADV_DONTNEED);
        begin += size;
    }
}

} // namespace Utils
