/*
 * Drives LanguageSwitch with command ids through a host that only records what it is asked, over a
 * temporary program folder that holds the text database and the language packs. A switch is judged
 * by the calls the host recorded, by the global text column and translations, and by the program
 * log. The text tables, folders and log switch are shared by the whole process, so the fixture
 * sets them before each test and puts them back afterwards. The cases are a full switch and the
 * way back to English, changes of reading direction, an absent pack and a frame without command
 * bars.
 */
#include "shell/core/LanguageSwitch.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// These are the command ids that setLanguage takes and the log prints, not the indexes of the text
// columns: Japanese is command 1234 but column 9, English 1228 but column 0.
constexpr int Arabic = 1222, English = 1228, French = 1232, Japanese = 1234, Korean = 1236,
              Persian = 1238;

// Records what the switch asks of the frame.
class RecordingHost : public LanguageSwitchHost
{
public:
    int languageId() const override { return m_languageId; }
    void setLanguageId(int command) override { m_languageId = command; }
    bool hasCommandBars() const override { return commandBars; }
    // Locks and unlocks are counted apart, so a lock that is never undone shows up as 1 against 0.
    void setPaintingLocked(bool locked) override
    {
        locks += locked ? 1 : 0;
        unlocks += locked ? 0 : 1;
    }
    void setRightToLeft(bool rightToLeft) override { layoutCalls.push_back(rightToLeft); }
    void refreshTexts() override
    {
        ++textRefreshes;
        // Reading a text at this very moment shows whether the new column was already in place
        // when the captions were refreshed; a read after the switch couldn't tell the order.
        textSeenAtRefresh = Utils::GetResString(57635);
    }
    void reopenFieldManager() override { ++fieldManagerReopens; }
    void refreshPropertyPane() override { ++paneRefreshes; }
    void writeRegistryOptions() override { writtenCodes.push_back(m_languageId); }

    bool commandBars = true;
    int locks = 0, unlocks = 0, textRefreshes = 0, fieldManagerReopens = 0, paneRefreshes = 0;
    std::vector<bool> layoutCalls;
    std::vector<int> writtenCodes; // the language the options were written with
    QString textSeenAtRefresh;

private:
    int m_languageId = -1;
};

class LanguageSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextTables::instance().resetForTests();
        // A program folder with the text database and every test pack but Korean's.
        for (const QString &pack : TestPaths::testPacks().split(u'|'))
            ASSERT_TRUE(QFile::copy(pack, m_folder.file(QFileInfo(pack).fileName())));
        ASSERT_TRUE(QFile::copy(TestPaths::textDatabase(), m_folder.file(QStringLiteral("VANTA.db"))));
        Places::setProgramFolderForTests(m_folder.path());
        // The log goes into the test's own folder, so log() finds only lines written during this
        // test.
        Places::setLogFolderForTests(m_folder.file(QStringLiteral("log")));
        Utils::SetLogSwitch(true);
    }
    void TearDown() override
    {
        // The pack is let go while the temporary folder it was loaded from still exists; the
        // folder is removed only when the fixture's members are destroyed.
        m_switch.release();
        Utils::SetLogSwitch(false);
        TextTables::instance().resetForTests();
        Places::setProgramFolderForTests(QString());
        Places::setLogFolderForTests(QString());
    }

    QString log() const
    {
        QString all;
        for (const QFileInfo &file : QDir(m_folder.file(QStringLiteral("log"))).entryInfoList(QDir::Files)) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            // The encoding is taken from the data's byte order mark, with UTF-8 for a file that
            // has none.
            QStringDecoder decode(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
            all += decode(bytes);
        }
        return all;
    }

    TempFolder m_folder;
    RecordingHost m_host;
    // Declared last because it is built from the host and the folder's path, and so is destroyed
    // before both.
    LanguageSwitch m_switch{m_host, m_folder.path()};
};

QString errorCaption()
{
    // Without a matching translation Qt returns the source text, so a plain "ERROR" is also what
    // English shows with no pack installed.
    return QCoreApplication::translate("CMsgBoxDlg", "ERROR");
}

} // namespace

TEST_F(LanguageSwitchTest, SwitchingLoadsThePackReadsTheColumnAndWritesTheOptions)
{
    ASSERT_TRUE(m_switch.setLanguage(Japanese));
    EXPECT_EQ(m_host.languageId(), Japanese);
    EXPECT_EQ(Utils::GetUiLanguageIndex(), 9);
    EXPECT_EQ(errorCaption(), QStringLiteral("エラー"));
    EXPECT_TRUE(m_host.textSeenAtRefresh.contains(QStringLiteral("切り取り")))
        << "the captions are re-applied from the new column";
    EXPECT_EQ(m_host.locks, 1);
    EXPECT_EQ(m_host.unlocks, 1);
    EXPECT_EQ(m_host.fieldManagerReopens, 1);
    EXPECT_EQ(m_host.paneRefreshes, 1);
    EXPECT_EQ(m_host.writtenCodes, std::vector<int>{Japanese});

    ASSERT_TRUE(m_switch.setLanguage(English));
    EXPECT_EQ(errorCaption(), QStringLiteral("ERROR"));
    EXPECT_EQ(Utils::GetUiLanguageIndex(), 0);
    m_switch.release();
    EXPECT_FALSE(m_switch.hasPack());
}

TEST_F(LanguageSwitchTest, RightToLeftChangesOnlyWhenTheDirectionChanges)
{
    struct Step
    {
        int command;
        std::vector<bool> layoutCalls; // what this step asks of the layout
    };
    const std::vector<Step> steps{
        {English, {}},
        {French, {}},            // left to right to left to right: untouched
        {Persian, {true}},
        {Arabic, {true}},        // stays right to left
        {English, {false}},      // back to left to right
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.command);
        // Host and switch carry the language from step to step, so the order of the steps matters;
        // only the record is emptied. An empty expected list means the layout must not be touched.
        m_host.layoutCalls.clear();
        ASSERT_TRUE(m_switch.setLanguage(step.command));
        EXPECT_EQ(m_host.layoutCalls, step.layoutCalls);
    }
}

TEST_F(LanguageSwitchTest, AMissingPackChangesNothingButTheOptionsAreStillWritten)
{
    ASSERT_TRUE(m_switch.setLanguage(Japanese));
    // Assigning a fresh host clears the counts of the first switch, and the switch's reference
    // stays good because the object is the same. The language falls back to -1 with it and has to
    // be set again.
    m_host = RecordingHost();
    m_host.setLanguageId(Japanese);

    EXPECT_FALSE(m_switch.setLanguage(Korean));
    EXPECT_EQ(m_host.languageId(), Japanese);
    EXPECT_EQ(Utils::GetUiLanguageIndex(), 9);
    EXPECT_EQ(errorCaption(), QStringLiteral("エラー"));
    EXPECT_EQ(m_host.textRefreshes, 0);
    EXPECT_EQ(m_host.writtenCodes, std::vector<int>{Japanese}) << "the options keep the old language";

    const QString expectedPath = QDir(m_folder.path()).filePath(QStringLiteral("uitext_kor.so"));
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("lang=1236 | file=\"%1\"").arg(expectedPath))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("dll load failed. error=")));
    EXPECT_TRUE(text.contains(QStringLiteral("LoadResource() = NULL")));
}

TEST_F(LanguageSwitchTest, WithoutTheRibbonOnlyThePackAndTheOptionsChange)
{
    m_host.commandBars = false;
    ASSERT_TRUE(m_switch.setLanguage(Arabic));
    EXPECT_EQ(errorCaption(), QStringLiteral("خطأ"));
    // The host still holds its starting value: without command bars it is never told the new
    // language, although the pack has already changed the caption above.
    EXPECT_EQ(m_host.languageId(), -1);
    EXPECT_TRUE(m_host.layoutCalls.empty());
    EXPECT_EQ(m_host.textRefreshes, 0);
    EXPECT_EQ(m_host.writtenCodes.size(), 1u);
    EXPECT_TRUE(log().contains(QStringLiteral("GetCommandBars() = NULL")));
}
