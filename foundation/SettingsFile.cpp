/*
 * Reads and writes text settings that may live in two ini files, the user's own and the
 * machine-wide one in the program folder. A constant table ties each SettingKey to its section,
 * name and default; GetSetting and WriteSetting look up the row and pass it to GetIniString and
 * WriteIniString. Reads try the user's file first, while writes go only to the user's path, which
 * may be the same file.
 */
#include "SettingsFile.h"

#include "Places.h"

#include "platform/win/IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

namespace {

constexpr int kSettingBufferSize = 2048;

std::function<void()> &writeHook()
{
    // Built on first use, so it is ready whichever static initialiser asks for it first.
    static std::function<void()> hook;
    return hook;
}

// The first row doubles as the fallback of SettingInfoOf, and the array lives as long as the
// program, so references and pointers into it stay valid.
constexpr Utils::SettingInfo kSettings[] = {
    {Utils::SettingKey::SetLog, u"LOG", u"SETLOG", u""},
    {Utils::SettingKey::OldPrintLog, u"LOG", u"OldPrintLog", u""},
    {Utils::SettingKey::UpdateAuto, u"Update", u"Auto", u""},
    {Utils::SettingKey::UpdatePublicKey, u"Update", u"PublicKey", u"update_public_key.pem"},
    {Utils::SettingKey::TemplateAutoStart, u"Template", u"AUTO_START", u""},
    {Utils::SettingKey::IpList, u"IPLIST", u"IPLIST", u""},
    {Utils::SettingKey::SortDetail, u"Sort", u"Detail", u"NO"},
    {Utils::SettingKey::RfCompleteAll, u"ENCODING", u"RF_completeAll", u"NO"},
    {Utils::SettingKey::RfDefaultKey, u"ENCODING", u"RF_DefaultKey", u"3B9A61C2E7D4"},
};

} // namespace

namespace Utils {

QString SettingsFilePath()
{
    return Places::join(Places::programFolder(), QStringLiteral("VANTA_Lumidesk.ini"));
}

QString UserSettingsFilePath()
{
    return Places::join(Places::userProgramFolder(), QStringLiteral("VANTA_Lumidesk.ini"));
}

QString GetIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    // A key the user's own file holds wins; every other key keeps the machine-wide value.
    const QString userPath = UserSettingsFilePath();
    // With equal paths there is one file, and the second lookup below does all the work.
    if (userPath != SettingsFilePath()) {
        const IniFile user(userPath);
        // The test is for the key, not for its value: a key present but left empty still hides the
        // machine-wide value.
        if (user.exists() && user.keyNames(section).contains(key, Qt::CaseInsensitive))
            return user.getString(section, key, defaultValue, kSettingBufferSize);
    }
    const IniFile file(SettingsFilePath());
    if (!file.exists())
        return defaultValue;
    return file.getString(section, key, defaultValue, kSettingBufferSize);
}

void WriteIniString(const QString &section, const QString &key, const QString &value)
{
    const QString path = UserSettingsFilePath();
    const QString folder = Places::userProgramFolder();
    // The user's folder may not exist before the first write; mkpath also succeeds when it is
    // already there.
    QDir().mkpath(folder);
    // Replaced in one step; the settings file is the user's own, so a link in its place
    // (a symlinked dotfile) is followed.
    if (writeHook())
        writeHook()();
    IniFile file(path);
    // The order matters: the value is written only under the hold and committed only when both
    // steps succeeded. A failure of either one ends in release without a commit.
    if (file.hold() && file.writeString(section, key, value))
        file.commitUserFile();
    else
        file.release();
}

void setSettingsWriteHookForTests(std::function<void()> hook)
{
    writeHook() = std::move(hook);
}

const SettingInfo &SettingInfoOf(SettingKey key)
{
    for (const SettingInfo &info : kSettings) {
        if (info.key == key)
            return info;
    }
    return kSettings[0]; // every enumerator has a row; the table test checks it
}

const SettingInfo *SettingsBegin()
{
    return std::begin(kSettings);
}

const SettingInfo *SettingsEnd()
{
    return std::end(kSettings);
}

QString GetSetting(SettingKey key)
{
    const SettingInfo &info = SettingInfoOf(key);
    return GetIniString(QString::fromUtf16(info.section), QString::fromUtf16(info.name),
                        QString::fromUtf16(info.defaultValue));
}

void WriteSetting(SettingKey key, const QString &value)
{
    const SettingInfo &info = SettingInfoOf(key);
    WriteIniString(QString::fromUtf16(info.section), QString::fromUtf16(info.name), value);
}

} // namespace Utils
