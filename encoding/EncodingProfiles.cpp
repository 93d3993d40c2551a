// The encoding profile half of the plug-in manager: the [ICEncoding]/[RFEncoding]
// choice and the InputX, OutputX, CardX, Option and OptionX sections of the project
// file, with the keys of older project files moved into the kind being read.

#include "CPluginManager.h"

#include "foundation/ProgramLog.h"
#include "platform/win/IniFile.h"
#include "printer/CDevChasm.h"
#include "printer/CDocDevManager.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr int ValueSize = 1024;
constexpr int EncodingMaskOffset = 300;
// Setup, IsUser, the power skips and the options are compared with this text exactly, so a
// lower-case "true" counts as off there. The UseN keys of the items ignore case in
// ReadBlockSettings.
const QString True = QStringLiteral("TRUE");
const QString False = QStringLiteral("FALSE");

// The names of one kind's sections.
struct KindSections
{
    QString encoding, input, output, card, option, powerSkip;
    QString tag; // "IC" or "RF"
};

// A kind other than KindContact gets the contactless names, so a caller that must refuse unknown
// kinds has to check before it asks. ResetPluginChoiceKeys and ClearDefaultProfile do this.
KindSections sectionsOf(int kind)
{
    if (kind == EncInfo::KindContact)
        return {u"ICEncoding"_s, u"InputIC"_s, u"OutputIC"_s, u"CardIC"_s, u"OptionIC"_s, u"ICPowerSkip"_s, u"IC"_s};
    return {u"RFEncoding"_s, u"InputRF"_s, u"OutputRF"_s, u"CardRF"_s, u"OptionRF"_s, u"RFPowerSkip"_s, u"RF"_s};
}

// The default is an empty text, so a missing key and a key with an empty value look the same to
// the callers. They take both as "not set" and fall back to their defaults.
QString read(const IniFile &file, const QString &section, const QString &key)
{
    return file.getString(section, key, QString(), ValueSize);
}

QString boolText(bool on)
{
    return on ? True : False;
}

void logLine(const QString &text)
{
    Utils::WriteLogText(u"CPluginManager::Profile", text);
}

// A key of the older layout moves into the kind's section (when it has a value) and
// is deleted from where it was.
void moveLegacyKey(IniFile &file, const QString &fromSection, const QString &fromKey, const QString &toSection,
                   const QString &toKey)
{
    // A moved value replaces what the new key held. The old key is deleted only after the new one
    // is written, and from then on a second read finds nothing to move, so values changed later in
    // the new section stay. An empty old key is left where it is.
    const QString value = read(file, fromSection, fromKey);
    if (!value.isEmpty()) {
        file.writeString(toSection, toKey, value);
        file.deleteKey(fromSection, fromKey);
    }
}

// The options of OptionX with their defaults.
struct OptionKey
{
    const char16_t *key;
    bool defaultOn;
    int32_t EncInfo::*flag;
};
// Reading, writing and resetting a profile all loop over this table, so an option added here with
// its EncInfo member takes part in the three of them. A missing key reads as the default: URLMode
// and Format off, FormatBar on.
constexpr OptionKey OptionKeys[] = {
    {u"URLMode", false, &EncInfo::urlMode},
    {u"Format", false, &EncInfo::format},
    {u"FormatBar", true, &EncInfo::formatBar},
};

// These are the names that get an item's index appended, such as Field3 or Use3. ClearItemKeys
// deletes by this list, so a new per-item key written by WritePluginProfile or WriteBlockSettings
// must be added here, or old entries stay in the file when the item list gets shorter.
const char16_t *const ItemKeys[] = {u"Field", u"Key", u"Type", u"Size", u"Use", u"StartBlock", u"EndBlock"};

} // namespace

// With a project attached its switches are the ones in force; the manager's own copy serves only
// while there is none. Callers change a returned value and hand it back through setSwitches, which
// picks the same place.
EncodingSwitches CPluginManager::switches() const
{
    return m_project ? m_project->switches() : m_fallbackSwitches;
}

void CPluginManager::setSwitches(const EncodingSwitches &switches)
{
    if (m_project)
        m_project->setSwitches(switches);
    else
        m_fallbackSwitches = switches;
}

QString CPluginManager::projectFile() const
{
    return m_project ? m_project->projectFile() : QString();
}

// Works on a copy of the current device record, or of the global one when no record is set, and
// hands the changed copy to SetDocDev. Printers of other models are left untouched. The driver is
// asked only when the name is not empty and does not already tell the model.
void CPluginManager::updateEncodingMask()
{
    DocDevMode record = g_docDevManager.m_record ? *g_docDevManager.m_record : g_docDevManager.m_globalDocDevMode;
    const QString printer = record.deviceName();
    const bool vanta60 = printer.contains(u"VANTA-60")
        || (!printer.isEmpty() && CDevChasm::VerifyDriver(printer) == 6);
    if (!vanta60)
        return;
    record.setU32(EncodingMaskOffset, switches().anyOn() ? 15u : 0u);
    g_docDevManager.SetDocDev(record);
}

// Brings the switches and the chosen plug-in names in line with the project file, one kind after
// the other. Each kind ends with at most one of its two switches on. The result is 1 in every
// case; without a project file the switches and names stay as they are.
int CPluginManager::ReadDefaultProfile()
{
    const QString path = projectFile();
    if (path.isEmpty())
        return 1;
    IniFile file(path);
    EncodingSwitches now = switches();
    for (int kind : {EncInfo::KindContact, EncInfo::KindContactless}) {
        const KindSections s = sectionsOf(kind);
        int &builtIn = kind == EncInfo::KindContact ? now.ic : now.rf;
        int &plugin = kind == EncInfo::KindContact ? now.icPlugin : now.rfPlugin;
        QString &selected = kind == EncInfo::KindContact ? m_icName : m_rfName;

        // Older files list the bound fields in [XEncoding] Fields and Outputs.
        const QString fields = read(file, s.encoding, u"Fields"_s);
        if (!fields.isEmpty()) {
            file.writeString(s.input, u"Count"_s, u"1"_s);
            // Only the first name of the old list is kept, to match the Count of 1: "Photo|Name"
            // becomes Field0=Photo.
            file.writeString(s.input, u"Field0"_s, fields.section(QLatin1Char('|'), 0, 0));
            file.writeString(s.card, u"Type"_s, QString());
        }
        file.deleteKey(s.encoding, u"Fields"_s);
        const QString outputs = read(file, s.encoding, u"Outputs"_s);
        if (!outputs.isEmpty()) {
            file.writeString(s.output, u"Count"_s, u"1"_s);
            file.writeString(s.output, u"Field0"_s, outputs.section(QLatin1Char('|'), 0, 0));
        }
        file.deleteKey(s.encoding, u"Outputs"_s);

        const QString setup = read(file, s.encoding, u"Setup"_s);
        logLine(QStringLiteral("%1 = %2").arg(s.encoding, setup));
        // IsUser matters only while Setup is TRUE. Setup TRUE with IsUser TRUE gives plug-in 1 and
        // built-in 0; Setup TRUE without it gives the reverse; any other Setup turns both off.
        if (setup == True) {
            const bool isUser = read(file, s.encoding, u"IsUser"_s) == True;
            plugin = isUser ? 1 : 0;
            builtIn = isUser ? 0 : 1;
        } else {
            plugin = 0;
            builtIn = 0;
        }
        const QString type = read(file, s.encoding, u"Type"_s);
        // Type names the chosen user plug-in, so it is taken over only when the plug-in switch is
        // on. A name found beside the built-in switch does not fit together: the name is dropped
        // from memory and file, and the switch goes off.
        if (!type.isEmpty()) {
            if (plugin) {
                selected = type;
            } else if (builtIn) {
                selected.clear();
                builtIn = 0;
                file.writeString(s.encoding, u"Type"_s, QString());
            }
        } else {
            selected.clear();
            if (!plugin)
                file.writeString(s.encoding, u"IsUser"_s, False);
        }
        logLine(QStringLiteral("%1: Type = %2").arg(s.encoding, type));
    }
    // Both kinds are collected in one copy and set together. The mask comes after that because it
    // is worked out from the switches just stored.
    setSwitches(now);
    updateEncodingMask();
    return 1;
}

int CPluginManager::WriteDefaultProfile()
{
    const QString path = projectFile();
    if (path.isEmpty()) {
        updateEncodingMask();
        return 1;
    }
    IniFile file(path);
    return WriteDefaultProfile(file);
}

// Stores the choice in the file the caller passes, which need not be the project's own. The open
// project only decides whether there is a choice to store: without a project file no key is
// written, but the mask is still updated.
int CPluginManager::WriteDefaultProfile(IniFile &file)
{
    if (!projectFile().isEmpty()) {
        const EncodingSwitches now = switches();
        for (int kind : {EncInfo::KindContact, EncInfo::KindContactless}) {
            const KindSections s = sectionsOf(kind);
            const bool builtIn = kind == EncInfo::KindContact ? now.ic : now.rf;
            const bool plugin = kind == EncInfo::KindContact ? now.icPlugin : now.rfPlugin;
            // Setup tells that the kind encodes at all, IsUser which of the two does it. A plug-in
            // alone gives TRUE and TRUE, the built-in encoder alone TRUE and FALSE, which
            // ReadDefaultProfile turns back into the same switches.
            file.writeString(s.encoding, u"Setup"_s, boolText(builtIn || plugin));
            file.writeString(s.encoding, u"IsUser"_s, boolText(plugin));
            file.writeString(s.encoding, u"Type"_s, kind == EncInfo::KindContact ? m_icName : m_rfName);
        }
    }
    updateEncodingMask();
    return 1;
}

// Drops the items, the card keys and the options of one kind but leaves the switches and the
// encoding section with the chosen name alone. Returns 0 without a project file or for an unknown
// kind, and 1 after the keys were changed.
int CPluginManager::ResetPluginChoiceKeys(int kind)
{
    const QString path = projectFile();
    if (path.isEmpty() || (kind != EncInfo::KindContact && kind != EncInfo::KindContactless))
        return 0;
    const KindSections s = sectionsOf(kind);
    IniFile file(path);
    // In this order: what the other plug-in set up no longer applies.
    file.deleteSection(s.input);
    file.deleteSection(s.output);
    for (const QString &key : {u"Type"_s, u"StartBlock"_s, u"EndBlock"_s})
        file.deleteKey(s.card, key);
    file.writeString(u"Option"_s, u"ICPowerSkip"_s, False);
    file.writeString(u"Option"_s, u"RFPowerSkip"_s, False);
    file.writeString(s.option, u"URLMode"_s, False);
    file.writeString(s.option, u"Format"_s, False);
    file.writeString(s.option, u"FormatBar"_s, True);
    return 1;
}

// Turns off one switch of the kind: the plug-in's when the call comes from the user list,
// otherwise the built-in encoder's. The chosen name goes in both cases. Items and options stay;
// ResetProfile is the call that removes those.
int CPluginManager::ClearDefaultProfile(int kind, bool fromUserList)
{
    if (kind != EncInfo::KindContact && kind != EncInfo::KindContactless)
        return 1;
    const KindSections s = sectionsOf(kind);
    EncodingSwitches now = switches();
    const QString path = projectFile();
    // The file is optional because the switch, the name and the mask must be cleared without a
    // project file too; only the key writes depend on it.
    std::optional<IniFile> file;
    if (!path.isEmpty())
        file.emplace(path);
    if (fromUserList) {
        if (file)
            file->writeString(s.encoding, u"isUser"_s, False);
        (kind == EncInfo::KindContact ? now.icPlugin : now.rfPlugin) = 0;
    } else {
        (kind == EncInfo::KindContact ? now.ic : now.rf) = 0;
    }
    setSwitches(now);
    (kind == EncInfo::KindContact ? m_icName : m_rfName).clear();
    if (file) {
        file->writeString(s.encoding, u"Setup"_s, False);
        file->writeString(s.encoding, u"Type"_s, QString());
    }
    updateEncodingMask();
    return 1;
}

// Fills the use flag and block range of each named item and writes every missing key back with its
// default, so the file is complete after the first read. Items without a name get use 0 and no
// keys. Both items and use must hold at least count elements.
void CPluginManager::ReadBlockSettings(IniFile &file, const QString &section, EncField *items, int32_t *use, int count,
                                       int defaultStart, int defaultEnd)
{
    for (int i = 0; i < count; ++i) {
        EncField &item = items[i];
        if (item.name.isEmpty()) {
            use[i] = 0;
            continue;
        }
        const QString useKey = QStringLiteral("Use%1").arg(i);
        const QString useValue = read(file, section, useKey);
        // An item bound to a field but without a Use key counts as used, and the file then says
        // so.
        if (useValue.isEmpty()) {
            file.writeString(section, useKey, True);
            use[i] = 1;
        } else {
            use[i] = useValue.compare(True, Qt::CaseInsensitive) == 0 ? 1 : 0;
        }
        // With a default start of 1 and no StartBlock0 in the file, "1" is written and 1 returned.
        // A text that is not a number reads as 0, not as the default.
        const auto block = [&](const QString &key, int fallback) {
            const QString value = read(file, section, key);
            if (value.isEmpty()) {
                file.writeString(section, key, QString::number(fallback));
                return fallback;
            }
            return value.toInt();
        };
        item.startBlock = block(QStringLiteral("StartBlock%1").arg(i), defaultStart);
        item.endBlock = block(QStringLiteral("EndBlock%1").arg(i), defaultEnd);
    }
}

void CPluginManager::WriteBlockSettings(IniFile &file, const QString &section, const EncField &item, int use, int index)
{
    file.writeString(section, QStringLiteral("Use%1").arg(index), boolText(use));
    file.writeString(section, QStringLiteral("StartBlock%1").arg(index), QString::number(item.startBlock));
    file.writeString(section, QStringLiteral("EndBlock%1").arg(index), QString::number(item.endBlock));
}

// Deletes the numbered keys from firstIndex up to the last possible item. A negative index starts
// at 0, and MaxItems or more deletes nothing.
void CPluginManager::ClearItemKeys(IniFile &file, const QString &section, int firstIndex)
{
    for (int i = std::max(firstIndex, 0); i < EncInfo::MaxItems; ++i) {
        for (const char16_t *key : ItemKeys)
            file.deleteKey(section, QString::fromUtf16(key) + QString::number(i));
    }
}

// Fills info for its kind from the project file, and changes the file on the way: old keys are
// moved and missing ones written with defaults. Only info->kind is an input. Without a project
// file the items are empty and the card range and options keep the caller's values. A null info is
// ignored; the result is 1 throughout.
int CPluginManager::ReadPluginProfile(EncInfo *info, bool clearWhenEmpty)
{
    if (!info)
        return 1;
    // Must run before the switches and names are copied below, since it reloads both from the
    // file.
    ReadDefaultProfile();
    logLine(u"START"_s);
    const int kind = info->kind == EncInfo::KindContact ? EncInfo::KindContact : EncInfo::KindContactless;
    const KindSections s = sectionsOf(kind);
    EncodingSwitches now = switches();
    info->isUser = kind == EncInfo::KindContact ? now.icPlugin : now.rfPlugin;
    info->encoderName = kind == EncInfo::KindContact ? m_icName : m_rfName;
    info->inputCount = 0;
    info->outputCount = 0;
    // Empty items beyond the count matter later: ReadBlockSettings runs over all ten and skips
    // those without a name.
    info->inputs.fill(EncField());
    info->outputs.fill(EncField());
    info->inputUse.fill(0);
    info->outputUse.fill(0);

    const QString path = projectFile();
    if (path.isEmpty())
        return 1;
    IniFile file(path);

    const auto readItems = [&](const QString &legacy, const QString &section, const QString &label,
                               std::array<EncField, EncInfo::MaxItems> &items, bool withSize) {
        moveLegacyKey(file, legacy, u"Count"_s, section, u"Count"_s);
        const QString countText = read(file, section, u"Count"_s);
        // The count comes from a text anyone can edit, and it indexes a ten-element array: "12"
        // becomes 10, "-3" and "abc" become 0.
        const int count = std::clamp(countText.toInt(), 0, EncInfo::MaxItems);
        logLine(QStringLiteral("%1: Count = %2").arg(label, countText));
        for (int i = 0; i < count; ++i) {
            EncField &item = items[size_t(i)];
            const QString fieldKey = QStringLiteral("Field%1").arg(i);
            moveLegacyKey(file, legacy, fieldKey, section, fieldKey);
            item.name = read(file, section, fieldKey);
            logLine(QStringLiteral("%1: %2 = %3").arg(label, fieldKey, item.name));
            const QString keyKey = QStringLiteral("Key%1").arg(i);
            moveLegacyKey(file, legacy, keyKey, section, keyKey);
            item.key = read(file, section, keyKey);
            logLine(QStringLiteral("%1: %2 loaded").arg(label, keyKey)); // never the key itself
            const QString typeKey = QStringLiteral("Type%1").arg(i);
            // The old section has one Type without a number. The first item takes it as Type0 and
            // the move deletes it, so later items find nothing to move and keep their own keys.
            moveLegacyKey(file, legacy, u"Type"_s, section, typeKey);
            const QString type = read(file, section, typeKey);
            item.type = type.toInt();
            logLine(QStringLiteral("%1: Type = %2").arg(label, type));
            if (withSize) {
                const QString sizeKey = QStringLiteral("Size%1").arg(i);
                QString size = read(file, section, sizeKey);
                // An output without a size gets 1, which reads the card's UID, and the file is
                // completed with it. Inputs skip this block and keep size 0.
                if (size.isEmpty()) {
                    size = u"1"_s;
                    file.writeString(section, sizeKey, size);
                }
                item.size = size.toInt();
                logLine(QStringLiteral("%1: Size = %2").arg(label, size));
            }
        }
        // Has to wait until the loop has moved the counted items' keys. The old section is common
        // to both kinds, so the kind read first takes over its content.
        file.deleteSection(legacy);
        return count;
    };
    info->inputCount = readItems(u"Input"_s, s.input, u"Input"_s, info->inputs, false);
    info->outputCount = readItems(u"Output"_s, s.output, u"Output"_s, info->outputs, true);

    // An encoding without inputs and outputs has nothing to do, so on request its name and its
    // active switch are cleared. The encoding section of the file is not written here, and info
    // keeps the isUser and encoderName copied above.
    if (clearWhenEmpty && info->inputCount == 0 && info->outputCount == 0) {
        (kind == EncInfo::KindContact ? m_icName : m_rfName).clear();
        if (info->isUser)
            (kind == EncInfo::KindContact ? now.icPlugin : now.rfPlugin) = 0;
        else
            (kind == EncInfo::KindContact ? now.ic : now.rf) = 0;
        setSwitches(now);
    }

    const struct
    {
        const char16_t *key;
        int fallback;
        int32_t EncInfo::*field;
    } cardKeys[] = {{u"Type", 0, &EncInfo::cardType}, {u"StartBlock", 1, &EncInfo::startBlock},
                    {u"EndBlock", -1, &EncInfo::endBlock}};
    // A missing card key takes its fallback, but unlike the item and option keys the fallback is
    // not written to the file. Without any keys this gives card type 0 and the open range 1 to -1.
    for (const auto &card : cardKeys) {
        const QString key = QString::fromUtf16(card.key);
        moveLegacyKey(file, u"Card"_s, key, s.card, key);
        const QString value = read(file, s.card, key);
        info->*card.field = value.isEmpty() ? card.fallback : value.toInt();
        logLine(QStringLiteral("Card: %1 = %2").arg(key, value));
    }

    // Comes after the card keys because the card's range is the default for items without their
    // own: with StartBlock 4 and EndBlock 7 on the card, such an item gets 4 to 7.
    ReadBlockSettings(file, s.input, info->inputs.data(), info->inputUse.data(), EncInfo::MaxItems, info->startBlock,
                      info->endBlock);
    ReadBlockSettings(file, s.output, info->outputs.data(), info->outputUse.data(), EncInfo::MaxItems,
                      info->startBlock, info->endBlock);
    // Contact items know only the transmit type, so whatever the file holds is overruled in
    // memory. Outputs get size 1 as well.
    if (kind == EncInfo::KindContact) {
        for (EncField &item : info->inputs) {
            item.type = 2;
            item.size = 0;
        }
        for (EncField &item : info->outputs) {
            item.type = 2;
            item.size = 1;
        }
    }

    // The old key had one name for both kinds. It moves within the same section, to ICPowerSkip or
    // RFPowerSkip.
    moveLegacyKey(file, u"Option"_s, u"PowerSkip"_s, u"Option"_s, s.powerSkip);
    const QString skip = read(file, u"Option"_s, s.powerSkip);
    if (skip.isEmpty())
        file.writeString(u"Option"_s, s.powerSkip, False);
    (kind == EncInfo::KindContact ? info->icPowerSkip : info->rfPowerSkip) = skip == True ? 1 : 0;
    logLine(QStringLiteral("Option: %1 = %2").arg(s.powerSkip, boolText(skip == True)));

    for (const OptionKey &option : OptionKeys) {
        const QString key = QString::fromUtf16(option.key);
        moveLegacyKey(file, u"Option"_s, key, s.option, key);
        const QString value = read(file, s.option, key);
        if (value.isEmpty()) {
            file.writeString(s.option, key, boolText(option.defaultOn));
            info->*option.flag = option.defaultOn ? 1 : 0;
        } else {
            info->*option.flag = value == True ? 1 : 0;
        }
        logLine(QStringLiteral("Option: %1 = %2").arg(key, boolText(info->*option.flag)));
    }
    // URL mode overrides the type of all contactless inputs. The options must therefore be read
    // first; outputs keep the type from the file.
    if (kind == EncInfo::KindContactless && info->urlMode) {
        for (EncField &item : info->inputs)
            item.type = 3;
    }
    return 1;
}

// Stores info in the project file or, with clear, removes the kind's encoding. When storing, info
// is changed too: isUser and encoderName are taken from the manager, counts are limited to 0 to 10
// and items without a range get the card's.
int CPluginManager::WritePluginProfile(EncInfo *info, bool clear)
{
    if (!info)
        return 1;
    logLine(u"START"_s);
    const int kind = info->kind == EncInfo::KindContact ? EncInfo::KindContact : EncInfo::KindContactless;
    const KindSections s = sectionsOf(kind);
    if (clear) {
        EncodingSwitches now = switches();
        int popup;
        // Here info->isUser decides which of the kind's two switches goes off and which menu loses
        // its check mark, so it must match the encoder in use.
        if (info->isUser) {
            (kind == EncInfo::KindContact ? now.icPlugin : now.rfPlugin) = 0;
            popup = kind == EncInfo::KindContact ? PluginMenus::ContactPopup : PluginMenus::ContactlessPopup;
        } else {
            (kind == EncInfo::KindContact ? now.ic : now.rf) = 0;
            popup = kind == EncInfo::KindContact ? PluginMenus::ContactButton : PluginMenus::ContactlessButton;
        }
        setSwitches(now);
        if (m_menus)
            m_menus->uncheckPopupItems(popup);
        ClearDefaultProfile(kind, info->isUser != 0);
        ResetProfile(kind);
        return 1;
    }

    // Runs before the file is opened below, as it opens the project file itself.
    WriteDefaultProfile();
    const EncodingSwitches now = switches();
    info->isUser = kind == EncInfo::KindContact ? now.icPlugin : now.rfPlugin;
    info->encoderName = kind == EncInfo::KindContact ? m_icName : m_rfName;
    info->inputCount = std::clamp(info->inputCount, 0, EncInfo::MaxItems);
    info->outputCount = std::clamp(info->outputCount, 0, EncInfo::MaxItems);
    const QString path = projectFile();
    if (path.isEmpty())
        return 1;
    IniFile file(path);

    const auto writeItems = [&](const QString &section, std::array<EncField, EncInfo::MaxItems> &items,
                                const std::array<int32_t, EncInfo::MaxItems> &use, int count) {
        file.writeString(section, u"Count"_s, QString::number(count));
        for (int i = 0; i < count; ++i) {
            EncField &item = items[size_t(i)];
            file.writeString(section, QStringLiteral("Key%1").arg(i), item.key);
            file.writeString(section, QStringLiteral("Field%1").arg(i), item.name);
            file.writeString(section, QStringLiteral("Type%1").arg(i), QString::number(item.type));
            file.writeString(section, QStringLiteral("Size%1").arg(i), QString::number(item.size));
            // A range of 0 to 0 means none was set. With a card range of 1 to -1 such an item is
            // written, and left in info, as 1 to -1.
            if (item.startBlock == 0 && item.endBlock == 0) {
                item.startBlock = info->startBlock;
                item.endBlock = info->endBlock;
            }
            WriteBlockSettings(file, section, item, use[size_t(i)], i);
        }
        // Going from five items to two deletes the keys with index 2 to 9, so nothing of the
        // longer list remains in the section.
        ClearItemKeys(file, section, count);
    };
    writeItems(s.input, info->inputs, info->inputUse, info->inputCount);
    writeItems(s.output, info->outputs, info->outputUse, info->outputCount);
    file.writeString(s.card, u"Type"_s, QString::number(info->cardType));
    file.writeString(s.card, u"StartBlock"_s, QString::number(info->startBlock));
    file.writeString(s.card, u"EndBlock"_s, QString::number(info->endBlock));
    file.writeString(u"Option"_s, u"ICPowerSkip"_s, boolText(info->icPowerSkip));
    file.writeString(u"Option"_s, u"RFPowerSkip"_s, boolText(info->rfPowerSkip));
    for (const OptionKey &option : OptionKeys)
        file.writeString(s.option, QString::fromUtf16(option.key), boolText(info->*option.flag));
    return 1;
}

int CPluginManager::ResetProfile(int kind)
{
    resetProfiles({kind});
    return 1;
}

void CPluginManager::resetProfiles(const QList<int> &kinds)
{
    const QString path = projectFile();
    if (path.isEmpty() || kinds.isEmpty())
        return;
    // Every change in memory, then the file replaced once: each change on its own would
    // replace and sync the file again, a long wait on a slow disk.
    IniFile file(path);
    // Without the file's content in memory a commit could not keep the other sections, so nothing
    // is changed; the log is the only sign, since the method returns nothing.
    if (!file.hold()) {
        logLine(QStringLiteral("ResetProfile: %1 NOT READ").arg(path));
        return;
    }
    for (const int kind : kinds) {
        const KindSections s = sectionsOf(kind == EncInfo::KindContact ? EncInfo::KindContact : EncInfo::KindContactless);
        file.deleteSection(s.input);
        file.deleteSection(s.output);
        for (const char16_t *key : {u"Type", u"StartBlock", u"EndBlock"})
            file.deleteKey(s.card, QString::fromUtf16(key));
        file.writeString(u"Option"_s, u"ICPowerSkip"_s, False);
        file.writeString(u"Option"_s, u"RFPowerSkip"_s, False);
        for (const OptionKey &option : OptionKeys)
            file.writeString(s.option, QString::fromUtf16(option.key), boolText(option.defaultOn));
    }
    if (!file.commit(QFileInfo(path).absolutePath()))
        logLine(QStringLiteral("ResetProfile: %1 NOT WRITTEN").arg(path));
}

// A kind counts as unused when neither its built-in encoder nor its plug-in is on. With both kinds
// in use the list is empty and resetProfiles returns without opening the file.
void CPluginManager::clearProfilesOfUnusedKinds()
{
    const EncodingSwitches now = switches();
    QList<int> unused;
    if (!now.ic && !now.icPlugin)
        unused << EncInfo::KindContact;
    if (!now.rf && !now.rfPlugin)
        unused << EncInfo::KindContactless;
    resetProfiles(unused);
}
