/*
 * Decides whether a project file can be taken as text, and copies a fixed set of its settings into
 * one struct. checkReadable reads the bytes and has isTextBody look for control characters under
 * the encoding the first bytes announce. readKeys works on the IniFile it is given and does not
 * call the check itself.
 */
#include "ProjectFile.h"

#include "DatabaseConstants.h"

#include "platform/win/IniFile.h"
#include "platform/win/RegularFile.h"

#include <QFile>
#include <QFileInfo>

using namespace DatabaseConstants;

namespace ProjectFile {

namespace {

bool isTextUnit(char16_t unit)
{
    return unit >= 0x20 || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

bool isTextBody(const QByteArray &bytes)
{
    const bool utf16Le = bytes.startsWith("\xFF\xFE");
    const bool utf16Be = bytes.startsWith("\xFE\xFF");
    if (utf16Le || utf16Be) {
        // The loop below takes bytes in pairs and would pass over a last odd one unseen.
        if (bytes.size() % 2)
            return false;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = uchar(bytes[i]);
            const auto b = uchar(bytes[i + 1]);
            // Tested as a whole unit: 41 00 in little-endian order is 0x0041 and passes, where a
            // test byte by byte would stop at the 00.
            if (!isTextUnit(utf16Le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b)))
                return false;
        }
        return true;
    }
    // UTF-8 and the ANSI code page: every byte below 0x20 is a control character,
    // lead and trail bytes of both lie above it.
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        if (!isTextUnit(uchar(bytes[i])))
            return false;
    }
    return true;
}

} // namespace

// A missing file passes, so success does not say that the file exists; an empty one passes too,
// having no byte to refuse.
Status checkReadable(const QString &path)
{
    // Never more than the profile reader itself takes.
    const RegularFile::Contents file = RegularFile::read(path, IniFile::kMaxFileBytes);
    if (file.outcome == RegularFile::Outcome::Missing)
        return Status::success();
    if (!file.ok())
        return Status::failure(QStringLiteral("The project file %1 cannot be read: %2").arg(path, RegularFile::describe(file)));
    if (!isTextBody(file.bytes))
        return Status::failure(QStringLiteral("The project file %1 is not a text file").arg(path));
    return Status::success();
}

ProjectFileKeys readKeys(const IniFile &file)
{
    // Each key is asked for with an empty text as its default; only the capacity differs from key
    // to key.
    const auto read = [&file](const QString &section, const QString &key, int capacity) {
        return file.getString(section, key, QString(), capacity);
    };
    ProjectFileKeys keys;
    keys.uid = read(kSectionDb, kKeyUid, kShortValue);
    keys.pwd = read(kSectionDb, kKeyPwd, kLongValue);
    keys.vdzFields = read(kSectionBind, kKeyVdzFields, kWholeValue);
    keys.tblFields = read(kSectionBind, kKeyTblFields, kWholeValue);
    keys.colWidths = read(kSectionBind, kKeyColWidths, kWholeValue);
    keys.printMarkName = read(kSectionPrint, kKeyPrtMarkName, kShortValue);
    keys.printInfoName = read(kSectionPrint, kKeyPrtInfoRead, kShortValue);
    keys.captureName = read(kSectionCamsnap, kKeyCaptureName, kLongValue);
    keys.backup = read(kSectionBackup, kKeyBackup, kLongValue);
    return keys;
}

} // namespace ProjectFile
