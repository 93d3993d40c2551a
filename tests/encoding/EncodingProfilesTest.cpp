/*
 * Tests the plug-in manager's handling of encoding profiles, with a project file in a temporary
 * folder as both input and evidence. Typically a test writes INI text, calls the manager, then
 * checks the switches on the fake project, the EncInfo passed by pointer, and the file read again
 * from disk. Contact settings live in sections ending in IC and contactless ones in RF;
 * EncInfo::kind picks between them, so it is set before a profile is read or written. The global
 * printer record is shared by the whole process, so the fixture resets it before and after each
 * test.
 */
#include "PluginManagerFakes.h"

#include "platform/win/IniFile.h"
#include "platform/win/NoLinkFile.h"
#include "printer/CDocDevManager.h"

#include "TempFolder.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

class EncodingProfilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager->setProject(&m_project);
        g_docDevManager.reset();
    }
    void TearDown() override { g_docDevManager.reset(); }
    // Writes the project file from "[Section]" and "Key=Value" lines.
    void writeProject(const QString &text) { m_folder.write(u"card.vdq"_s, text.toUtf8()); }
    // Opens the file anew on each call, so it sees what the manager wrote to disk. The fallback
    // text separates two outcomes: a key that is present but empty gives an empty string, a
    // missing key gives the fallback.
    QString value(const QString &section, const QString &key) const
    {
        return IniFile(m_project.m_file).getString(section, key, u"<none>"_s, 1024);
    }

    ScopedPluginManager m_manager;
    // Must stay above m_project, whose initializer calls m_folder.file(): members are built in
    // declaration order.
    TempFolder m_folder;
    FakeProject m_project{m_folder.file(u"card.vdq"_s)};
};

} // namespace

TEST_F(EncodingProfilesTest, TheChoiceOfEncoderFollowsSetupAndIsUserExactly)
{
    const struct
    {
        const char *name;
        const char *file;
        EncodingSwitches expected;
        QString icName;
    } cases[] = {
        {"plug-in", "[ICEncoding]\nSetup=TRUE\nIsUser=TRUE\nType=Tag Writer\n", {0, 0, 0, 1, 0}, u"Tag Writer"_s},
        {"built-in drops a stray name", "[ICEncoding]\nSetup=TRUE\nIsUser=FALSE\nType=Tag Writer\n", {0, 0, 0, 0, 0}, {}},
        {"built-in", "[ICEncoding]\nSetup=TRUE\n", {0, 1, 0, 0, 0}, {}},
        // Off with a name: the name read before stays until a choice is made.
        {"lower-case true is off", "[ICEncoding]\nSetup=true\nIsUser=TRUE\nType=X\n", {0, 0, 0, 0, 0}, u"before"_s},
        {"contactless plug-in", "[RFEncoding]\nSetup=TRUE\nIsUser=TRUE\nType=NFC\n", {0, 0, 0, 0, 1}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeProject(QString::fromUtf8(c.file));
        m_project.m_switches = {};
        // The seeded name shows whether a read replaces it: with Setup=true in lower case it
        // stays, while the contactless case, which has no ICEncoding section, empties it.
        m_manager->m_icName = u"before"_s;
        EXPECT_EQ(m_manager->ReadDefaultProfile(), 1);
        EXPECT_EQ(m_project.m_switches, c.expected);
        EXPECT_EQ(m_manager->m_icName, c.icName);
    }
    // A built-in choice that named a plug-in has its Type cleared in the file.
    writeProject(u"[ICEncoding]\nSetup=TRUE\nIsUser=FALSE\nType=Tag Writer\n"_s);
    m_manager->ReadDefaultProfile();
    EXPECT_EQ(value(u"ICEncoding"_s, u"Type"_s), QString());
}

TEST_F(EncodingProfilesTest, OlderProjectFilesMoveIntoTheKindBeingRead)
{
    // The old layout has sections without a kind suffix and lists joined by a bar. From NAME|EMPNO
    // only NAME becomes an input and from UID|X only UID an output, so both counts come out as 1.
    writeProject(u"[ICEncoding]\nSetup=TRUE\nFields=NAME|EMPNO\nOutputs=UID|X\n"
                 "[Input]\nKey0=FFFFFFFFFFFF\nType=1\n"
                 "[Card]\nStartBlock=4\nEndBlock=8\n"
                 "[Option]\nPowerSkip=TRUE\nURLMode=TRUE\nFormatBar=FALSE\n"_s);
    EncInfo info;
    info.kind = EncInfo::KindContact;
    // The read also changes the file: it moves old keys into the IC sections and removes them from
    // their former places, which the checks below confirm on disk.
    EXPECT_EQ(m_manager->ReadPluginProfile(&info, false), 1);

    EXPECT_EQ(value(u"ICEncoding"_s, u"Fields"_s), u"<none>"_s);
    EXPECT_EQ(value(u"ICEncoding"_s, u"Outputs"_s), u"<none>"_s);
    EXPECT_EQ(value(u"InputIC"_s, u"Field0"_s), u"NAME"_s);
    EXPECT_EQ(value(u"InputIC"_s, u"Key0"_s), u"FFFFFFFFFFFF"_s);
    EXPECT_EQ(value(u"OutputIC"_s, u"Field0"_s), u"UID"_s);
    EXPECT_EQ(value(u"Input"_s, u"Key0"_s), u"<none>"_s) << "the old section is gone";
    EXPECT_EQ(value(u"Option"_s, u"ICPowerSkip"_s), u"TRUE"_s);
    EXPECT_EQ(value(u"Option"_s, u"PowerSkip"_s), u"<none>"_s);
    EXPECT_EQ(value(u"OptionIC"_s, u"URLMode"_s), u"TRUE"_s);

    EXPECT_EQ(info.inputCount, 1);
    EXPECT_EQ(info.inputs[0].name, u"NAME"_s);
    EXPECT_EQ(info.inputs[0].type, 2) << "contact items always transmit";
    EXPECT_EQ(info.outputCount, 1);
    EXPECT_EQ(info.outputs[0].size, 1);
    EXPECT_EQ(info.startBlock, 4);
    EXPECT_EQ(info.endBlock, 8);
    EXPECT_EQ(info.inputs[0].startBlock, 4) << "item blocks default to the card's";
    // The file had no Use key; an input without one counts as used, and the read stores that
    // default.
    EXPECT_EQ(info.inputUse[0], 1);
    EXPECT_EQ(value(u"InputIC"_s, u"Use0"_s), u"TRUE"_s) << "written back";
    EXPECT_EQ(info.icPowerSkip, 1);
    EXPECT_EQ(info.urlMode, 1);
    EXPECT_EQ(info.formatBar, 0);
}

TEST_F(EncodingProfilesTest, CountsAreHeldToTenItems)
{
    // The count comes from the key, not from the fields found: only Field0 is present, yet 4 stays
    // 4. Beyond the limits 12 becomes 10 and -3 becomes 0, and a text that is no number also gives
    // 0.
    const struct
    {
        const char *count;
        int expected;
    } cases[] = {{"12", 10}, {"-3", 0}, {"4", 4}, {"many", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        writeProject(u"[InputRF]\nCount="_s + QString::fromLatin1(c.count) + u"\nField0=NAME\n[OptionRF]\nURLMode=TRUE\n"_s);
        EncInfo info;
        info.kind = EncInfo::KindContactless;
        m_manager->ReadPluginProfile(&info, false);
        EXPECT_EQ(info.inputCount, c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(info.inputs[0].type, 3) << "URL mode makes every input a URL";
        }
    }
}

TEST_F(EncodingProfilesTest, AProfileReadsBackAsItWasWritten)
{
    writeProject(u"[RFEncoding]\nSetup=TRUE\nIsUser=TRUE\nType=NFC\n"_s);
    EncInfo first;
    first.kind = EncInfo::KindContactless;
    m_manager->ReadPluginProfile(&first, false);
    first.cardType = 3;
    first.startBlock = 4;
    first.endBlock = 39;
    first.inputCount = 2;
    first.inputs[0] = {u"NAME"_s, {}, u"A0A1A2A3A4A5"_s, 4, 7, 1, 0};
    first.inputs[1] = {u"URL"_s, {}, {}, 8, 9, 1, 0};
    // A missing Use key reads as used, so the 0 survives only if the write stores it explicitly.
    first.inputUse = {1, 0};
    first.outputCount = 1;
    first.outputs[0] = {u"UID"_s, {}, {}, 0, 0, 1, 7};
    first.outputUse = {1};
    first.rfPowerSkip = 1;
    first.format = 1;
    first.formatBar = 0;
    m_manager->WritePluginProfile(&first, false);

    EncInfo second;
    second.kind = EncInfo::KindContactless;
    m_manager->ReadPluginProfile(&second, false);
    // The output's empty blocks took the card's on the write.
    EXPECT_EQ(second.outputs[0].startBlock, 4);
    EXPECT_EQ(second.outputs[0].endBlock, 39);
    // Equal only because the write also changed first, through its pointer: the output's blocks 0
    // and 0 became 4 and 39 there as well as in the file.
    EXPECT_EQ(second, first);
    EXPECT_EQ(m_manager->m_rfName, u"NFC"_s);

    // Fewer items clear the keys of the ones after them.
    second.inputCount = 1;
    m_manager->WritePluginProfile(&second, false);
    for (const char *key : {"Field1", "Key1", "Type1", "Size1", "Use1", "StartBlock1", "EndBlock1"})
        EXPECT_EQ(value(u"InputRF"_s, QString::fromLatin1(key)), u"<none>"_s) << key;
    EXPECT_EQ(value(u"InputRF"_s, u"Field0"_s), u"NAME"_s);
}

TEST_F(EncodingProfilesTest, ClearingAKindResetsItsSectionsAndUnchecksItsPopup)
{
    FakeMenus menus;
    m_manager->setMenus(&menus);
    writeProject(u"[ICEncoding]\nSetup=TRUE\nIsUser=TRUE\nType=Chip\n[InputIC]\nCount=1\nField0=NAME\n"
                 "[CardIC]\nType=2\nStartBlock=3\n[OptionIC]\nFormat=TRUE\n[Option]\nRFPowerSkip=TRUE\n"_s);
    // Turns the contact plug-in switch on first, so the 0 checked below is the work of the clear.
    m_manager->ReadDefaultProfile();
    EncInfo info;
    info.kind = EncInfo::KindContact;
    // The true passed below asks for a clear, which wins over the record: isUser is 1 here, yet
    // the file ends with IsUser=FALSE.
    info.isUser = 1;
    m_manager->WritePluginProfile(&info, true);

    EXPECT_EQ(m_project.m_switches.icPlugin, 0);
    EXPECT_EQ(menus.unchecked, std::vector<int>{PluginMenus::ContactPopup});
    EXPECT_EQ(value(u"ICEncoding"_s, u"Setup"_s), u"FALSE"_s);
    EXPECT_EQ(value(u"ICEncoding"_s, u"IsUser"_s), u"FALSE"_s);
    EXPECT_EQ(value(u"ICEncoding"_s, u"Type"_s), QString());
    EXPECT_EQ(value(u"InputIC"_s, u"Count"_s), u"<none>"_s);
    EXPECT_EQ(value(u"CardIC"_s, u"Type"_s), u"<none>"_s);
    // Only the contact kind is cleared, but the Option section holds the power-skip keys of both
    // kinds, and the contactless one, TRUE before, is reset too.
    EXPECT_EQ(value(u"Option"_s, u"RFPowerSkip"_s), u"FALSE"_s);
    EXPECT_EQ(value(u"OptionIC"_s, u"Format"_s), u"FALSE"_s);
    EXPECT_EQ(value(u"OptionIC"_s, u"FormatBar"_s), u"TRUE"_s);
    EXPECT_EQ(m_manager->m_icName, QString());
}

TEST_F(EncodingProfilesTest, TheEncodingMaskReachesOnlyAVanta60)
{
    const struct
    {
        const char *name;
        QString printer;
        EncodingSwitches switches;
        uint32_t expected;
    } cases[] = {
        {"VANTA-60 encoding", u"Corvel VANTA-60 Card Printer"_s, {1, 0, 0, 0, 0}, 15},
        {"VANTA-60 without encoding", u"Corvel VANTA-60 Card Printer"_s, {}, 0},
        {"another printer", u"Corvel VANTA-31 Card Printer"_s, {1, 1, 1, 1, 1}, 77},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocDevMode record;
        record.setDeviceName(c.printer);
        // 77 is neither of the values the manager writes here, 15 and 0. Finding it afterwards
        // shows the record was left alone, as happens with the other printer even though its five
        // switches are on.
        record.setU32(300, 77);
        g_docDevManager.m_globalDocDevMode = record;
        m_project.m_switches = c.switches;
        m_manager->WriteDefaultProfile();
        EXPECT_EQ(g_docDevManager.m_globalDocDevMode.u32(300), c.expected);
    }
}

TEST_F(EncodingProfilesTest, ShutdownClearsTheProfilesOfKindsThatAreOff)
{
    writeProject(u"[InputIC]\nCount=1\n[InputRF]\nCount=1\n[CardRF]\nType=4\n"_s);
    // Only the contactless plug-in is on, so its sections keep their values while the contact ones
    // are reset.
    m_project.m_switches.rfPlugin = 1;
    m_manager->shutdown();
    EXPECT_EQ(value(u"InputIC"_s, u"Count"_s), u"<none>"_s);
    EXPECT_EQ(value(u"OptionIC"_s, u"FormatBar"_s), u"TRUE"_s);
    EXPECT_EQ(value(u"InputRF"_s, u"Count"_s), u"1"_s);
    EXPECT_EQ(value(u"CardRF"_s, u"Type"_s), u"4"_s);
}

// At the program's end the window has closed: the profiles of both kinds that are off are
// cleared in one replace of the project file, made by a worker, so the window thread waits
// for no sync on its way out.
TEST_F(EncodingProfilesTest, ShutdownReplacesTheProjectFileOnceOffTheWindowThread)
{
    // Both kinds have something to clear, so saving once per kind would add two entries to the
    // list below, not one.
    writeProject(u"[InputIC]\nCount=1\n[CardIC]\nType=2\n[InputRF]\nCount=1\n[OutputRF]\nCount=2\n"_s);
    m_project.m_switches = {};
    std::mutex mutex;
    QList<bool> onWindowThread;
    NoLinkFile::setSyncObserver([&](const QString &path) {
        if (path != m_project.m_file)
            return;
        const std::lock_guard<std::mutex> hold(mutex);
        onWindowThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    m_manager->shutdown();
    // The observer captures locals by reference and is held outside this test, so it must be
    // removed before they go out of scope.
    NoLinkFile::setSyncObserver({});
    // One entry means one sync of the project file; false means it was made off the window thread.
    EXPECT_EQ(onWindowThread, QList<bool>{false});
    for (const auto &[section, key] : {std::pair{u"InputIC"_s, u"Count"_s}, {u"CardIC"_s, u"Type"_s},
                                       {u"InputRF"_s, u"Count"_s}, {u"OutputRF"_s, u"Count"_s}})
        EXPECT_EQ(value(section, key), u"<none>"_s) << section.toStdString();
    EXPECT_EQ(value(u"OptionRF"_s, u"FormatBar"_s), u"TRUE"_s);
    EXPECT_EQ(value(u"Option"_s, u"ICPowerSkip"_s), u"FALSE"_s);
}
