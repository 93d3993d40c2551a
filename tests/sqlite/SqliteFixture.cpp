/*
 * Connects the SQLite wrapper to fakes owned by the fixture, so a test can steer what the wrapper
 * is told and read back what it asked for. SetUp installs the prompt service, the manager hooks
 * and two SqliteServices callbacks; TearDown removes them while the members they refer to still
 * exist. Opening a card table also hands its name and fields to the fake manager, whose record
 * query and column list must match the real table.
 */
#include "SqliteFixture.h"

#include "DatedLogs.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/sqlite/SqliteServices.h"

#include <QFile>

PromptButton DepthCheckingPrompt::prompt(const PromptRequest &request)
{
    if (DbLock::depth() != 0)
        ++shownUnderDbMutex;
    return RecordingPrompt::prompt(request);
}

SqlStatement FakeDatabaseManager::buildRecordQuery(const QString &columns)
{
    SqlStatement query;
    query.sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, SqlText::quoteIdentifier(table));
    if (onlyNotPrinted) {
        // SQL yields NULL for NULL <> '*', so this filter shows rows with an empty mark but not
        // rows with a NULL one.
        query.sql += QStringLiteral(" WHERE PRTMARK <> ?");
        query.values.append(QStringLiteral("*"));
    }
    query.sql += QStringLiteral(" ORDER BY INDEX_;");
    return query;
}

void FakeDatabaseManager::loadAborted()
{
    ++abortCalls;
    window = fallback;
}

bool FakeDatabaseManager::rebuildCorruptedDatabase()
{
    ++rebuildCalls;
    // Taken before the callback runs, so it shows the lock depth at which the wrapper asked for
    // the rebuild.
    rebuildDbMutexDepth = DbLock::depth();
    return rebuild ? rebuild() : false;
}

void SqliteTest::SetUp()
{
    Places::setLogFolderForTests(m_folder.file(QStringLiteral("logs")));
    Utils::SetLogSwitch(true);
    m_scoped = new Prompts::ScopedService(&m_prompt);
    DatabaseManager::installHooks(&m_manager);
    SqliteServices::setSortDetailReaderForTests([this] { return m_sortDetail; });
    SqliteServices::setTempImageDeleterForTests([this](const QString &path) {
        std::lock_guard lock(m_tempMutex);
        m_tempDeletes.append(path);
        return false;
    });
}

void SqliteTest::TearDown()
{
    SqliteServices::setTempImageDeleterForTests({});
    SqliteServices::setSortDetailReaderForTests({});
    DatabaseManager::installHooks(nullptr);
    delete m_scoped;
    Utils::SetLogSwitch(false);
    Places::setLogFolderForTests({});
}

QString SqliteTest::log() const
{
    return programLogText(m_folder.file(QStringLiteral("logs")));
}

int SqliteTest::logCount(const QString &text) const
{
    return int(log().count(text));
}

void SqliteTest::openCardTable(SQLiteWrapper &db, const QList<ColumnDefinition> &fields, const QString &table)
{
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(db.Open(dbPath(), QString()));
    ASSERT_TRUE(db.CreateTable(table, SQLiteWrapper::cardTableFixedColumns() + fields));
    m_manager.table = table;
    // Cleared so that a test opening several tables in turn does not pile up old fields.
    m_manager.columns.clear();
    for (const ColumnDefinition &field : fields)
        m_manager.columns.append({field.name, field.type == QLatin1String("BLOB") ? TableColumnEntry::Image : TableColumnEntry::Text});
}

bool SqliteTest::insertRows(SQLiteWrapper &db, const QList<QStringList> &valuesByColumn)
{
    if (!db.InitRecordBuffer())
        return false;
    db.editRecordBuffer([&](QList<RecordColumn> &buffer) {
        // Columns beyond the shorter list keep the values they had.
        for (qsizetype c = 0; c < buffer.size() && c < valuesByColumn.size(); ++c)
            buffer[c].values = valuesByColumn.at(c);
    });
    return db.InsertRecord();
}

QStringList SqliteTest::column(SQLiteWrapper &db, const QString &sql)
{
    QStringList values;
    EXPECT_TRUE(db.PrepareQueryGetStrArray_1(sql, values)) << qPrintable(sql);
    return values;
}
