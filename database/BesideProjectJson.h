#pragma once

// The program's own small files beside a project (".<name>.<suffix>"): one JSON object
// each, replaced whole and never through a link, read with a bound on their size.

#include "foundation/Result.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include <functional>
#include <optional>

namespace BesideProjectJson {

QString pathFor(const QString &projectFolder, const QString &projectName, const QString &suffix);

// The file and the system's words when it could not be written. Another account's file
// in a folder with the sticky bit is written over in place where this account may write
// it, as it may not be replaced.
Status write(const QString &projectFolder, const QString &path, const QJsonObject &object);
// Removes the file; one this account may write but not remove is emptied instead, which
// every read takes for no file. True when there is none (or an empty one) afterwards.
Status remove(const QString &projectFolder, const QString &path);
// Whether this account may neither write the file at path nor remove it (another
// account's, in a folder with the sticky bit, that gives this one no write): a failure of
// write or remove that no retry mends.
bool keptFromAccount(const QString &path);

// The file's bytes; nullopt with an empty reason when there is no file (or an empty one,
// as a list emptied in place of its removal is left), with the reason
// (naming the file) when it cannot be read or is larger than largest bytes.
std::optional<QByteArray> readBytes(const QString &projectFolder, const QString &path, qint64 largest, QString *reason);

// The file's object; nullopt with an empty reason when there is no file, with the
// reason (naming the file) when it cannot be read, is larger than largest bytes or holds
// no JSON object.
std::optional<QJsonObject> read(const QString &projectFolder, const QString &path, qint64 largest, QString *reason);

// What a reader of a list may hold above what it held before: three times the file's
// size and 100 MB, the file's own bytes included. A list that cannot be read within it is
// told as a damaged one is.
qint64 readBound(qint64 fileSize);

// The JSON value that starts at or after `from` (white space skipped): where it begins and
// ends and what a parse of it would build. Only strings and nesting are checked here, the
// rest by the parse of the value alone, so a list is parsed one entry at a time.
struct ValueSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype tokens = 0;     // separators and scalars: at most one parsed element each
    qsizetype containers = 0; // arrays and objects
    // The most a QJsonDocument of the value holds, in bytes.
    qint64 parseCost() const;
};
// nullopt with the parse error at a value cut short, unbalanced or missing.
std::optional<ValueSpan> valueAt(QByteArrayView bytes, qsizetype from, QJsonParseError::ParseError *error);
qsizetype skipSpace(QByteArrayView bytes, qsizetype from);

// Calls each for every element of the array whose span is given; false with the parse
// error at a damaged array or when each returns false (the error left as each set it).
bool forEachElement(QByteArrayView bytes, const ValueSpan &array, QJsonParseError::ParseError *error,
                    const std::function<bool(const ValueSpan &element)> &each);

// The members of the object whose span is given: each with its name's span (quotes
// included) and its value's span; false as forEachElement.
bool forEachMember(QByteArrayView bytes, const ValueSpan &object, QJsonParseError::ParseError *error,
                   const std::function<bool(QByteArrayView name, const ValueSpan &value)> &each);

// Renames the file beside itself as "<file>.<why>-<time>" (never over a file already
// there, an earlier one set aside included), so that it is kept for a look and never read
// again as the list; the new path, empty when it could not be renamed.
QString setAside(const QString &projectFolder, const QString &path, const QString &why);

} // namespace BesideProjectJson
