// SQLiteWrapper: the current table's columns, the record buffer and index list, the
// table operations and the record window loader.

#include "SQLiteWrapper.h"

#include "DatabaseManagerHooks.h"
#include "DbLock.h"
#include "SqliteServices.h"
#include "SqliteSupport.h"

#include "foundation/ProgramLog.h"

#include <QHash>

using namespace SqliteSupport;

namespace {

// Describes the current table to the rest of the program and keeps three in-memory lists about it:
// its columns, the rows of the visible record window and the index values of the filtered records.
// Queries fill local lists first, which are then swapped in under m_listsMutex; that mutex also
// guards writes to the current table name. InitRecordBuffer has to run before rows are appended,
// because rows are matched to buffer columns by name. DataSelect ties the parts together: it asks
// the database manager for the queries and the window, clamps the window, then loads rows and
// indexes. Schema changes go through changeSchema, and DropColumn rebuilds the table inside a
// savepoint.
const QString kIndex = QStringLiteral("INDEX_");
const QString kPrtMark = QStringLiteral("PRTMARK");
const QString kPrtInfo = QStringLiteral("PRTINFO");
// Smallest record count at which a window may start past the first record; below it DataSelect
// shows the whole result.
constexpr int kWindowSize = 50;

// Language suffixes of the text tables by user-interface language index.
constexpr const char16_t *kLanguageSuffixes[] = {
    u"eng", u"kor", u"chs", u"cht", u"fra", u"esp", u"per", u"ptb", u"rus", u"jpn", u"are",
};

QString q(const QString &name)
{
    return SqlText::quoteIdentifier(name);
}

// DropColumn skips these names in the manager's list, since cardTableFixedColumns has already put
// them in front. The comparison is case-sensitive.
bool isFixedColumn(const QString &name)
{
    return name == kIndex || name == kPrtInfo || name == kPrtMark;
}

// The record query without a closing semicolon, so a clause can follow it.
QString openEnded(QString sql)
{
    // Blanks go first, so that a semicolon before trailing blanks is found: "SELECT * FROM T;; "
    // becomes "SELECT * FROM T".
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

} // namespace

// DropColumn builds on this list and takes a column count above 3 to mean that field columns
// remain, so a change in its length must be carried over there. In SQLite an INTEGER PRIMARY KEY
// column is the rowid itself.
QList<ColumnDefinition> SQLiteWrapper::cardTableFixedColumns()
{
    return {{kIndex, QStringLiteral("INTEGER PRIMARY KEY")}, {kPrtMark, QStringLiteral("TEXT")}, {kPrtInfo, QStringLiteral("TEXT")}};
}

QString SQLiteWrapper::recordCallbackTag() const
{
    return m_role == Role::SecondDatabase ? QStringLiteral("GetRecordOtherCallBack") : QStringLiteral("GetRecordCallBack");
}

// Appends one result row to the columns of the same name (exact comparison).
static void appendRow(QList<RecordColumn> &buffer, const QStringList &names, const QStringList &values, const QString &tag)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A result column without a buffer column is logged and skipped, so the other cells of the
        // row still arrive. A missing value is appended as an empty string, which keeps the
        // matched columns equally long.
        auto column = std::find_if(buffer.begin(), buffer.end(), [&](const RecordColumn &c) { return c.name == names.at(i); });
        if (column == buffer.end())
            Utils::WriteLog(tag, u"%s Column Not Exist", names.at(i));
        else
            column->values.append(values.value(i));
    }
}

void SQLiteWrapper::appendRecordRow(const QStringList &names, const QStringList &values)
{
    // The lock is taken per row, so a reader on another thread can see the buffer partly filled.
    // DataSelect avoids this by appending to a local list.
    std::lock_guard lock(m_listsMutex);
    appendRow(m_recordBuffer, names, values, recordCallbackTag());
}

SQLiteWrapper::RowCallback SQLiteWrapper::recordRowHandler()
{
    // The handler captures this and so must not outlive the wrapper.
    return [this](const QStringList &names, const QStringList &values) { appendRecordRow(names, values); };
}

QList<RecordColumn> SQLiteWrapper::recordBuffer() const
{
    std::lock_guard lock(m_listsMutex);
    // The caller gets a snapshot: later edits of the buffer do not show in it, and Qt's implicit
    // sharing puts off the real copy until one side is changed.
    return m_recordBuffer;
}

QList<RecordColumn> SQLiteWrapper::columnList() const
{
    std::lock_guard lock(m_listsMutex);
    return m_columnList;
}

QStringList SQLiteWrapper::indexList() const
{
    std::lock_guard lock(m_listsMutex);
    return m_indexList;
}

void SQLiteWrapper::editRecordBuffer(const std::function<void(QList<RecordColumn> &)> &edit)
{
    std::lock_guard lock(m_listsMutex);
    // The callback runs with m_listsMutex held, so other threads' readers wait until it returns.
    // No temporary image files are released here.
    edit(m_recordBuffer);
}

std::optional<QList<RecordColumn>> SQLiteWrapper::readColumnList()
{
    QList<RecordColumn> columns;
    const bool ok = ExcuseQuery(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"),
                                [&](const QStringList &names, const QStringList &values) {
                                    // Cells are found by column name; if the name were absent,
                                    // indexOf gives -1 and value(-1) an empty string.
                                    const QString name = values.value(names.indexOf(QStringLiteral("name")));
                                    const QString type = values.value(names.indexOf(QStringLiteral("type")));
                                    columns.append(RecordColumn::make(name, type));
                                },
                                {tableName()});
    if (!ok)
        return std::nullopt;
    return columns;
}

bool SQLiteWrapper::GetTableInfo()
{
    {
        std::lock_guard lock(m_listsMutex);
        // Cleared before the query, so a failure leaves an empty list rather than the columns of
        // an earlier table. The query itself runs without m_listsMutex.
        m_columnList.clear();
    }
    std::optional<QList<RecordColumn>> columns = readColumnList();
    if (!columns)
        return false;
    std::lock_guard lock(m_listsMutex);
    m_columnList = std::move(*columns);
    return true;
}

namespace {

// Whether a declared type names a BLOB: a plain look for the four letters, which costs
// less than a general search when every row of an import asks it of every column.
bool namesBlob(const QString &type)
{
    const QStringView text(type);
    // In "LONGBLOB" the match comes at i = 4, the last start that still leaves four letters. A
    // type shorter than four letters never enters the loop, and lower-case "blob" does not match.
    for (qsizetype i = 0; i + 4 <= text.size(); ++i) {
        if (text[i] == u'B' && text[i + 1] == u'L' && text[i + 2] == u'O' && text[i + 3] == u'B')
            return true;
    }
    return false;
}

} // namespace

void SQLiteWrapper::releaseImageTemps(const QList<RecordColumn> &columns)
{
    // Image cells loaded as automatic temporary files go with the values that named them.
    // Only image columns hold such paths; a text value is never taken for a file name.
    for (const RecordColumn &column : columns) {
        if (column.values.isEmpty() || !namesBlob(column.declaredType))
            continue;
        for (const QString &value : column.values) {
            if (!value.isEmpty())
                SqliteServices::deleteAutoTempImageFile(value);
        }
    }
}

void SQLiteWrapper::replaceRecordBuffer(QList<RecordColumn> buffer)
{
    // The old rows are swapped out under the lock, but their image files are released after it, so
    // readers do not wait for file work.
    QList<RecordColumn> old;
    {
        std::lock_guard lock(m_listsMutex);
        old.swap(m_recordBuffer);
        m_recordBuffer = std::move(buffer);
    }
    releaseImageTemps(old);
}

void SQLiteWrapper::setRecordBuffer(QList<RecordColumn> &&columns)
{
    replaceRecordBuffer(std::move(columns));
}

// Empties the buffer, columns included, and hands its content to the caller. The image cells still
// hold their paths, yet those have already gone through releaseImageTemps, so the caller must not
// count on the files being there.
QList<RecordColumn> SQLiteWrapper::takeRecordBuffer()
{
    QList<RecordColumn> taken;
    {
        std::lock_guard lock(m_listsMutex);
        taken.swap(m_recordBuffer);
    }
    releaseImageTemps(taken);
    return taken;
}

// False means that there was nothing to clear, not that something failed; InitRecordBuffer ignores
// it for that reason.
bool SQLiteWrapper::ClearRecordBuffer()
{
    {
        std::lock_guard lock(m_listsMutex);
        if (m_recordBuffer.isEmpty())
            return false;
    }
    replaceRecordBuffer({});
    return true;
}

// Gives the buffer one column for each column of the current table, passing on only name and
// declared type. If the table information cannot be read, the old rows are already gone and the
// buffer stays empty.
bool SQLiteWrapper::InitRecordBuffer()
{
    ClearRecordBuffer();
    if (!GetTableInfo())
        return false;
    QList<RecordColumn> buffer;
    for (const RecordColumn &column : columnList())
        buffer.append(RecordColumn::make(column.name, column.declaredType));
    replaceRecordBuffer(std::move(buffer));
    return true;
}

// On success the new table also becomes the current one, so later calls that use tableName() work
// on it. DropColumn relies on knowing this: its temporary table is current until the rename.
bool SQLiteWrapper::CreateTable(const QString &name, const QList<ColumnDefinition> &columns)
{
    QStringList definitions;
    for (const ColumnDefinition &column : columns) {
        // The type goes into the SQL unquoted, so it is checked here; one refused type stops the
        // call before any SQL has run.
        if (!SqlText::isPlainColumnType(column.type)) {
            reportFailure(u"CreateTable", 1, QStringLiteral("column type refused: %1").arg(column.type));
            return false;
        }
        definitions.append(q(column.name) + QLatin1Char(' ') + column.type);
    }
    if (!changeSchema(u"CreateTable", QStringLiteral("CREATE TABLE %1 (%2);").arg(q(name), definitions.join(QStringLiteral(", ")))))
        return false;
    std::lock_guard lock(m_listsMutex);
    m_tableName = name;
    return true;
}

bool SQLiteWrapper::AddColumn(const QString &name, const QString &type)
{
    if (!SqlText::isPlainColumnType(type)) {
        reportFailure(u"AddColumn", 1, QStringLiteral("column type refused: %1").arg(type));
        return false;
    }
    QStringList existing;
    if (!PrepareQueryGetStrArray_2(QStringLiteral("SELECT cid, name, type FROM pragma_table_info(?)"), existing,
                                   {tableName()}))
        return false;
    // Name and type are compared together, as in "NOTE TEXT". A column of the same name with
    // another type passes this check, and SQLite then refuses the duplicate name in ALTER TABLE.
    // False therefore also covers a column that is already there.
    if (existing.contains(name + QLatin1Char(' ') + type))
        return false;
    return changeSchema(u"AddColumn", QStringLiteral("ALTER TABLE %1 ADD %2 %3;").arg(q(tableName()), q(name), type));
}

bool SQLiteWrapper::RenameTable(const QString &oldName, const QString &newName)
{
    if (!changeSchema(u"RenameTable", QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(q(oldName), q(newName))))
        return false;
    // The new name becomes current whichever table was current before, but only once the rename
    // has succeeded.
    std::lock_guard lock(m_listsMutex);
    m_tableName = newName;
    return true;
}

bool SQLiteWrapper::DropColumn(const QString &name)
{
    DatabaseManagerHooks *hooks = DatabaseManager::hooks();
    if (!hooks) {
        Utils::WriteLog(u"SQLiteWrapper::DropColumn", u"NO DATABASE MANAGER");
        return false;
    }
    // The manager is asked before the DB mutex is taken, the same order as in DataSelect. The
    // mutex is then held until the rebuild has ended.
    const QList<TableColumnEntry> listed = hooks->tableColumnList();
    DbLock lock(*m_statementMutex);
    const QString current = tableName();
    // For a table named CARDS this gives CARDS_tmp_tbl.
    const QString temporary = QStringLiteral("%1_%2_tbl").arg(current, QStringLiteral("tmp"));

    // The kept columns: the fixed three, then every listed field but the dropped one,
    // each with the type the table declares (VARCHAR(50) stays VARCHAR(50)); a listed
    // column the table lacks takes the type of its kind.
    QHash<QString, QString> declared;
    if (const auto existing = readColumnList()) {
        for (const RecordColumn &column : *existing)
            declared.insert(column.name, column.declaredType);
    }
    QList<ColumnDefinition> columns = cardTableFixedColumns();
    // An entry with an empty name ends the list; whatever follows it is not read.
    for (qsizetype i = 0; i < listed.size() && !listed.at(i).name.isEmpty(); ++i) {
        const TableColumnEntry &entry = listed.at(i);
        if (isFixedColumn(entry.name) || entry.name == name)
            continue;
        const QString type = declared.value(entry.name);
        // The declared type is put into CREATE TABLE again, so it has to pass the check that
        // CreateTable makes. Otherwise the kind decides between TEXT and BLOB, and the rebuild is
        // not refused for that type.
        const bool keepType = !type.isEmpty() && SqlText::isPlainColumnType(type);
        columns.append({entry.name, keepType ? type
                                    : entry.kind == TableColumnEntry::Text ? QStringLiteral("TEXT")
                                                                           : QStringLiteral("BLOB")});
    }
    QStringList names;
    for (const ColumnDefinition &column : std::as_const(columns))
        names.append(column.name);

    // The whole rebuild is one transaction (a savepoint nests in a caller's one); a
    // temporary table left by an interrupted earlier run is dropped first.
    if (!changeSchema(u"DropColumn", QStringLiteral("SAVEPOINT drop_column;")))
        return false;
    // The chain stops at the first step that fails. The order matters: the rows are copied before
    // the old table is dropped, and the old table is dropped before the rename because its name
    // must be free. The same name list serves as target and source of the copy, so each value
    // lands in its own column.
    const bool rebuilt =
        changeSchema(u"DropColumn", QStringLiteral("DROP TABLE IF EXISTS %1;").arg(q(temporary)))
        && CreateTable(temporary, columns)
        && changeSchema(u"DropColumn", QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;")
                            .arg(q(temporary), SqlText::quoteIdentifiers(names), q(current)))
        && changeSchema(u"DropColumn", QStringLiteral("DROP TABLE %1;").arg(q(current)))
        && RenameTable(temporary, current)
        // A card table without field columns keeps no rows.
        && (columns.size() > 3 || changeSchema(u"DropColumn", QStringLiteral("DELETE FROM %1;").arg(q(current))));
    if (rebuilt && changeSchema(u"DropColumn", QStringLiteral("RELEASE drop_column;")))
        return true;

    // A failed step may already have rolled the whole transaction back; a release that
    // failed leaves it open.
    if (inTransaction()) {
        // ROLLBACK TO undoes the steps but keeps the savepoint itself on SQLite's stack; the
        // RELEASE after it removes it. A transaction opened by the caller stays open with its
        // earlier work.
        PrepareQuery(QStringLiteral("ROLLBACK TO drop_column;"));
        PrepareQuery(QStringLiteral("RELEASE drop_column;"));
    }
    std::lock_guard listsLock(m_listsMutex);
    // CreateTable may have made the temporary table current, and the rollback does not touch this
    // member.
    m_tableName = current;
    return false;
}

bool SQLiteWrapper::GetTableName(QString &out)
{
    // In LIKE an underscore matches any one character, so it is escaped to exclude just the names
    // that begin with "sqlite_", which SQLite keeps for its own tables.
    PrepareQueryGeString(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';"),
        out);
    return !out.isEmpty();
}

// An empty condition adds no WHERE and so updates every row of the table, whereas DeleteRecord
// refuses one. Without assignments nothing is run and the result is false.
bool SQLiteWrapper::UpdateRecord(const QList<ColumnValue> &assignments, const SqlCondition &condition)
{
    if (assignments.isEmpty())
        return false;
    QStringList sets;
    SqlValues values;
    for (const ColumnValue &assignment : assignments) {
        sets.append(q(assignment.column) + QStringLiteral(" = ?"));
        values.append(assignment.value);
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(q(tableName()), sets.join(QStringLiteral(", ")));
    if (!condition.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + condition.sql();
        // Placeholders are filled from left to right, so the condition's values must follow those
        // of SET: with two assignments and one condition value, the condition gets the third.
        values += condition.values();
    }
    return PrepareQuery(sql + QLatin1Char(';'), values);
}

bool SQLiteWrapper::DeleteRecord(const SqlCondition &condition)
{
    // Without this check a missing condition could not be told from a wish to empty the table.
    if (condition.isEmpty())
        return false;
    return PrepareQuery(QStringLiteral("DELETE FROM %1 Where %2;").arg(q(tableName()), condition.sql()), condition.values());
}

int SQLiteWrapper::GetRecordCount()
{
    int count = 0;
    // A failed query also gives 0, so a caller cannot tell it from an empty table.
    if (!PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(q(tableName())), count))
        return 0;
    return count;
}

bool SQLiteWrapper::HasRecords()
{
    int found = 0;
    // EXISTS can stop at the first row, where COUNT(*) has to go through the table. A failed query
    // reads as no records.
    return PrepareQueryGetInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1);").arg(q(tableName())), found) && found == 1;
}

std::optional<QList<qint64>> SQLiteWrapper::GetIndexArray()
{
    DatabaseManagerHooks *hooks = DatabaseManager::hooks();
    if (!hooks) {
        Utils::WriteLog(u"SQLiteWrapper::GetIndexArray", u"NO DATABASE MANAGER");
        return std::nullopt;
    }
    const SqlStatement query = hooks->buildRecordQuery(kIndex);
    QList<qint64> indexes;
    // An empty list means that no record matches; nullopt means that there is no manager or that
    // the query failed.
    if (!PrepareQueryGetIntArray(openEnded(query.sql), indexes, query.values))
        return std::nullopt;
    return indexes;
}

QList<qint64> SQLiteWrapper::SelectIntColumn(const QString &sql, const SqlValues &values)
{
    QList<qint64> result;
    // The outcome of the query is dropped, so a failure is not reported to the caller.
    PrepareQueryGetIntArray(sql, result, values);
    return result;
}

// Reloads the record window and the index list for the manager's current filter. The buffer is
// reset to empty columns early on, so a later failure or an abort leaves it without rows, while
// the index list keeps its old content until the last step.
bool SQLiteWrapper::DataSelect()
{
    DatabaseManagerHooks *hooks = DatabaseManager::hooks();
    if (!hooks) {
        Utils::WriteLog(u"SQLiteWrapper::DataSelect", u"NO DATABASE MANAGER");
        return false;
    }
    // The manager is asked before the DB mutex is taken: that mutex is innermost.
    const SqlStatement indexQuery = hooks->buildRecordQuery(kIndex);
    SqlStatement windowQuery = hooks->buildRecordQuery(QStringLiteral("*"));
    RecordWindow window = hooks->recordWindow();

    if (!InitRecordBuffer())
        return false;
    Utils::WriteLog(u"SQLiteWrapper::DataSelect", u"[before]");
    Utils::WriteLog(u"SQLiteWrapper::DataSelect", u"m_record_begin_index = %d", window.begin);
    Utils::WriteLog(u"SQLiteWrapper::DataSelect", u"m_record_end_index = %d", window.end);

    // The count runs over the same filter as the window and the index list.
    int count = 0;
    // The index query becomes a subquery, where a closing semicolon would be a syntax error. If
    // counting fails, the count of 0 leads to the window {0, 0} and no rows are loaded.
    if (!PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(openEnded(indexQuery.sql)), count,
                            indexQuery.values))
        count = 0;

    // With 30 records the window becomes {0, 30}. With 120 records {100, 150} moves back to {70,
    // 120}, while {20, 70} stays as it is.
    if (count < kWindowSize)
        window = {0, count};
    else if (window.end > count)
        window = {count - kWindowSize, count};
    // The manager gets the clamped window before the abort check, so it keeps it even when the
    // load is given up.
    hooks->setRecordWindow(window);
    Utils::WriteLog(u"SQLiteWrapper::DataSelect", u"[after]");
    Utils::WriteLog(u"SQLiteWrapper::DataSelect", u"m_record_begin_index = %d", window.begin);
    Utils::WriteLog(u"SQLiteWrapper::DataSelect", u"m_record_end_index = %d", window.end);

    windowQuery.sql = openEnded(windowQuery.sql) + QStringLiteral(" LIMIT ? OFFSET ?;");
    // The order follows the placeholders, LIMIT before OFFSET: the window {70, 120} binds 50 and
    // then 70.
    windowQuery.values << (window.end - window.begin) << window.begin;

    if (hooks->isLoadAborted()) {
        hooks->loadAborted();
        return false;
    }

    // The rows and the index list are read into new lists and swapped in whole, so a
    // reader on another thread sees the old lists or the new ones.
    DbLock lock(*m_statementMutex);
    // Starts from the empty columns that InitRecordBuffer set up, since appendRow needs them to
    // match names.
    QList<RecordColumn> buffer = recordBuffer();
    const QString tag = recordCallbackTag();
    bool ok = ExcuseQuery(windowQuery.sql,
                          [&](const QStringList &names, const QStringList &values) { appendRow(buffer, names, values, tag); },
                          windowQuery.values);
    if (!ok)
        return false;
    replaceRecordBuffer(std::move(buffer));

    QStringList indexes;
    // This query has no LIMIT, so the list covers every record of the filter, not just the loaded
    // window.
    ok = ExcuseQuery(openEnded(indexQuery.sql),
                     [&](const QStringList &, const QStringList &values) { indexes += values; }, indexQuery.values);
    std::lock_guard listsLock(m_listsMutex);
    // If reading the indexes fails, the list is emptied rather than left describing the earlier
    // result; the new rows stay in the buffer and the call returns false.
    m_indexList = ok ? indexes : QStringList();
    return ok;
}

bool SQLiteWrapper::LoadStringTable(const QString &tableName, int languageIndex, const RowCallback &rowHandler)
{
    // Valid indexes run from 0 to 10, the positions in kLanguageSuffixes.
    if (languageIndex < 0 || languageIndex >= int(std::size(kLanguageSuffixes))) {
        reportFailure(u"LoadStringTable", 1, QStringLiteral("no text column for language %1").arg(languageIndex));
        return false;
    }
    const QString suffix = QString::fromUtf16(kLanguageSuffixes[languageIndex]);
    const bool messages = tableName == QLatin1String("MsgString");
    // The handler gets the ID first and the text second. Language 1 reads msg_ID and msgstr_kor
    // from MsgString, but str_ID and str_kor from another table.
    const QString columns = messages ? q(QStringLiteral("msg_ID")) + QStringLiteral(", ") + q(QStringLiteral("msgstr_") + suffix)
                                     : q(QStringLiteral("str_ID")) + QStringLiteral(", ") + q(QStringLiteral("str_") + suffix);
    return ExcuseQuery(QStringLiteral("SELECT %1 FROM %2;").arg(columns, q(tableName)), rowHandler);
}
