#include "DocTempFiles.h"

#include "foundation/Places.h"

#include <QDir>
#include <QFile>

namespace DocTempFiles {

QString folder()
{
    return Places::tempFolder();
}

void DeleteDocTempFiles()
{
    const QDir dir(folder());
    const QStringList names = dir.entryList({QStringLiteral("vdz*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QFile::remove(dir.filePath(name));
}

} // namespace DocTempFiles
