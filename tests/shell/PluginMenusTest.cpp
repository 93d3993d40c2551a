// The database tab's plug-in popups on the running frame, filled as the plug-in manager
// fills them: refilling removes the old items, the items' commands choose the capture
// or encoding plug-in with the checks, switches and project file keys that follow, and
// the two capture popups exclude each other.

#include "RibbonFrameFixture.h"

#include "encoding/CPluginManager.h"
#include "tests/encoding/PluginManagerFakes.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/win/IniFile.h"
#include "shell/ui/FramePluginMenus.h"
#include "TestPaths.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PluginMenusTest : public RibbonFrameFixture
{
protected:
    void SetUp() override
    {
        // The manager fills the popups of the frame made next.
        thePluginManager.reset();
        thePluginManager.setProject(&m_project);
        RibbonFrameFixture::SetUp();
        ASSERT_NE(m_frame->pluginMenus(), nullptr);
        fill();
    }
    void TearDown() override
    {
        RibbonFrameFixture::TearDown();
        thePluginManager.reset();
    }

    // Two capture plug-ins, one signature plug-in, two contact and one contactless one,
    // as the manager lists and shows them.
    void fill()
    {
        PluginMenus &menus = *m_frame->pluginMenus();
        const struct {
            int popup;
            int id;
            const char *name;
            bool user;
        } items[] = {{2211, 60000, "Camera", false},  {2211, 60001, "Demo Shot", false}, {2331, 60100, "Pad", true},
                     {2208, 60200, "Tag A", true},     {2208, 60201, "Tag B", true},      {2209, 60300, "Reader", true}};
        for (int popup : {2211, 2331, 2208, 2209})
            menus.clearPopup(popup);
        thePluginManager.m_defaultList.count = 0;
        thePluginManager.m_userList.count = 0;
        for (const auto &i : items) {
            PluginList &list = i.user ? thePluginManager.m_userList : thePluginManager.m_defaultList;
            PluginEntry &entry = list.entries[std::size_t(list.count++)];
            entry.name = QString::fromLatin1(i.name);
            entry.commandId = i.id;
            menus.addPopupItem(i.popup, i.id, entry.name);
        }
    }
    QMenu *menu(int popup) const { return m_frame->ribbonBar()->findControls(popup).first()->menu(); }
    void click(int popup, int command)
    {
        for (QAction *action : menu(popup)->actions())
            if (action->text() == captionOf(popup, command))
                action->trigger();
    }
    QString captionOf(int popup, int command) const
    {
        for (RibbonControl *item : m_frame->ribbonBar()->findControls(popup).first()->menuControls())
            if (item->id() == command)
                return item->caption();
        return {};
    }
    QString ini(const QString &section, const QString &key) const
    {
        return IniFile(m_project.m_file).getString(section, key, u"<none>"_s, 1024);
    }

    FakeProject m_project{m_program.file(u"staff.vdq"_s)};
};

TEST_F(PluginMenusTest, RefillingReplacesTheItems)
{
    EXPECT_EQ(menu(2211)->actions().size(), 2);
    fill();
    EXPECT_EQ(menu(2211)->actions().size(), 2) << "the old items are gone";
    m_frame->pluginMenus()->clearPopup(2208);
    EXPECT_TRUE(menu(2208)->actions().isEmpty());
    EXPECT_TRUE(m_frame->ribbonBar()->findControls(60200).isEmpty());
}

TEST_F(PluginMenusTest, CapturePopupsExcludeEachOther)
{
    click(2211, 60001);
    EXPECT_EQ(thePluginManager.m_captureName, u"Demo Shot"_s);
    EXPECT_TRUE(m_frame->pluginMenus()->isItemChecked(60001));
    EXPECT_TRUE(m_frame->pluginMenus()->isPopupChecked(2211));
    EXPECT_TRUE(menu(2211)->actions()[1]->isChecked());

    click(2331, 60100);
    EXPECT_EQ(thePluginManager.m_captureName, u"Pad"_s);
    EXPECT_FALSE(m_frame->pluginMenus()->isItemChecked(60001));
    EXPECT_FALSE(menu(2211)->actions()[1]->isChecked());
    EXPECT_FALSE(m_frame->pluginMenus()->isPopupChecked(2211));
    EXPECT_TRUE(m_frame->pluginMenus()->isPopupChecked(2331));
}

TEST_F(PluginMenusTest, ChoosingAContactPlugInSwitchesTheBuiltInEncoderOffAndResetsItsKeys)
{
    int dialogs = 0;
    m_frame->pluginMenus()->setEncodingFieldDialog([&](int kind) {
        EXPECT_EQ(kind, 1);
        ++dialogs;
    });
    m_project.m_switches.ic = 1;
    {
        IniFile file(m_project.m_file);
        file.writeString(u"InputIC"_s, u"Count"_s, u"1"_s);
        file.writeString(u"OutputIC"_s, u"Count"_s, u"1"_s);
        file.writeString(u"CardIC"_s, u"Type"_s, u"Mifare"_s);
        file.writeString(u"Option"_s, u"ICPowerSkip"_s, u"TRUE"_s);
        file.writeString(u"Option"_s, u"RFPowerSkip"_s, u"TRUE"_s);
        file.writeString(u"InputRF"_s, u"Count"_s, u"2"_s);
    }
    ASSERT_TRUE(m_frame->router().route(60201));
    EXPECT_EQ(thePluginManager.m_icName, u"Tag B"_s);
    EXPECT_EQ(m_project.m_switches.ic, 0);
    EXPECT_EQ(m_project.m_switches.icPlugin, 1);
    EXPECT_TRUE(m_frame->pluginMenus()->isItemChecked(60201));
    EXPECT_TRUE(m_frame->pluginMenus()->isPopupChecked(2208));
    EXPECT_EQ(ini(u"InputIC"_s, u"Count"_s), u"<none>"_s);
    EXPECT_EQ(ini(u"OutputIC"_s, u"Count"_s), u"<none>"_s);
    EXPECT_EQ(ini(u"CardIC"_s, u"Type"_s), u"<none>"_s);
    EXPECT_EQ(ini(u"Option"_s, u"ICPowerSkip"_s), u"FALSE"_s);
    EXPECT_EQ(ini(u"Option"_s, u"RFPowerSkip"_s), u"FALSE"_s);
    EXPECT_EQ(ini(u"OptionIC"_s, u"FormatBar"_s), u"TRUE"_s);
    EXPECT_EQ(ini(u"InputRF"_s, u"Count"_s), u"2"_s) << "the contactless set-up stays";
    EXPECT_EQ(ini(u"ICEncoding"_s, u"Type"_s), u"Tag B"_s);
    EXPECT_EQ(ini(u"ICEncoding"_s, u"IsUser"_s), u"TRUE"_s);
    EXPECT_EQ(dialogs, 1);

    // The plug-in already chosen again: no keys written, the dialog still opens, and the
    // click leaves its check as it was.
    IniFile(m_project.m_file).writeString(u"InputIC"_s, u"Count"_s, u"3"_s);
    click(2208, 60201);
    EXPECT_EQ(ini(u"InputIC"_s, u"Count"_s), u"3"_s);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(menu(2208)->actions()[1]->isChecked());
    EXPECT_FALSE(menu(2208)->actions()[0]->isChecked());
}

// The sections a contact plug-in change does not name keep their bytes, and of "CardIC"
// only the card kind and block range go.
TEST_F(PluginMenusTest, ADifferentContactPlugInLeavesEverythingElseOfTheProjectFileAsItWas)
{
    m_frame->pluginMenus()->setEncodingFieldDialog([](int) {});
    {
        IniFile file(m_project.m_file);
        file.writeString(u"DB"_s, u"UID"_s, u"u1"_s);
        file.writeString(u"CardIC"_s, u"Type"_s, u"Mifare"_s);
        file.writeString(u"CardIC"_s, u"StartBlock"_s, u"4"_s);
        file.writeString(u"CardIC"_s, u"EndBlock"_s, u"8"_s);
        file.writeString(u"CardIC"_s, u"Retries"_s, u"2"_s);
        file.writeString(u"CardRF"_s, u"Type"_s, u"NTAG"_s);
        file.writeString(u"OptionRF"_s, u"URLMode"_s, u"TRUE"_s);
    }
    const auto section = [this](const QByteArray &name) {
        QFile file(m_project.m_file);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const qsizetype start = text.indexOf("[" + name + "]");
        if (start < 0)
            return QByteArray();
        const qsizetype end = text.indexOf("\n[", start);
        return text.mid(start, end < 0 ? -1 : end - start).trimmed();
    };
    const QByteArray db = section("DB"), cardRf = section("CardRF"), optionRf = section("OptionRF");
    ASSERT_FALSE(db.isEmpty());
    ASSERT_TRUE(m_frame->router().route(60200));
    EXPECT_EQ(section("DB"), db);
    EXPECT_EQ(section("CardRF"), cardRf);
    EXPECT_EQ(section("OptionRF"), optionRf);
    for (const char *gone : {"Type", "StartBlock", "EndBlock"})
        EXPECT_EQ(ini(u"CardIC"_s, QString::fromLatin1(gone)), u"<none>"_s) << gone;
    EXPECT_EQ(ini(u"CardIC"_s, u"Retries"_s), u"2"_s);
    EXPECT_EQ(ini(u"OptionIC"_s, u"URLMode"_s), u"FALSE"_s);
    EXPECT_EQ(ini(u"OptionIC"_s, u"Format"_s), u"FALSE"_s);
}

TEST_F(PluginMenusTest, AnItemWithoutAnEntryChangesNoNameAndWritesNoKeys)
{
    thePluginManager.m_userList.count = 0; // the lists were emptied by a rescan
    m_frame->pluginMenus()->OnPluginCommand(60300);
    EXPECT_EQ(thePluginManager.m_rfName, u"Reader"_s) << "the item's caption is still the choice";
    EXPECT_EQ(ini(u"OptionRF"_s, u"FormatBar"_s), u"<none>"_s);
    EXPECT_EQ(m_project.m_switches.rfPlugin, 1);
    // An id past the ranges does nothing.
    m_frame->pluginMenus()->OnPluginCommand(60400);
    EXPECT_EQ(thePluginManager.m_rfName, u"Reader"_s);
    EXPECT_TRUE(m_frame->pluginMenus()->isItemChecked(60300));
}

// The shipped plug-ins of the program folder, as the menus are refreshed after a
// project opens: the two demonstration capture plug-ins, the signature pad as the user's
// capture plug-in and the three contactless ones (NFC, UHF, LF), enabled.
TEST_F(PluginMenusTest, TheProgramsPlugInsFillThePopups)
{
    thePluginManager.setProgramFolder(TestPaths::programDir());
    ASSERT_EQ(thePluginManager.RefreshPluginMenus(), 1);
    EXPECT_EQ(menu(2211)->actions().size(), 2);
    EXPECT_EQ(menu(2331)->actions().size(), 1);
    EXPECT_TRUE(menu(2208)->actions().isEmpty());
    ASSERT_EQ(menu(2209)->actions().size(), 3);
    m_frame->router().runUpdatePass();
    for (int popup : {2211, 2331, 2209})
        for (QAction *action : menu(popup)->actions()) {
            EXPECT_FALSE(action->text().isEmpty());
            EXPECT_TRUE(action->isEnabled());
        }
    // The contactless plug-in chosen from its popup.
    menu(2209)->actions().first()->trigger();
    EXPECT_EQ(thePluginManager.m_rfName, menu(2209)->actions().first()->text());
    EXPECT_TRUE(menu(2209)->actions().first()->isChecked());
}

} // namespace
