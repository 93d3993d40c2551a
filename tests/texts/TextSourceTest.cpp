// The text database build tool: what it accepts, what stops the build, and the
// database the build wrote into the program folder.

#include "TextSource.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Checks the way from tab-separated source files to the SQLite text database at three levels. The
// TextSource tests parse contents from memory or a temporary folder and look at the rows and the
// error list. The tool tests run the real executable and check its exit code, error output and
// database, and the last test opens the database the build left behind. Good input comes from the
// header and row helpers, which follow the table descriptions and language codes; many fault cases
// spoil one spot of such a line.
std::string header(const TextLanguages::Table &table) { return textSourceHeader(table) + "\n"; }

// A row with the key and every language column filled as "<prefix><code>".
std::string row(const std::string &key, const std::string &prefix = "text ")
{
    // A tab goes before each text, so a key and eleven languages make 12 fields. The key is put in
    // as given: one that holds a tab, as in the M0006 case, makes 13.
    std::string line = key;
    for (std::string_view code : TextLanguages::Codes)
        line += "\t" + prefix + std::string(code);
    return line + "\n";
}

std::string joinErrors(const TextSource &source)
{
    std::string all;
    for (const std::string &error : source.errors())
        all += error + "\n";
    return all;
}

TEST(TextSource, ReadsRowsSkippingCommentsBlankLinesAndLineEndMarks)
{
    TextSource source;
    // The content opens with a UTF-8 byte order mark and mixes CR LF with plain LF. The mark must
    // not hide the comment sign behind it, and no carriage return may end up in the last text of a
    // row.
    const std::string content = "\xEF\xBB\xBF# message texts\r\n"
        + header(TextLanguages::MessageTable) + "\r\n# a comment\n" + row("M0001") + "\n"
        + row("M0002", "two\\r\\nlines ");
    source.readText("MsgString.test.tsv", content);
    ASSERT_TRUE(source.errors().empty()) << joinErrors(source);
    ASSERT_EQ(source.messages().size(), 2u);
    EXPECT_EQ(source.messages()[0].key, "M0001");
    EXPECT_EQ(source.messages()[0].texts[TextLanguages::Japanese], "text jpn");
    EXPECT_EQ(source.messages()[0].line, 5);
    // The escape stays as it stands; the lookup turns it into a line break.
    EXPECT_EQ(source.messages()[1].texts[0], "two\\r\\nlines eng");
}

// The start of the file name picks the table, whatever folder comes before it. Both calls add to
// the same source, each to its own list.
TEST(TextSource, FileNameChoosesTheTable)
{
    TextSource source;
    source.readText("/some/folder/ResourceString.ui.tsv", header(TextLanguages::UiTextTable) + row("2319"));
    source.readText("MsgString.x.tsv", header(TextLanguages::MessageTable) + row("W0001"));
    ASSERT_TRUE(source.errors().empty()) << joinErrors(source);
    ASSERT_EQ(source.uiTexts().size(), 1u);
    EXPECT_EQ(source.uiTexts()[0].key, "2319");
    ASSERT_EQ(source.messages().size(), 1u);
}

TEST(TextSource, FaultsNameFileAndLine)
{
    const std::string msgHeader = header(TextLanguages::MessageTable);
    std::string missingJpn = row("M0003");
    // Only the eight characters of the text go and the tabs around them stay, so the row still has
    // 12 fields and fails for the empty text, not for its field count.
    missingJpn.replace(missingJpn.find("text jpn"), 8, "");
    std::string missingKor = row("M0004");
    missingKor.replace(missingKor.find("text kor"), 8, "");
    std::string shortRow = row("M0005");
    // Cutting at the last tab removes the last language together with the line end, so the line
    // end is added again. That leaves 11 fields.
    shortRow.erase(shortRow.rfind('\t'));
    shortRow += "\n";
    struct Case
    {
        const char *name;
        std::string file;
        std::string content;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"header with a column missing", "MsgString.a.tsv",
         "msg_ID\tmsgstr_eng\n" + row("M0001"), "MsgString.a.tsv:1: the header must read"},
        {"header of the other table", "MsgString.b.tsv",
         header(TextLanguages::UiTextTable) + row("M0001"), "MsgString.b.tsv:1: the header"},
        {"Japanese text empty", "MsgString.c.tsv", msgHeader + row("M0002") + missingJpn,
         "MsgString.c.tsv:3: key M0003: column msgstr_jpn is empty"},
        {"Korean text empty", "MsgString.d.tsv", "# c\n" + msgHeader + missingKor,
         "MsgString.d.tsv:3: key M0004: column msgstr_kor is empty"},
        {"eleven fields", "MsgString.e.tsv", msgHeader + shortRow,
         "MsgString.e.tsv:2: expected 12 tab-separated fields, found 11"},
        {"thirteen fields", "MsgString.f.tsv", msgHeader + row("M0006\textra"),
         "MsgString.f.tsv:2: expected 12 tab-separated fields, found 13"},
        {"empty key", "MsgString.g.tsv", msgHeader + row(""), "MsgString.g.tsv:2: the key is empty"},
        {"key with a blank", "MsgString.h.tsv", msgHeader + row("M0007 "), "MsgString.h.tsv:2: the key"},
        {"UI text id not a number", "ResourceString.i.tsv",
         header(TextLanguages::UiTextTable) + row("12a"), "ResourceString.i.tsv:2: the id 12a is not a decimal"},
        {"UI text id past 32 bits", "ResourceString.j.tsv",
         header(TextLanguages::UiTextTable) + row("4294967296"), "ResourceString.j.tsv:2: the id"},
        {"invalid UTF-8", "MsgString.k.tsv", msgHeader + row("M0008", "bad \xC3\x28 "),
         "MsgString.k.tsv:2: the line is not valid UTF-8"},
        {"no header at all", "MsgString.l.tsv", "# only a comment\n", "MsgString.l.tsv:1: no header line"},
        {"unknown file name", "Messages.tsv", msgHeader, "Messages.tsv:0: the file name must be"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextSource source;
        source.readText(c.file, c.content);
        const std::string errors = joinErrors(source);
        // Only the expected part has to appear, so a case may report further faults as well.
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
}

TEST(TextSource, DuplicateKeyAcrossFilesNamesBothPlaces)
{
    TempFolder folder;
    const QString first = folder.write(QStringLiteral("MsgString.one.tsv"),
        QByteArray::fromStdString(header(TextLanguages::MessageTable) + row("M0001") + row("M0002")));
    const QString second = folder.write(QStringLiteral("MsgString.two.tsv"),
        QByteArray::fromStdString(header(TextLanguages::MessageTable) + "# same key again\n" + row("M0002")));
    // The same number in the UI text table is a different key.
    const QString ui = folder.write(QStringLiteral("ResourceString.ui.tsv"),
        QByteArray::fromStdString(header(TextLanguages::UiTextTable) + row("2")));
    TextSource source;
    EXPECT_FALSE(source.read({first.toStdString(), second.toStdString(), ui.toStdString()}));
    ASSERT_EQ(source.errors().size(), 1u) << joinErrors(source);
    EXPECT_EQ(source.errors()[0], second.toStdString() + ":3: key M0002 is already defined at "
                                      + first.toStdString() + ":3");
}

// Waits up to 30 seconds for the tool to end. The process object stays with the caller, who reads
// the exit code and error output from it afterwards.
QProcess *runTool(QProcess &process, const QStringList &arguments)
{
    process.start(TestPaths::textdbTool(), arguments);
    process.waitForFinished(30000);
    return &process;
}

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

std::unique_ptr<sqlite3, DbCloser> openReadOnly(const QString &path)
{
    sqlite3 *db = nullptr;
    // Read-only mode makes a missing file an error instead of creating an empty database. SQLite
    // wants the handle closed even after a failed open, and the returned pointer sees to that.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    return std::unique_ptr<sqlite3, DbCloser>(db);
}

// Rows of the table whose key or any language column is NULL or empty.
std::vector<std::string> incompleteRows(sqlite3 *db, const TextLanguages::Table &table, int *rowCount)
{
    std::vector<std::string> incomplete;
    const std::string sql = "SELECT * FROM " + std::string(table.name) + ";";
    sqlite3_stmt *stmt = nullptr;
    // A missing table or unreadable database shows up here. The SQLite message is returned as an
    // entry, so a caller that expects an empty list fails with the reason, and rowCount keeps the
    // caller's starting value of -1.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        incomplete.push_back(sql + ": " + sqlite3_errmsg(db));
        return incomplete;
    }
    EXPECT_EQ(sqlite3_column_count(stmt), TextLanguages::Count + 1);
    EXPECT_EQ(std::string(sqlite3_column_name(stmt, 0)), table.keyColumn);
    // The check of the column count above does not end the function, so the second bound keeps the
    // index inside the result when columns are missing.
    for (int i = 0; i < TextLanguages::Count && i + 1 < sqlite3_column_count(stmt); ++i)
        EXPECT_EQ(std::string(sqlite3_column_name(stmt, i + 1)),
                  std::string(table.columnPrefix) + std::string(TextLanguages::Codes[i]));
    *rowCount = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++*rowCount;
        for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
            // SQLite gives a null pointer for NULL, and the text is valid only until the next
            // step, so it is judged at once and not kept.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            if (!text || !*text)
                incomplete.push_back(std::string(table.name) + " row " + std::to_string(*rowCount) + " column "
                                     + sqlite3_column_name(stmt, column));
        }
    }
    // The statement has to go before the connection: sqlite3_close refuses to close while one is
    // still open.
    sqlite3_finalize(stmt);
    return incomplete;
}

TEST(TextDbTool, BadSourceStopsTheBuildWithFileAndLineAndWritesNothing)
{
    TempFolder folder;
    std::string bad = row("M0009");
    bad.replace(bad.find("text eng"), 8, "");
    const QString source = folder.write(QStringLiteral("MsgString.bad.tsv"),
        QByteArray::fromStdString(header(TextLanguages::MessageTable) + row("M0001") + bad));
    const QString output = folder.file(QStringLiteral("VANTA.db"));
    QProcess process;
    runTool(process, {output, source});
    // Together with exit code 1 this tells a refused source from a tool that crashed.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(source + QStringLiteral(":3: key M0009: column msgstr_eng is empty"))) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST(TextDbTool, WritesBothTablesEvenWithoutSourcesForOne)
{
    TempFolder folder;
    // Blanks inside a key are accepted, unlike the one at the end of M0007 above.
    const QString source = folder.write(QStringLiteral("MsgString.ok.tsv"),
        QByteArray::fromStdString(header(TextLanguages::MessageTable) + row("M0001") + row("VA_FAIL Or Unknown")));
    const QString output = folder.file(QStringLiteral("VANTA.db"));
    QProcess process;
    runTool(process, {output, source});
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    auto db = openReadOnly(output);
    ASSERT_TRUE(db);
    int messages = -1;
    int uiTexts = -1;
    EXPECT_TRUE(incompleteRows(db.get(), TextLanguages::MessageTable, &messages).empty());
    EXPECT_TRUE(incompleteRows(db.get(), TextLanguages::UiTextTable, &uiTexts).empty());
    EXPECT_EQ(messages, 2);
    // Zero, not -1, proves that the UI text table exists and is merely empty.
    EXPECT_EQ(uiTexts, 0);
}

// The database the build put into the program folder: the loader relies on both
// tables and the exact column names, and every row carries all eleven languages.
TEST(BuiltTextDatabase, EveryRowHasAllElevenLanguages)
{
    auto db = openReadOnly(TestPaths::textDatabase());
    ASSERT_TRUE(db) << TestPaths::textDatabase().toStdString();
    for (const TextLanguages::Table *table : {&TextLanguages::MessageTable, &TextLanguages::UiTextTable}) {
        SCOPED_TRACE(std::string(table->name));
        int rows = -1;
        const std::vector<std::string> incomplete = incompleteRows(db.get(), *table, &rows);
        // An empty table passes; the starting value of -1 remains only if the SELECT could not be
        // prepared.
        EXPECT_GE(rows, 0);
        // Each incomplete field becomes a failure of its own without ending the test, so one run
        // shows them all for both tables.
        for (const std::string &fault : incomplete)
            ADD_FAILURE() << fault;
    }
}

} // namespace
