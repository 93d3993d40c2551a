// Any bytes as the database file a database import reads from: the file either fails
// to open or its tables load with every cell readable, and it is never written.

#include "import/DatabaseImportSource.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_import_source_%1.db").arg(::getpid());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    {
        SQLiteWrapper connection(SQLiteWrapper::Role::SecondDatabase);
        DatabaseImportSource source(connection);
        if (source.open(path).ok()) {
            const QStringList tables = source.tables();
            for (const QString &table : tables) {
                if (!source.loadTable(table).ok())
                    continue;
                for (int row = 0; row < source.rowCount(); ++row) {
                    for (int column = 0; column < source.columns().size(); ++column) {
                        source.gridText(row, column);
                        source.value(source.columns()[column].name, row);
                    }
                    source.sourceRowIndex(row);
                }
            }
            source.close();
        }
    }
    if (fileBytes(path) != bytes)
        std::abort(); // the source is read only
    QFile::remove(path);
    return 0;
}
