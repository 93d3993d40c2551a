/*
 * Appends timestamped lines to a UTF-16 log file: path() picks the file, and write() creates its
 * folder, then opens, extends and closes the file within one call, so no handle stays open between
 * calls.
 */
#include "CamsnapLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>

QString CamsnapLog::path()
{
    QString folder = qEnvironmentVariable("VANTA_LOG_DIR");
    if (folder.isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            base = QDir::homePath();
        folder = base + QStringLiteral("/Corvel/VantaLumidesk/vantalog");
    }
    return QDir::cleanPath(folder) + QStringLiteral("/camsnap.log");
}

void CamsnapLog::write(const QString &text)
{
    const QString file = path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile log(file);
    if (!log.open(QIODevice::ReadWrite)) {
        // A log that cannot be written must not stop the capture or open a box per line.
        qWarning("camsnap: the log file cannot be opened: %s", qPrintable(log.errorString()));
        return;
    }
    QByteArray bytes;
    // The two mark bytes go in only while the file is too short to hold them already.
    if (log.size() < 2)
        bytes.append("\xFF\xFE", 2);
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"))
                         + QStringLiteral(" [camsnap Plugin]:: ") + text + QStringLiteral("\r\n");
    // Low byte first: 'A' (0x0041) becomes 41 00.
    for (const QChar c : line) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    // ReadWrite keeps the old text but starts at position 0, so without this seek the new line
    // would overwrite the beginning.
    log.seek(log.size());
    log.write(bytes);
}
