/*
 * Checks where the INI settings file lives, how values are read from it, and how writes change it.
 * The fixture points Places at a temporary folder, and the Utils functions find their file through
 * Places, so a test passes no path to them. Most tests put raw bytes on disk and read them back
 * through the getters; the write tests go the other way and compare the file's exact bytes, line
 * ends included. The folder overrides outlive a single test, so each one has to be taken back.
 */
#include "foundation/Places.h"
#include "foundation/SettingsFile.h"

#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>


using namespace Qt::StringLiterals;

namespace {

// The folder member is built before SetUp runs and destroyed after TearDown, so Places does not
// point at a folder that is already gone.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override { Places::setProgramFolderForTests(m_program.path()); }
    // The override is kept in Places, not in the fixture. Without this reset, a later test in the
    // same process would still look in this test's folder.
    void TearDown() override { Places::setProgramFolderForTests({}); }
    void writeSettings(const QByteArray &bytes) { m_program.write(u"VANTA_Lumidesk.ini"_s, bytes); }

    TempFolder m_program;
};

TEST_F(SettingsFileTest, LivesInTheProgramFolderNeverTheCurrentFolder)
{
    EXPECT_EQ(Utils::SettingsFilePath(), m_program.file(u"VANTA_Lumidesk.ini"_s));

    // A settings file in the current folder is not read.
    TempFolder current;
    // Holds a value that differs from the empty default, so a lookup that fell back to the current
    // folder would return YES and fail the check below.
    current.write(u"VANTA_Lumidesk.ini"_s, "[LOG]\r\nSETLOG=YES\r\n");
    const QString before = QDir::currentPath();
    QDir::setCurrent(current.path());
    const QString value = Utils::GetIniString(u"LOG"_s, u"SETLOG"_s, QString());
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked and before the temporary folder goes away.
    QDir::setCurrent(before);
    EXPECT_EQ(value, QString());
}

TEST_F(SettingsFileTest, MissingFileGivesEveryDefault)
{
    EXPECT_EQ(Utils::GetIniString(u"LOG"_s, u"SETLOG"_s, QString()), QString());
    // The default passed by the caller comes back as it is, here NO, when there is no file to
    // read.
    EXPECT_EQ(Utils::GetIniString(u"Sort"_s, u"Detail"_s, u"NO"_s), u"NO"_s);

    // GetSetting takes no default from its caller, so these values have to come from the settings
    // code itself. A changed default must be changed here too.
    const struct {
        Utils::SettingKey key;
        QString expected;
    } defaults[] = {
        {Utils::SettingKey::SetLog, QString()},         {Utils::SettingKey::OldPrintLog, QString()},
        {Utils::SettingKey::UpdateAuto, QString()},     {Utils::SettingKey::TemplateAutoStart, QString()},
        {Utils::SettingKey::UpdatePublicKey, u"update_public_key.pem"_s},
        {Utils::SettingKey::IpList, QString()},         {Utils::SettingKey::SortDetail, u"NO"_s},
        {Utils::SettingKey::RfCompleteAll, u"NO"_s},  {Utils::SettingKey::RfDefaultKey, u"3B9A61C2E7D4"_s},
    };
    for (const auto &d : defaults) {
        SCOPED_TRACE(QString::fromUtf16(Utils::SettingInfoOf(d.key).name).toStdString());
        EXPECT_EQ(Utils::GetSetting(d.key), d.expected);
    }
    // Checked after the reads above, so a getter that wrote its default back to disk would be
    // caught.
    EXPECT_FALSE(QFile::exists(Utils::SettingsFilePath())) << "reading never creates the file";
}

TEST_F(SettingsFileTest, TableNamesEveryKeyOnce)
{
    const struct {
        Utils::SettingKey key;
        const char16_t *section;
        const char16_t *name;
    } expected[] = {
        {Utils::SettingKey::SetLog, u"LOG", u"SETLOG"},
        {Utils::SettingKey::OldPrintLog, u"LOG", u"OldPrintLog"},
        {Utils::SettingKey::UpdateAuto, u"Update", u"Auto"},
        {Utils::SettingKey::UpdatePublicKey, u"Update", u"PublicKey"},
        {Utils::SettingKey::TemplateAutoStart, u"Template", u"AUTO_START"},
        {Utils::SettingKey::IpList, u"IPLIST", u"IPLIST"},
        {Utils::SettingKey::SortDetail, u"Sort", u"Detail"},
        {Utils::SettingKey::RfCompleteAll, u"ENCODING", u"RF_completeAll"},
        {Utils::SettingKey::RfDefaultKey, u"ENCODING", u"RF_DefaultKey"},
    };
    // The count catches a row added to the settings table but not listed here. Together with the
    // key check in the loop, nine keys that each find their own row in a table of nine leave no
    // room for a duplicate.
    EXPECT_EQ(Utils::SettingsEnd() - Utils::SettingsBegin(), qsizetype(std::size(expected)));
    for (const auto &e : expected) {
        const Utils::SettingInfo &info = Utils::SettingInfoOf(e.key);
        SCOPED_TRACE(QString::fromUtf16(e.name).toStdString());
        EXPECT_EQ(info.key, e.key) << "every key has its own row";
        // Section and name are what appears in users' files. A changed spelling would leave values
        // already stored under the old one unread.
        EXPECT_EQ(QString::fromUtf16(info.section), QString::fromUtf16(e.section));
        EXPECT_EQ(QString::fromUtf16(info.name), QString::fromUtf16(e.name));
    }
}

TEST_F(SettingsFileTest, ValuesAreCutAt2047Characters)
{
    const QByteArray longValue(3000, 'x');
    // The stored value has 3000 characters, so the last 953 are dropped without an error and the
    // first 2047 come back.
    writeSettings("[IPLIST]\r\nIPLIST=" + longValue + "\r\n");
    EXPECT_EQ(Utils::GetIniString(u"IPLIST"_s, u"IPLIST"_s, QString()), QString(2047, u'x'));
}

TEST_F(SettingsFileTest, ReadsValuesExactlyAsStored)
{
    // The Update section is present but empty, which is a different path from a missing file or
    // section: the lookup finds the section, then runs out of lines and must still give the
    // default.
    writeSettings("[LOG]\r\nSETLOG=yes\r\n[Sort]\r\nDetail=YES\r\n[Update]\r\n");
    EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::SetLog), u"yes"_s) << "values keep their case";
    EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::SortDetail), u"YES"_s);
    EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::UpdateAuto), QString()) << "section without the key";
}

TEST_F(SettingsFileTest, WritesCreateTheFileAndKeepOtherLines)
{
    // No settings file exists yet, so this first write has to create both the file and its
    // section.
    Utils::WriteSetting(Utils::SettingKey::TemplateAutoStart, u"YES"_s);
    EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::TemplateAutoStart), u"YES"_s);
    Utils::WriteIniString(u"Update"_s, u"Auto"_s, u"NO"_s);
    // Writes a key that is already there, after another section has been added behind it. The
    // value must be replaced in place, not appended as a second AUTO_START line.
    Utils::WriteSetting(Utils::SettingKey::TemplateAutoStart, u"NO"_s);

    QFile file(Utils::SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared, so section order, CRLF line ends and the absence of stray blank
    // lines are fixed too. Template stays first because it was written first.
    EXPECT_EQ(file.readAll(), QByteArray("[Template]\r\nAUTO_START=NO\r\n[Update]\r\nAuto=NO\r\n"));
}

// The settings file is the user's own: kept as a link to a file of theirs (a symlinked
// dotfile), it is written through the link, which stays a link.
TEST_F(SettingsFileTest, ALinkedSettingsFileIsWrittenThrough)
{
    TempFolder dotfiles;
    const QString theirs = dotfiles.write(u"kalvio.ini"_s, "[Update]\r\nAuto=YES\r\n");
    // The link is made before any write, while its name is still free; QFile::link does not
    // replace an existing file.
    ASSERT_TRUE(QFile::link(theirs, Utils::SettingsFilePath()));
    Utils::WriteSetting(Utils::SettingKey::TemplateAutoStart, u"YES"_s);
    // Saving by renaming a new file over the old name would turn the link into a plain file and
    // leave the target unchanged. This check and the byte comparison below catch both halves of
    // that.
    EXPECT_TRUE(QFileInfo(Utils::SettingsFilePath()).isSymLink());
    QFile file(theirs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Update]\r\nAuto=YES\r\n[Template]\r\nAUTO_START=YES\r\n"));
}

} // namespace

// An installed program's folder is not its user's to write: the user's changes go to a
// copy of their own, whose keys win; the machine-wide keys stay readable.
TEST_F(SettingsFileTest, AnInstalledProgramWritesItsUsersCopy)
{
    EXPECT_FALSE(Places::isInstalled());
    EXPECT_EQ(Places::userProgramFolder(), m_program.path()) << "run from its build folder: today's places";
    EXPECT_EQ(Utils::UserSettingsFilePath(), Utils::SettingsFilePath());

    // Creating the marker file is what turns the program into an installed one. The same question
    // was answered with no a few lines earlier, so the answer must not be remembered from the
    // first call.
    m_program.write(Places::installMarker(), "installed\n");
    ASSERT_TRUE(Places::isInstalled());
    EXPECT_NE(Places::userProgramFolder(), m_program.path());
    // Looks only at the path of the real per-user folder. The override below comes before the
    // first write, so the test does not touch the settings of whoever runs it.
    EXPECT_TRUE(Places::userProgramFolder().endsWith(u"/Corvel/VantaLumidesk"_s));

    TempFolder user;
    Places::setUserProgramFolderForTests(user.file(u"Corvel/VantaLumidesk"_s));
    const QByteArray machine = "[LOG]\r\nSETLOG=YES\r\n[Update]\r\nAuto=YES\r\n";
    writeSettings(machine);
    EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::UpdateAuto), u"YES"_s) << "no copy of the user's yet";

    // UpdateAuto is already YES in the program folder's file. The write must leave that value
    // alone and put NO in the user's copy, which does not exist until now.
    Utils::WriteSetting(Utils::SettingKey::UpdateAuto, u"NO"_s);
    Utils::WriteSetting(Utils::SettingKey::TemplateAutoStart, u"YES"_s);
    QFile program(Utils::SettingsFilePath());
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), machine) << "the program folder's file is untouched";
    EXPECT_TRUE(QFile::exists(user.file(u"Corvel/VantaLumidesk/VANTA_Lumidesk.ini"_s)));

    // One case for each place a value can come from. UpdateAuto is in both files, YES for the
    // machine and NO for the user, and reads as NO.
    const struct {
        Utils::SettingKey key;
        QString expected;
    } cases[] = {
        {Utils::SettingKey::UpdateAuto, u"NO"_s},         // the user's value wins
        {Utils::SettingKey::TemplateAutoStart, u"YES"_s}, // only the user's file has it
        {Utils::SettingKey::SetLog, u"YES"_s},            // only the program folder's has it
        {Utils::SettingKey::SortDetail, u"NO"_s},         // neither: the default
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(Utils::SettingInfoOf(c.key).name).toStdString());
        EXPECT_EQ(Utils::GetSetting(c.key), c.expected);
    }
    // TearDown resets the program folder only, so the user folder set in this test is taken back
    // here.
    Places::setUserProgramFolderForTests({});
}
