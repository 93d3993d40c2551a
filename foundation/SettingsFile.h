#pragma once

// The program's settings file "VANTA_Lumidesk.ini" in the program folder: machine-wide
// switches read and written with the profile functions' rules. Every key the program
// uses is listed once, with its default, in one table.

#include <QString>

#include <functional>

namespace Utils {

// The settings file's path: always in the program folder, never the current folder.
QString SettingsFilePath();
// Where the program writes a setting: the same file, or for an installed program the
// user's own copy (Places::userProgramFolder()), whose keys win over the program
// folder's when read.
QString UserSettingsFilePath();

// The value of a key, cut to 2047 characters; the default when the file, the section
// or the key is missing.
QString GetIniString(const QString &section, const QString &key, const QString &defaultValue);
// Writes a key, creating the file, the section or the key as needed. A failed write
// is not reported. The file is synced on the calling thread.
void WriteIniString(const QString &section, const QString &key, const QString &value);
// Tests: called on the writing thread just before each write of the settings file.
void setSettingsWriteHookForTests(std::function<void()> hook);

// The keys of the settings file.
enum class SettingKey {
    SetLog,         // [LOG] SETLOG: "YES" switches the program log on
    OldPrintLog,    // [LOG] OldPrintLog: "TRUE" selects how print data is logged
    UpdateAuto,     // [Update] Auto: "YES" offers an update at start-up
    UpdatePublicKey, // [Update] PublicKey: the PEM file in the program folder that checks installers
    TemplateAutoStart, // [Template] AUTO_START: "YES" opens the template wizard
    IpList,         // [IPLIST] IPLIST: network printers separated by '|'
    SortDetail,     // [Sort] Detail: "YES" sorts by the language collations
    RfCompleteAll,  // [ENCODING] RF_completeAll: "YES" (any case) for contactless encoding
    RfDefaultKey,   // [ENCODING] RF_DefaultKey: the key of keyed cards when a field names none
};

struct SettingInfo {
    SettingKey key;
    const char16_t *section;
    const char16_t *name;
    const char16_t *defaultValue;
};

// Section, key name and default of a key.
const SettingInfo &SettingInfoOf(SettingKey key);
// Every key of the settings file, in file order.
const SettingInfo *SettingsBegin();
const SettingInfo *SettingsEnd();

// GetIniString with the key's own section, name and default.
QString GetSetting(SettingKey key);
void WriteSetting(SettingKey key, const QString &value);

} // namespace Utils
