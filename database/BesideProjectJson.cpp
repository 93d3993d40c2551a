/*
 * Keeps one JSON object per dot-named file beside a project, and walks JSON bytes value by value
 * without building a document of the whole. Writing and removing share a pattern: replace or
 * delete first, and overwrite in place only where the folder refuses that. Reading goes through
 * readBytes, where a nullopt with an empty reason means nothing is there and one with a reason
 * means failure. For long lists, valueAt measures one value, and forEachElement and forEachMember
 * run it over a container through forEachEntry. The spans they hand out are offsets into the
 * caller's bytes, and no state is kept between calls.
 */
#include "BesideProjectJson.h"

#include "ProjectFileCopy.h"

#include "platform/win/NoLinkFile.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>

namespace BesideProjectJson {

// A folder of "/jobs" or "/jobs/", the name "Staff" and the suffix "list" all give
// "/jobs/.Staff.list".
QString pathFor(const QString &projectFolder, const QString &projectName, const QString &suffix)
{
    QString folder = projectFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + u'.' + projectName + u'.' + suffix;
}

namespace {

// A failure to replace or remove the file that its folder, not the file, makes: another
// account's, in a folder with the sticky bit.
bool refusedByFolder(const QString &path, int error)
{
    // Other errors, such as a full disk, must not lead to an overwrite in place, so only the two
    // permission errors count, and only for an existing file.
    return (error == EPERM || error == EACCES) && QFileInfo(path).isFile() && !NoLinkFile::mayRemove(path);
}

Status failed(const QString &path, int error)
{
    // An error of 0 would describe no failure, so it is told as an input/output error.
    return Status::failure(ProjectFileCopy::failureText(path, error ? error : EIO));
}

} // namespace

Status write(const QString &projectFolder, const QString &path, const QJsonObject &object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (NoLinkFile::replace(projectFolder, path, bytes))
        return Status::success();
    // Saved at once, because the file queries in refusedByFolder may change errno before the
    // message is made.
    const int error = errno;
    if (!refusedByFolder(path, error))
        return failed(path, error);
    if (!NoLinkFile::mayWrite(path) || !NoLinkFile::overwrite(projectFolder, path, bytes))
        return failed(path, errno);
    return Status::success();
}

Status remove(const QString &projectFolder, const QString &path)
{
    // errno is looked at only after a failed removal; a file already gone is the result the caller
    // wanted.
    if (NoLinkFile::remove(projectFolder, path) || errno == ENOENT)
        return Status::success();
    const int error = errno;
    if (!refusedByFolder(path, error))
        return failed(path, error);
    if (!NoLinkFile::mayWrite(path) || !NoLinkFile::overwrite(projectFolder, path, QByteArray()))
        return failed(path, errno);
    return Status::success();
}

bool keptFromAccount(const QString &path)
{
    // The isFile test comes first so that a missing file, which can be neither removed nor
    // written, is not reported as kept from this account.
    return QFileInfo(path).isFile() && !NoLinkFile::mayRemove(path) && !NoLinkFile::mayWrite(path);
}

std::optional<QByteArray> readBytes(const QString &projectFolder, const QString &path, qint64 largest, QString *reason)
{
    const auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // Cleared first, so text left from an earlier call is not taken for a failure when there is
    // simply no file.
    if (reason)
        reason->clear();
    // exists() follows links and is false for one whose target is gone. The second test sends such
    // a link on to openRead instead of passing it off as no file.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return std::nullopt;
    QFile file;
    if (!NoLinkFile::openRead(file, projectFolder, path))
        return fail(ProjectFileCopy::failureText(path, errno ? errno : EIO));
    // Checked before readAll, so an oversized file is not loaded into memory; a file of exactly
    // largest bytes is still read.
    if (file.size() > largest)
        return fail(ProjectFileCopy::failureText(path, EFBIG));
    if (file.size() == 0)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got and has no error result of its own, so a read broken off
    // halfway shows only here.
    if (file.error() != QFileDevice::NoError)
        return fail(ProjectFileCopy::failureText(path, EIO));
    return bytes;
}

std::optional<QJsonObject> read(const QString &projectFolder, const QString &path, qint64 largest, QString *reason)
{
    const std::optional<QByteArray> bytes = readBytes(projectFolder, path, largest, reason);
    // The reason is already as it should be: readBytes filled it on a failure and left it empty
    // for no file.
    if (!bytes)
        return std::nullopt;
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject()) {
        if (reason)
            *reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), parsed.errorString());
        return std::nullopt;
    }
    return document.object();
}

qint64 readBound(qint64 fileSize)
{
    return 3 * fileSize + 100LL * 1000 * 1000;
}

// For {"a":1} the span is 7 bytes with one token (the colon) and one container: 14 + 32 + 256 +
// 4096 = 4398 bytes.
qint64 ValueSpan::parseCost() const
{
    // Strings kept as UTF-16 at worst; each element of a container takes 16 bytes, grown
    // by doubling; each container its own private block and two allocations.
    return 2 * qint64(end - begin) + 32 * qint64(tokens) + 256 * qint64(containers) + 4096;
}

namespace {

// 1024 containers may be open at once; the bracket that would open one more is refused.
constexpr qsizetype kDeepest = 1024;

} // namespace

// Returns the size of bytes when only white space is left, so callers compare the result with
// their end before they index with it.
qsizetype skipSpace(QByteArrayView bytes, qsizetype from)
{
    while (from < bytes.size()) {
        const char c = bytes[from];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
        ++from;
    }
    return from;
}

// A single pass that keeps a stack of the closing brackets still expected. The value ends where
// that stack empties, or at once for a string or scalar outside any container. What follows the
// value is not looked at.
std::optional<ValueSpan> valueAt(QByteArrayView bytes, qsizetype from, QJsonParseError::ParseError *error)
{
    const auto fail = [&](QJsonParseError::ParseError why) -> std::optional<ValueSpan> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const qsizetype size = bytes.size();
    ValueSpan span;
    span.begin = skipSpace(bytes, from);
    qsizetype at = span.begin;
    if (at >= size)
        return fail(QJsonParseError::IllegalValue);
    // The closing brackets still owed, innermost last.
    QByteArray open;
    bool inString = false;
    for (; at < size; ++at) {
        const char c = bytes[at];
        if (inString) {
            // Steps over the escaped character, so \" does not end the string. A backslash as the
            // last byte moves past the end and is told below as an unterminated string.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            // Inside a container a finished string is only a part of the value; with no bracket
            // open it is the whole value.
            if (inString || !open.isEmpty())
                continue;
            span.end = at + 1;
            ++span.tokens;
            return span;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            // As deep as a parse goes: no list of ours comes near it.
            if (open.size() == kDeepest)
                return fail(QJsonParseError::DeepNesting);
            open.append(c == '{' ? '}' : ']');
            ++span.containers;
            break;
        case '}':
        case ']':
            // The stack holds closing brackets, so [} fails here: ] is expected and } comes.
            if (open.isEmpty() || open.back() != c)
                return fail(QJsonParseError::IllegalValue);
            open.chop(1);
            if (open.isEmpty()) {
                span.end = at + 1;
                return span;
            }
            break;
        case ',':
        case ':':
            if (open.isEmpty())
                return fail(QJsonParseError::IllegalValue);
            // Counting separators avoids measuring scalars inside containers: [1,2,3] gives 2
            // tokens and 1 container.
            ++span.tokens;
            break;
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            if (open.isEmpty())
                return fail(QJsonParseError::IllegalValue);
            break;
        default:
            if (open.isEmpty()) {
                // A number, true, false or null: it runs to the next separator.
                qsizetype end = at;
                // The scalar's spelling is not checked. In "42, 7" read from 0 the span ends at 2,
                // before the comma.
                while (end < size && !QByteArrayView(",]} \t\n\r").contains(bytes[end]))
                    ++end;
                span.end = end;
                span.tokens = 1;
                return span;
            }
            break;
        }
    }
    // Tested before the brackets, as a cut string may lie inside a container. If no string is
    // open, at least one bracket is, so open.back() has something to return.
    if (inString)
        return fail(QJsonParseError::UnterminatedString);
    return fail(open.back() == '}' ? QJsonParseError::UnterminatedObject : QJsonParseError::UnterminatedArray);
}

namespace {

// The entries of a container between its brackets, separated by commas: each entry's
// start given to entry, which returns where it ended (nullopt to stop).
bool forEachEntry(QByteArrayView bytes, const ValueSpan &container, char opening, QJsonParseError::ParseError *error,
                  const std::function<std::optional<qsizetype>(qsizetype from)> &entry)
{
    const auto fail = [&](QJsonParseError::ParseError why) {
        if (error)
            *error = why;
        return false;
    };
    if (container.end - container.begin < 2 || bytes[container.begin] != opening)
        return fail(QJsonParseError::IllegalValue);
    const qsizetype last = container.end - 1; // the closing bracket
    qsizetype at = skipSpace(bytes, container.begin + 1);
    // An empty container succeeds without a call to entry.
    if (at == last)
        return true;
    for (;;) {
        const std::optional<qsizetype> end = entry(at);
        // No error is set here: entry has either set its own or stopped on purpose.
        if (!end)
            return false;
        at = skipSpace(bytes, *end);
        if (at == last)
            return true;
        if (at > last || bytes[at] != ',')
            return fail(QJsonParseError::MissingValueSeparator);
        at = skipSpace(bytes, at + 1);
        // Refuses a comma with nothing after it: in [1,] the entry ends at 2, the comma is there,
        // and the next position is 3, the closing bracket.
        if (at >= last)
            return fail(QJsonParseError::IllegalValue);
    }
}

} // namespace

bool forEachElement(QByteArrayView bytes, const ValueSpan &array, QJsonParseError::ParseError *error,
                    const std::function<bool(const ValueSpan &element)> &each)
{
    // The view leaves out the closing bracket, so no element can run into it. It still starts at
    // byte 0, so the element's offsets hold for the full bytes too.
    return forEachEntry(bytes, array, '[', error, [&](qsizetype from) -> std::optional<qsizetype> {
        const std::optional<ValueSpan> element = valueAt(bytes.first(array.end - 1), from, error);
        if (!element || !each(*element))
            return std::nullopt;
        return element->end;
    });
}

bool forEachMember(QByteArrayView bytes, const ValueSpan &object, QJsonParseError::ParseError *error,
                   const std::function<bool(QByteArrayView name, const ValueSpan &value)> &each)
{
    const QByteArrayView inside = bytes.first(object.end - 1);
    return forEachEntry(bytes, object, '{', error, [&](qsizetype from) -> std::optional<qsizetype> {
        const std::optional<ValueSpan> name = valueAt(inside, from, error);
        if (!name)
            return std::nullopt;
        // valueAt accepts a value of any kind, but a member's name has to be a string.
        if (inside[name->begin] != '"') {
            if (error)
                *error = QJsonParseError::IllegalValue;
            return std::nullopt;
        }
        const qsizetype colon = skipSpace(inside, name->end);
        if (colon >= inside.size() || inside[colon] != ':') {
            if (error)
                *error = QJsonParseError::MissingNameSeparator;
            return std::nullopt;
        }
        const std::optional<ValueSpan> value = valueAt(inside, colon + 1, error);
        if (!value || !each(inside.sliced(name->begin, name->end - name->begin), *value))
            return std::nullopt;
        return value->end;
    });
}

QString setAside(const QString &projectFolder, const QString &path, const QString &why)
{
    // Only a file of ours is moved: a folder or a link in its place is left to the operator.
    const QFileInfo file(path);
    if (!file.isFile() || file.isSymLink())
        return QString();
    // All three texts are put in by one arg call, so a percent sign and digit in the path are not
    // taken for a placeholder.
    const QString stem = QStringLiteral("%1.%2-%3")
                             .arg(path, why, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The time in the name counts whole seconds, so a second file set aside within the same second
    // gets "-2", up to "-999".
    for (int n = 1; n < 1000; ++n) {
        const QString aside = n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n);
        const QFileInfo there(aside);
        if (there.exists() || there.isSymLink())
            continue;
        // The first free name decides: if the rename fails, no further names are tried.
        return NoLinkFile::rename(projectFolder, path, aside) ? aside : QString();
    }
    return QString();
}

} // namespace BesideProjectJson
