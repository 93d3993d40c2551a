#pragma once

// The version record of a program file: version numbers and the string table the
// build embeds in the executable (see foundation/version/). Read fills the record
// from a file; a file without a record leaves it unchanged.

#include <QString>

#include <array>
#include <cstdint>

class FileVersionInfo
{
public:
    enum StringId {
        Comments, CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright,
        TradeMark, OriginalFilename, PrivateBuild, ProductName, ProductVersion, SpecialBuild,
        StringCount
    };
    static constexpr int kMaxStringLength = 255;

    QString filePath;
    std::uint16_t fileVersion[4] = {0, 0, 0, 0};    // major, minor, build, revision
    std::uint16_t productVersion[4] = {0, 0, 0, 0};
    QString translationKey;                         // eight hex digits of the first string table
    std::array<QString, StringCount> strings;

    // 1 on success, 0 when the file has no readable version record.
    int Read();

    const QString &string(StringId id) const { return strings[id]; }
    // The key under which each string is stored ("TradeMark" for the seventh).
    static QString stringKey(StringId id);
    // Marker that starts the embedded record in a program file.
    static const char *marker();
};
