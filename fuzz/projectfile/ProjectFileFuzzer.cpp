// Any bytes as a project file, stored plain, with the UTF-8 mark or as UTF-16 with
// either mark (the first byte chooses): the file is either refused before anything is
// read, or every key the project open reads comes back cut to its capacity, and the
// open's write of [BACKUP] Backup reads back.

#include "database/DatabaseConstants.h"
#include "database/ProjectFile.h"

#include "platform/win/IniFile.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratchPath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_project_%1.vdq").arg(::getpid());
    return path;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace DatabaseConstants;
    if (size == 0)
        return 0;
    static const QByteArray marks[] = {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"),
                                       QByteArray("\xFE\xFF")};
    const QByteArray bytes = marks[data[0] % 4] + QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString path = scratchPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    if (ProjectFile::checkReadable(path).ok()) {
        IniFile file(path);
        const ProjectFileKeys keys = ProjectFile::readKeys(file);
        check(keys.uid.size() < kShortValue && keys.printMarkName.size() < kShortValue
              && keys.printInfoName.size() < kShortValue && keys.pwd.size() < kLongValue
              && keys.captureName.size() < kLongValue && keys.backup.size() < kLongValue);
        file.sectionNames();
        if (file.writeString(kSectionBackup, kKeyBackup, kFalse))
            check(file.getString(kSectionBackup, kKeyBackup, QString(), kLongValue) == kFalse);
    }
    QFile::remove(path);
    return 0;
}
