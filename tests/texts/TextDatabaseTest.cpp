// Loading the texts from the text database: language columns, line-break escapes,
// duplicate rows, and every way a load can fail leaving the texts as they were.

#include "foundation/Places.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLanguages.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

// One row of a hand-made text database: key, then per language code a text (absent
// codes are NULL).
struct Row
{
    const char *key;
    std::vector<std::pair<const char *, const char *>> texts;
};

// Writes a text database with the program's table layout but no key constraint, so
// a test can store what the build tool never writes (duplicates, NULL texts).
void writeTextDatabase(const QString &path, const std::vector<Row> &messages, const std::vector<Row> &uiTexts,
                       bool withUiTable = true)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    auto run = [db](const std::string &sql) {
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    };
    auto writeTable = [&](const TextLanguages::Table &table, const std::vector<Row> &rows) {
        std::string columns(table.keyColumn);
        for (std::string_view code : TextLanguages::Codes)
            columns += ", " + std::string(table.columnPrefix) + std::string(code) + " TEXT";
        run("CREATE TABLE " + std::string(table.name) + "(" + columns + ");");
        for (const Row &row : rows) {
            std::string names(table.keyColumn);
            std::string values = "'" + std::string(row.key) + "'";
            for (const auto &[code, text] : row.texts) {
                names += ", " + std::string(table.columnPrefix) + code;
                values += ", '" + std::string(text) + "'";
            }
            run("INSERT INTO " + std::string(table.name) + "(" + names + ") VALUES (" + values + ");");
        }
    };
    writeTable(TextLanguages::MessageTable, messages);
    if (withUiTable)
        writeTable(TextLanguages::UiTextTable, uiTexts);
    sqlite3_close(db);
}

class TextDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Places::setProgramFolderForTests(m_folder.path());
        TextTables::instance().resetForTests();
        // Texts of an earlier load that a failed load must leave in place.
        auto previous = std::make_shared<TextMaps>();
        previous->messages.insert("M0001", QStringLiteral("previous"));
        previous->uiTexts.insert(100, QStringLiteral("previous ui"));
        TextTables::instance().publish(previous);
    }
    void TearDown() override
    {
        Utils::TextDatabaseWrapper().Close();
        TextTables::instance().resetForTests();
        Places::setProgramFolderForTests(QString());
    }

    QString databasePath() const { return m_folder.file(QStringLiteral("VANTA.db")); }
    void expectPreviousTexts() const
    {
        EXPECT_EQ(Utils::GetMsgString(u"M0001"), QStringLiteral("previous"));
        EXPECT_EQ(Utils::GetResString(100), QStringLiteral("previous ui"));
    }

    TempFolder m_folder;
    RecordingPrompt m_prompts;
    Prompts::ScopedService m_scope{&m_prompts};
};

const std::vector<Row> kMessages = {
    {"M0001", {{"eng", "First\\r\\nline"}, {"jpn", "最初\\r\\n行"}}},
    {"M0002", {{"eng", "English only"}}},
    {"M0003", {{"eng", "old"}, {"jpn", "古い"}}},
    {"M0003", {{"eng", "new"}, {"jpn", "新しい"}}},
};
const std::vector<Row> kUiTexts = {
    {"100", {{"eng", "Open,Open a file,O"}, {"jpn", "開く,ファイルを開く,O"}}},
    {" 200x", {{"eng", "Two hundred"}, {"jpn", ""}}},
};

TEST_F(TextDatabaseTest, LoadsTheCurrentLanguageColumn)
{
    writeTextDatabase(databasePath(), kMessages, kUiTexts);
    ASSERT_TRUE(Utils::LoadTextTables());
    EXPECT_EQ(Utils::GetMsgString(u"M0001"), QStringLiteral("First\r\nline"));
    EXPECT_EQ(Utils::GetMsgString(u"M0002"), QStringLiteral("English only"));
    // Two rows with one key: the later one wins.
    EXPECT_EQ(Utils::GetMsgString(u"M0003"), QStringLiteral("new"));
    EXPECT_EQ(Utils::GetResString(100), QStringLiteral("Open,Open a file,O"));
    // The id column is read like atoi: " 200x" is 200.
    EXPECT_EQ(Utils::GetResString(200), QStringLiteral("Two hundred"));
    EXPECT_TRUE(m_prompts.requests().isEmpty());
}

// Switching to Japanese replaces every text: a key without a Japanese text is empty,
// not left in English.
TEST_F(TextDatabaseTest, LanguageSwitchReplacesEveryText)
{
    writeTextDatabase(databasePath(), kMessages, kUiTexts);
    ASSERT_TRUE(Utils::LoadTextTables());
    Utils::SetUiLanguageIndex(TextLanguages::Japanese);
    ASSERT_TRUE(Utils::LoadTextTables());
    EXPECT_EQ(Utils::GetMsgString(u"M0001"), QStringLiteral("最初\r\n行"));
    EXPECT_EQ(Utils::GetMsgString(u"M0003"), QStringLiteral("新しい"));
    EXPECT_TRUE(Utils::GetMsgString(u"M0002").isEmpty());
    EXPECT_EQ(Utils::GetResString(100), QStringLiteral("開く,ファイルを開く,O"));
    EXPECT_TRUE(Utils::GetResString(200).isEmpty());

    Utils::SetUiLanguageIndex(TextLanguages::English);
    ASSERT_TRUE(Utils::LoadTextTables());
    EXPECT_EQ(Utils::GetMsgString(u"M0002"), QStringLiteral("English only"));
}

TEST_F(TextDatabaseTest, MissingDatabaseFailsQuietly)
{
    EXPECT_FALSE(Utils::LoadTextTables());
    expectPreviousTexts();
    EXPECT_TRUE(m_prompts.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(databasePath()));
}

TEST_F(TextDatabaseTest, FailedLoadsKeepTheTextsAndSayWhy)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> prepare;
        int language;
        QString expectedKey;
    };
    const std::vector<Case> cases = {
        {"database cannot be opened", [](const QString &path) { QDir().mkpath(path); }, 0,
         QStringLiteral("M0033")},
        {"not a database", [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         }, 0, QStringLiteral("M0123")},
        {"UI text table missing", [](const QString &path) { writeTextDatabase(path, kMessages, {}, false); }, 0,
         QStringLiteral("M0123")},
        {"language index out of range", [](const QString &path) { writeTextDatabase(path, kMessages, kUiTexts); },
         11, QStringLiteral("M0123")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Places::setProgramFolderForTests(folder.path());
        c.prepare(folder.file(QStringLiteral("VANTA.db")));
        Utils::SetUiLanguageIndex(c.language);
        m_prompts.clear();
        EXPECT_FALSE(Utils::LoadTextTables());
        expectPreviousTexts();
        ASSERT_FALSE(m_prompts.requests().isEmpty());
        EXPECT_EQ(m_prompts.requests().front().messageKey, c.expectedKey);
        Utils::TextDatabaseWrapper().Close();
    }
}

// The database the build wrote loads in every language through the program's own
// loader, and every message it holds has a text.
TEST_F(TextDatabaseTest, BuiltDatabaseLoadsInEveryLanguage)
{
    Places::setProgramFolderForTests(TestPaths::programDir());
    for (int language = 0; language < TextLanguages::Count; ++language) {
        SCOPED_TRACE(language);
        Utils::SetUiLanguageIndex(language);
        ASSERT_TRUE(Utils::LoadTextTables()) << m_prompts.keys().join(u' ').toStdString();
        const auto maps = TextTables::instance().current();
        EXPECT_NE(Utils::GetMsgString(u"M0001"), QStringLiteral("previous"));
        EXPECT_FALSE(maps->messages.isEmpty());
        for (auto it = maps->messages.cbegin(); it != maps->messages.cend(); ++it)
            EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
        for (auto it = maps->uiTexts.cbegin(); it != maps->uiTexts.cend(); ++it)
            EXPECT_FALSE(it.value().isEmpty()) << it.key();
    }
    EXPECT_TRUE(m_prompts.requests().isEmpty());
}

// A box that sends the operator to a command names it as its button reads, in every
// language: a French or Russian operator looked for a button the ribbon does not show.
TEST_F(TextDatabaseTest, BoxesNameCommandsAsTheirButtonsRead)
{
    Places::setProgramFolderForTests(TestPaths::programDir());
    constexpr int kMarkAsPrinted = 1173;
    constexpr int kClearPrintedMark = 1174;
    const struct
    {
        const char *box;
        int command;
    } sends[] = {{"PRINT_CARDS_UNTOLD", kMarkAsPrinted},
                 {"CARDS_AT_PRINTER_AT_OPEN", kClearPrintedMark},
                 {"CARDS_PRINTED_MARKED_AT_OPEN", kClearPrintedMark},
                 {"RESTORE_MARKS_KEPT", kClearPrintedMark},
                 {"PRINT_MARK_NOT_SAVED", kClearPrintedMark},
                 {"PRINT_MARK_NOT_CLEARED", kClearPrintedMark},
                 {"FAILED_CARDS_NOT_CLEARED_AT_OPEN", kClearPrintedMark},
                 {"PRINT_CARDS_PRINTED_BEFORE_EDIT", kClearPrintedMark},
                 {"RECORD_CHANGED_CARD_SENT", kClearPrintedMark}};
    for (int language = 0; language < TextLanguages::Count; ++language) {
        SCOPED_TRACE(language);
        Utils::SetUiLanguageIndex(language);
        ASSERT_TRUE(Utils::LoadTextTables());
        for (const auto &send : sends) {
            // The button's text holds its caption, tooltip and key tip, comma-separated.
            const QString caption = Utils::GetResString(send.command).section(u',', 0, 0);
            ASSERT_FALSE(caption.isEmpty());
            EXPECT_TRUE(Utils::GetMsgString(send.box).contains(caption))
                << send.box << " does not name " << caption.toStdString() << ": "
                << Utils::GetMsgString(send.box).toStdString();
        }
    }
}

// A reason placed in a box ends its sentence before the box's next line, in every
// language: a path and the system's words ran into the line after them.
TEST_F(TextDatabaseTest, AReasonBeforeALineBreakEndsItsSentence)
{
    Places::setProgramFolderForTests(TestPaths::programDir());
    const char *boxes[] = {"DISCARD_NOT_FINISHED_AT_OPEN", "PENDING_MARKS_NOT_SET_AT_OPEN", "PENDING_MARKS_UNREADABLE",
                           "CARDS_AT_PRINTER_UNREADABLE", "RECORDS_NOT_MARKED_PRINTED", "RECORDS_MARK_NOT_CLEARED",
                           "RECORDS_NOT_DELETED", "RECORD_NOT_CHANGED", "EXPORT_WORKBOOK_NOT_WRITTEN",
                           "CARDS_AT_PRINTER_NOT_MARKED", "RESTORE_MARKS_NOT_KEPT", "CARDS_LIST_NOT_WRITTEN",
                           "FAILED_CARDS_NOT_CLEARED_AT_OPEN"};
    const QString reason = u"<reason>"_s;
    for (int language = 0; language < TextLanguages::Count; ++language) {
        SCOPED_TRACE(language);
        Utils::SetUiLanguageIndex(language);
        ASSERT_TRUE(Utils::LoadTextTables());
        for (const char *box : boxes) {
            // The reason is the first argument, or the second after the file.
            const QStringList arguments = QString::fromLatin1(box).startsWith(u"EXPORT"_s)
                                              ? QStringList{u"<file>"_s, reason}
                                              : QStringList{reason};
            const QString text = Utils::PromptText({PromptKind::Error, QString::fromLatin1(box), arguments});
            const qsizetype at = text.indexOf(reason) + reason.size();
            ASSERT_GT(at, reason.size() - 1) << box;
            EXPECT_TRUE(text.mid(at).startsWith(u".\r\n"_s) || text.mid(at).startsWith(u"\u3002\r\n"_s))
                << box << ": " << text.toStdString();
        }
    }
}

} // namespace
