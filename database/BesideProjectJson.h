#pragma once

// The program's own small files beside a project (".<name>.<suffix>"): one JSON object
// each, replaced whole and never through a link, read with a bound on their size.

#include "foundation/Result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace BesideProjectJson {

QString pathFor(const QString &projectFolder, const QString &projectName, const QString &suffix);

// The file and the system's words when it could not be written.
Status write(const QString &projectFolder, const QString &path, const QJsonObject &object);

// The file's bytes; nullopt with an empty reason when there is no file, with the reason
// (naming the file) when it cannot be read or is larger than largest bytes.
std::optional<QByteArray> readBytes(const QString &projectFolder, const QString &path, qint64 largest, QString *reason);

// The file's object; nullopt with an empty reason when there is no file, with the
// reason (naming the file) when it cannot be read, is larger than largest bytes or holds
// no JSON object.
std::optional<QJsonObject> read(const QString &projectFolder, const QString &path, qint64 largest, QString *reason);

// Renames the file beside itself as "<file>.<why>-<time>" (never over a file already
// there, an earlier one set aside included), so that it is kept for a look and never read
// again as the list; the new path, empty when it could not be renamed.
QString setAside(const QString &projectFolder, const QString &path, const QString &why);

} // namespace BesideProjectJson
