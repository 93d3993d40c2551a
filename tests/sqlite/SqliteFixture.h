#pragma once

// Shared pieces of the wrapper tests: a fixture with a temporary folder, the program
// log switched on into that folder, a recording prompt service and a fake database
// manager; and helpers to read the log and to build card tables.

#include "foundation/sqlite/CellPicture.h"
#include "foundation/sqlite/DatabaseManagerHooks.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

// Records prompts together with the DB mutex depth at the moment they are shown.
class DepthCheckingPrompt : public RecordingPrompt
{
public:
    PromptButton prompt(const PromptRequest &request) override;
    std::atomic<int> shownUnderDbMutex{0};
};

// The database manager as far as the wrapper sees it: a record query over one table
// with an optional "not printed" filter, the record window, the loader's abort flag,
// the table column list and a scriptable rebuild.
class FakeDatabaseManager : public DatabaseManagerHooks
{
public:
    SqlStatement buildRecordQuery(const QString &columns) override;
    RecordWindow recordWindow() override { return window; }
    void setRecordWindow(const RecordWindow &w) override { window = w; }
    bool isLoadAborted() override { return aborted; }
    void loadAborted() override;
    QList<TableColumnEntry> tableColumnList() override { return columns; }
    bool rebuildCorruptedDatabase() override;

    QString table;
    bool onlyNotPrinted = false;
    RecordWindow window;
    RecordWindow fallback;
    bool aborted = false;
    int abortCalls = 0;
    QList<TableColumnEntry> columns;
    std::function<bool()> rebuild;
    int rebuildCalls = 0;
    int rebuildDbMutexDepth = -1;
};

class CellPictureRecorder : public CellPicture
{
public:
    void setCellPicture(const QImage &p, int a) override
    {
        picture = p;
        alignment = a;
        ++calls;
    }
    QImage picture{1, 1, QImage::Format_RGB32}; // not null: a stale picture
    int alignment = -1;
    int calls = 0;
};

class SqliteTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Today's program log as text.
    QString log() const;
    int logCount(const QString &text) const;
    QString dbPath(const QString &name = QStringLiteral("card.db")) const { return m_folder.file(name); }
    // Opens the card wrapper on a new card table "T" with the given field columns.
    void openCardTable(SQLiteWrapper &db, const QList<ColumnDefinition> &fields, const QString &table = QStringLiteral("T"));
    // Fills the record buffer with rows given column by column and inserts them.
    bool insertRows(SQLiteWrapper &db, const QList<QStringList> &valuesByColumn);
    QStringList column(SQLiteWrapper &db, const QString &sql);

    TempFolder m_folder;
    DepthCheckingPrompt m_prompt;
    FakeDatabaseManager m_manager;
    QString m_sortDetail = QStringLiteral("NO");
    QStringList m_tempDeletes;
    std::mutex m_tempMutex;

private:
    Prompts::ScopedService *m_scoped = nullptr;
};
