// Text maps and lookups: the stored escapes, missing keys, the row handlers' rules
// and the whole-set swap that lets other threads read while a language loads.

#include "foundation/texts/SystemReason.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextMaps.h"
#include "foundation/texts/TextTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Checks how texts are kept in the maps and read back through the lookups, without any database
// file. Tests fill a TextMaps through its row handlers or by direct inserts, publish it in the
// shared TextTables instance and compare what the lookups return. That instance outlives a single
// test, so the fixture resets it before and after; tests that use only a local TextMaps need no
// fixture. One test swaps whole sets while threads read, and the last checks the wording of system
// errors with and without published texts.
class TextLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { TextTables::instance().resetForTests(); }
    void TearDown() override { TextTables::instance().resetForTests(); }

    // Each call publishes a fresh set with just these messages, so a second call replaces the
    // first set instead of adding to it. The column names go with every row because the handler
    // finds the key by its column name.
    static void publishMessages(std::initializer_list<std::pair<const char *, QString>> rows)
    {
        auto maps = std::make_shared<TextMaps>();
        for (const auto &[key, text] : rows)
            maps->addMessageRow({QStringLiteral("msg_ID"), QStringLiteral("msgstr_eng")},
                                {QString::fromUtf8(key), text});
        TextTables::instance().publish(maps);
    }
};

TEST_F(TextLookupTest, StoredEscapeBecomesCrLfAndRealBreaksStay)
{
    struct Case
    {
        const char *name;
        QString stored;
        QString expected;
    };
    // In the stored texts the escape is four characters, backslash r backslash n, and only that
    // whole sequence becomes CR LF. Half of it stays as it is; otherwise the folder in c:\new
    // would lose its first letter to a line break.
    const std::vector<Case> cases = {
        {"escape between two words", QStringLiteral("first\\r\\nsecond"), QStringLiteral("first\r\nsecond")},
        {"two escapes", QStringLiteral("a\\r\\nb\\r\\nc"), QStringLiteral("a\r\nb\r\nc")},
        {"real line break unchanged", QStringLiteral("first\nsecond"), QStringLiteral("first\nsecond")},
        {"lone \\n is not a break", QStringLiteral("path c:\\new"), QStringLiteral("path c:\\new")},
        {"\\r alone stays", QStringLiteral("x\\ry"), QStringLiteral("x\\ry")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto maps = std::make_shared<TextMaps>();
        // One stored text goes in by both ways, the row handler and a direct insert, so neither
        // may convert it on the way in. The id arrives as the text 2319 and is looked up below as
        // a number.
        maps->addUiTextRow({QStringLiteral("str_ID"), QStringLiteral("str_eng")}, {QStringLiteral("2319"), c.stored});
        maps->messages.insert("M0001", c.stored);
        TextTables::instance().publish(maps);
        EXPECT_EQ(Utils::GetMsgString(u"M0001"), c.expected);
        EXPECT_EQ(Utils::GetMsgString("M0001"), c.expected);
        EXPECT_EQ(Utils::GetResString(2319), c.expected);
        // The map keeps the stored text; every lookup converts afresh.
        EXPECT_EQ(TextTables::instance().storedMessage("M0001"), c.stored);
    }
}

TEST_F(TextLookupTest, MissingKeyOrIdGivesEmptyText)
{
    publishMessages({{"M0001", QStringLiteral("text")}});
    EXPECT_TRUE(Utils::GetMsgString(u"M0002").isEmpty());
    // Keys are exact: other letter case or blanks are other keys.
    EXPECT_TRUE(Utils::GetMsgString(u"m0001").isEmpty());
    EXPECT_TRUE(Utils::GetMsgString(u"M0001 ").isEmpty());
    EXPECT_TRUE(Utils::GetResString(1).isEmpty());
    EXPECT_EQ(Utils::GetMsgString(u"M0001"), QStringLiteral("text"));
}

// SetUp leaves no texts, so M0033 gives its built-in text while M0001, which has none, stays
// empty. Once M0033 is published, the published text goes first.
TEST_F(TextLookupTest, BuiltInTextOnlyWhileTheDatabaseHasNone)
{
    EXPECT_FALSE(Utils::GetMsgStringOrBuiltIn(u"M0033").isEmpty());
    EXPECT_TRUE(Utils::GetMsgStringOrBuiltIn(u"M0001").isEmpty());
    publishMessages({{"M0033", QStringLiteral("from the database")}});
    EXPECT_EQ(Utils::GetMsgStringOrBuiltIn(u"M0033"), QStringLiteral("from the database"));
}

TEST(TextMaps, LaterRowWithTheSameKeyWins)
{
    TextMaps maps;
    const QStringList msgColumns = {QStringLiteral("msg_ID"), QStringLiteral("msgstr_jpn")};
    maps.addMessageRow(msgColumns, {QStringLiteral("M0001"), QStringLiteral("first")});
    maps.addMessageRow(msgColumns, {QStringLiteral("M0001"), QStringLiteral("second")});
    // A null text still stores its key, so M0002 is present with an empty value. Two rows for
    // M0001 and this one therefore leave two entries.
    maps.addMessageRow(msgColumns, {QStringLiteral("M0002"), QString()});
    EXPECT_EQ(maps.messages.value("M0001"), QStringLiteral("second"));
    EXPECT_TRUE(maps.messages.contains("M0002"));
    EXPECT_EQ(maps.messages.size(), 2);

    const QStringList uiColumns = {QStringLiteral("str_ID"), QStringLiteral("str_jpn")};
    maps.addUiTextRow(uiColumns, {QStringLiteral("100"), QStringLiteral("first")});
    // The leading blank is dropped when the id is read, so this row is also id 100 and overwrites
    // the one before.
    maps.addUiTextRow(uiColumns, {QStringLiteral(" 100"), QStringLiteral("second")});
    EXPECT_EQ(maps.uiTexts.value(100), QStringLiteral("second"));
}

TEST(TextMaps, RowWithoutKeyColumnStoresNothing)
{
    TextMaps maps;
    maps.addMessageRow({QStringLiteral("msgstr_eng")}, {QStringLiteral("orphan")});
    // The 5 stands where an id usually stands, but its column is not str_ID, so it must not be
    // taken for one.
    maps.addUiTextRow({QStringLiteral("other"), QStringLiteral("str_eng")}, {QStringLiteral("5"), QStringLiteral("x")});
    EXPECT_TRUE(maps.messages.isEmpty());
    EXPECT_TRUE(maps.uiTexts.isEmpty());
}

TEST(TextMaps, UiTextIdIsReadLikeAtoi)
{
    struct Case
    {
        const char *text;
        int expected;
    };
    // Leading white space and one sign are accepted, then digits count up to the first other
    // character: 12abc gives 12, and "- 4" gives 0 because a blank follows the sign. Values past
    // 32 bits stop at the limit, so 99999999999 gives 2147483647. The lowest int is written as a
    // subtraction because 2147483648 does not fit an int.
    const std::vector<Case> cases = {
        {"2319", 2319},     {"  42", 42},    {"\t\n7", 7},   {"+15", 15},
        {"-3", -3},         {"12abc", 12},   {"abc", 0},     {"", 0},
        {"- 4", 0},         {"007", 7},      {"2147483647", 2147483647},
        {"99999999999", 2147483647},         {"-99999999999", -2147483647 - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextMaps::parseUiTextId(QString::fromUtf8(c.text)), c.expected);
    }
}

// Readers on other threads see either the old or the new set, whole: every text they
// read belongs to one language, never a mix or a half-filled table.
TEST_F(TextLookupTest, ReadersNeverSeeAHalfLoadedTable)
{
    // Every value in a set is the same language tag, so a reader can spot a mixed set by comparing
    // two keys.
    auto makeSet = [](const QString &language) {
        auto maps = std::make_shared<TextMaps>();
        for (int i = 0; i < 200; ++i)
            maps->messages.insert(QByteArray("K") + QByteArray::number(i), language);
        return maps;
    };
    const auto english = makeSet(QStringLiteral("eng"));
    const auto japanese = makeSet(QStringLiteral("jpn"));
    TextTables::instance().publish(english);

    std::atomic<bool> stop{false};
    std::atomic<int> faults{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The set is fetched once and kept for the size, K0 and K199 checks, so a publish
                // in between cannot change what they compare. The K5 lookup fetches its own set,
                // which may already be the other language, so it is only checked for being
                // non-empty.
                const auto maps = TextTables::instance().current();
                const QString first = maps->messages.value("K0");
                if (maps->messages.size() != 200 || maps->messages.value("K199") != first
                    || Utils::GetMsgString(u"K5").isEmpty())
                    faults.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 2000; ++i)
        TextTables::instance().publish(i % 2 ? english : japanese);
    // The readers loop until this flag is set, so it has to come before the joins.
    stop.store(true);
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(faults.load(), 0);
}

} // namespace

// A system error is told in the loaded language: errors of one meaning share a text, any
// other one is told by its number, and without the text database the system's own words
// stand (a box is never left without its reason).
TEST_F(TextLookupTest, SystemReasonsComeFromTheTexts)
{
    using namespace Qt::StringLiterals;
    // This has to run before the texts are published, while the system's own words are still the
    // answer.
    EXPECT_EQ(Utils::SystemReason(ENOSPC), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    publishMessages({{"SYSTEM_REASON_DISK_FULL", u"ディスクの空き領域がありません"_s},
                     {"SYSTEM_REASON_NOT_FOUND", u"ファイルまたはフォルダーが存在しません"_s},
                     {"SYSTEM_REASON_NOT_A_FILE", u"その場所には通常のファイル以外のものがあります"_s},
                     {"SYSTEM_REASON_CHANGED_WHILE_READ", u"読み取り中にファイルが変更されました"_s},
                     {"SYSTEM_REASON_OTHER", u"システム エラー %1"_s}});
    // ENOSPC and EDQUOT share the disk-full text. EHOSTDOWN has no text of its own here, so it
    // gets the general one with its number in place of %1.
    const struct
    {
        int error;
        QString text;
    } cases[] = {
        {ENOSPC, u"ディスクの空き領域がありません"_s},
        {EDQUOT, u"ディスクの空き領域がありません"_s},
        {ENOENT, u"ファイルまたはフォルダーが存在しません"_s},
        {EINVAL, u"その場所には通常のファイル以外のものがあります"_s},
        {EHOSTDOWN, u"システム エラー %1"_s.arg(EHOSTDOWN)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utils::SystemReason(c.error), c.text) << c.error;

    RegularFile::Contents read;
    read.outcome = RegularFile::Outcome::Changed;
    EXPECT_EQ(Utils::ReadFailureReason(read), u"読み取り中にファイルが変更されました"_s);
    read.outcome = RegularFile::Outcome::Missing;
    EXPECT_EQ(Utils::ReadFailureReason(read), u"ファイルまたはフォルダーが存在しません"_s);
    // Changed and Missing choose a text by the outcome alone; for Failed the error number decides,
    // so ENOSPC gives the disk-full text again.
    read.outcome = RegularFile::Outcome::Failed;
    read.error = ENOSPC;
    EXPECT_EQ(Utils::ReadFailureReason(read), u"ディスクの空き領域がありません"_s);
}
