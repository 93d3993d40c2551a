// The card table: its columns and their kinds, creating it, finding it again under
// another name, giving a field column a new kind, and replacing a corrupted database.

#include "CVantaDB.h"

#include "platform/win/NoLinkFile.h"

#include "DatabaseConstants.h"
#include "RecordWindowLoader.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"

#include "platform/win/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

using namespace DatabaseConstants;

namespace {

const QString kIndexColumn = QStringLiteral("INDEX_");
const QString kConfigSuffix = QStringLiteral("_CONFIG");
const QString kText = QStringLiteral("TEXT");
const QString kBlob = QStringLiteral("BLOB");

// SQLite finds a column by its name in any case: a table made elsewhere with "index_"
// answers every statement by INDEX_.
bool isKeyColumn(const QString &name)
{
    return name.compare(kIndexColumn, Qt::CaseInsensitive) == 0;
}

bool isFixedColumn(const QString &name)
{
    return isKeyColumn(name) || name.compare(QLatin1String("PRTMARK"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("PRTINFO"), Qt::CaseInsensitive) == 0;
}

} // namespace

short CVantaDB::kindOfColumn(const QString &name, const QString &declaredType)
{
    // By SQLite's column affinity, in any case: an adopted VARCHAR(50) or integer column
    // is a text column and keeps its values.
    const QString type = declaredType.toUpper();
    if (isKeyColumn(name) && type.contains(QLatin1String("INT")))
        return 4;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return 11;
    return 10;
}

bool CVantaDB::CheckDBFieldInfo()
{
    Utils::WriteLog(u"CVantaDB::CheckDBFieldInfo", u"START");
    m_tableFields.clear();
    if (!m_cardDatabase->GetTableInfo())
        return false;
    for (const RecordColumn &column : m_cardDatabase->columnList())
        m_tableFields.append({column.name, kindOfColumn(column.name, column.declaredType), QString()});
    Utils::WriteLog(u"CVantaDB::CheckDBFieldInfo", u"m_dao_fieldcnt = %d", int(m_tableFields.size()));
    return true;
}

bool CVantaDB::CreateCardTable(const QString &fieldList)
{
    SQLiteWrapper &db = *m_cardDatabase;
    if (!db.isOpen())
        OpenDatabase();
    // The columns the design gives the listed fields, a picture with its settings column.
    QList<std::pair<QString, QString>> columns;
    for (const QString &name : fieldList.split(u'|')) {
        const auto field = std::find_if(m_designFields.cbegin(), m_designFields.cend(),
                                        [&](const DesignFieldEntry &f) { return f.name == name; });
        if (field == m_designFields.cend())
            continue;
        if (field->kind == 16) {
            columns.append({name, kBlob});
            columns.append({name + kConfigSuffix, kText});
        } else {
            columns.append({name, kText});
        }
    }
    // The commit waits for the disk, seconds on a loaded share: the window is served
    // meanwhile.
    bool ok = false;
    offGuiThread([&] {
        // The table and its columns come whole or not at all.
        const WriterTurn::Held turn(db.writerTurn());
        if (!db.BeginTransaction())
            return;
        ok = db.CreateTable(m_tableName, SQLiteWrapper::cardTableFixedColumns());
        for (const auto &[name, type] : std::as_const(columns)) {
            if (!ok)
                break;
            ok = db.AddColumn(name, type);
        }
        if (!ok || !db.CommitTransaction()) {
            db.RollBack();
            ok = false;
        }
    });
    if (!ok)
        return false;
    m_vdzFields = m_tblFields = fieldList;
    writeProjectFile([&](IniFile &file) {
        return file.writeString(kSectionBind, kKeyVdzFields, fieldList)
               && file.writeString(kSectionBind, kKeyTblFields, fieldList);
    });
    return true;
}

bool CVantaDB::CheckTableName(const QString &expected)
{
    return checkTableName(expected) == TableCheck::Present;
}

CVantaDB::TableCheck CVantaDB::findCardTable(SQLiteWrapper &db, const QString &expected, QString &found)
{
    found = expected;
    int count = 0;
    // Names as SQLite resolves them, in any case. A view of the name is what every
    // statement reaches as well: the key check names it to the operator.
    if (db.PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                                             "AND name = ? COLLATE NOCASE;"),
                              count, {expected})
        && count > 0)
        return TableCheck::Present;
    if (!db.PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';"),
                               count))
        return TableCheck::Unreadable;
    if (count == 0)
        return TableCheck::NoTable;
    if (!db.GetTableName(found))
        return TableCheck::Unreadable;
    return TableCheck::NotRenamed;
}

CVantaDB::TableCheck CVantaDB::checkTableName(const QString &expected)
{
    QString existing;
    const TableCheck check = findCardTable(*m_cardDatabase, expected, existing);
    if (check != TableCheck::NotRenamed)
        return check;
    return renameCardTable(existing, expected) ? TableCheck::Present : TableCheck::NotRenamed;
}

namespace {

// Whether the key column is the table's row id, told by the table's own structure: the
// sole primary key column, declared exactly INTEGER, with no index of its own for the key.
// "INTEGER PRIMARY KEY DESC" and a WITHOUT ROWID table keep their key in such an index.
bool keyIsRowId(SQLiteWrapper &db, const QString &table, const QVariantList &key, QString *error, bool *judged)
{
    *judged = true;
    if (key.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0 || key.value(2).toInt() != 1)
        return false;
    QVariantList counts;
    *judged = db.SelectRows(QStringLiteral("SELECT (SELECT count(*) FROM pragma_table_xinfo(?1) WHERE pk > 0), "
                                           "(SELECT count(*) FROM pragma_index_list(?1) WHERE origin = 'pk');"),
                            {table}, [&](const QVariantList &row) { counts = row; }, error)
              && counts.size() == 2;
    return *judged && counts.value(0).toInt() == 1 && counts.value(1).toInt() == 0;
}

} // namespace

QString CVantaDB::cardKeyFault()
{
    SQLiteWrapper &db = *m_cardDatabase;
    QString error;
    const auto text = [](const char *key, const QStringList &values) {
        return Utils::PromptText({PromptKind::Error, QString::fromLatin1(key), values});
    };
    // A key fault says what every record needs; a view's has nothing to do with keys.
    const auto keyFault = [&](const char *key, const QStringList &values) {
        return text("CARD_KEYS_OF_THEIR_OWN", {text(key, values)});
    };
    QString kind;
    if (!db.SelectRows(QStringLiteral("SELECT type FROM sqlite_master WHERE type IN ('table', 'view') "
                                      "AND name = ? COLLATE NOCASE;"),
                       {m_tableName}, [&](const QVariantList &row) { kind = row.value(0).toString(); }, &error))
        return error;
    // Records are written, marked and deleted in the card table: a view takes none of it.
    if (kind == QLatin1String("view"))
        return text("CARD_TABLE_IS_VIEW", {});
    QVariantList key;
    if (!db.SelectRows(QStringLiteral("SELECT name, type, pk FROM pragma_table_xinfo(?) WHERE name = ? COLLATE NOCASE;"),
                       {m_tableName, kIndexColumn}, [&](const QVariantList &row) { key = row; }, &error))
        return error;
    // A table without the column is the field checks' business.
    if (key.isEmpty())
        return QString();
    const QString table = SqlText::quoteIdentifier(m_tableName);
    // A key that is the table's row id (INTEGER PRIMARY KEY, as this program makes its
    // tables) is a whole number of its own in every record: SQLite takes nothing else.
    bool judged = false;
    const bool rowIdKey = keyIsRowId(db, m_tableName, key, &error, &judged);
    if (!judged)
        return error;
    if (rowIdKey)
        return QString();
    // Any other key column is read whole, which takes a while for a big table.
    // An empty key is NULL or the empty text; any other key that SQLite does not hold as
    // an integer (a text, a real, a BLOB) is not one.
    QVariantList counts;
    QVariantList twice;
    bool read = false;
    readOffGuiThread([&] {
        read = db.SelectRows(QStringLiteral("SELECT count(*) FILTER (WHERE INDEX_ IS NULL OR INDEX_ = ''), "
                                            "count(*) FILTER (WHERE typeof(INDEX_) NOT IN ('integer', 'null') AND INDEX_ <> ''), "
                                            "min(CASE WHEN typeof(INDEX_) NOT IN ('integer', 'null') AND INDEX_ <> '' "
                                            "THEN CAST(INDEX_ AS TEXT) END) FROM %1;")
                                 .arg(table),
                             {}, [&](const QVariantList &row) { counts = row; }, &error)
               && db.SelectRows(QStringLiteral("SELECT INDEX_, count(*) FROM %1 GROUP BY INDEX_ HAVING count(*) > 1 LIMIT 1;")
                                    .arg(table),
                                {}, [&](const QVariantList &row) { twice = row; }, &error);
    });
    if (!read)
        return error;
    if (counts.value(0).toLongLong() > 0)
        return keyFault("CARD_KEY_EMPTY", {counts.value(0).toString()});
    if (counts.value(1).toLongLong() > 0)
        return keyFault("CARD_KEY_NOT_INTEGER", {counts.value(1).toString(), counts.value(2).toString()});
    if (!twice.isEmpty())
        return keyFault("CARD_KEY_TWICE", {twice.value(0).toString(), twice.value(1).toString()});
    return QString();
}

bool CVantaDB::RetypeColumn(const QString &oldName, const QString &newName, int kind)
{
    SQLiteWrapper &db = *m_cardDatabase;
    const QString table = SqlText::quoteIdentifier(db.tableName());
    const auto hasColumn = [this](const QString &name) {
        return std::any_of(m_tableFields.cbegin(), m_tableFields.cend(),
                           [&](const TableFieldEntry &f) { return f.name == name; });
    };
    const WriterTurn::Held turn(db.writerTurn());
    if (!CheckDBFieldInfo() || !db.BeginTransaction())
        return false;
    // One transaction: the field is re-created or stays as it was. The other columns
    // keep their declared types, values and order.
    bool ok = true;
    for (const QString &name : {oldName, oldName + kConfigSuffix}) {
        if (ok && hasColumn(name))
            ok = db.PrepareQuery(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2;").arg(table, SqlText::quoteIdentifier(name)));
    }
    if (ok && kind == 11)
        ok = db.AddColumn(newName, kBlob) && db.AddColumn(newName + kConfigSuffix, kText);
    else if (ok)
        ok = db.AddColumn(newName, kText);
    if (!ok || !db.CommitTransaction()) {
        db.RollBack();
        CheckDBFieldInfo();
        return false;
    }
    return CheckDBFieldInfo();
}

namespace {

// The column kind a design field needs: 11 for an image, 10 for text and barcodes;
// none for any other kind.
std::optional<short> neededKind(int designKind)
{
    if (designKind == 16)
        return 11;
    if (designKind == 32 || designKind == 64)
        return 10;
    return std::nullopt;
}

} // namespace

bool CVantaDB::addFieldColumns(const QString &name, short kind)
{
    SQLiteWrapper &db = *m_cardDatabase;
    QList<ColumnDefinition> added;
    if (kind == 11)
        added = {{name, kBlob}, {name + kConfigSuffix, kText}};
    else
        added = {{name, kText}};
    for (const ColumnDefinition &column : std::as_const(added)) {
        if (!db.AddColumn(column.name, column.type))
            return false;
        // Records already buffered get the new column, empty.
        db.editRecordBuffer([&](QList<RecordColumn> &buffer) {
            const qsizetype records = buffer.isEmpty() ? 0 : buffer.first().values.size();
            RecordColumn fresh = RecordColumn::make(column.name, column.type);
            fresh.values = QStringList(records);
            buffer.append(fresh);
        });
    }
    return true;
}

bool CVantaDB::CompareFieldInfo()
{
    settleShows();
    const auto isDesignField = [this](const QString &name) {
        return std::any_of(m_designFields.cbegin(), m_designFields.cend(),
                           [&](const DesignFieldEntry &d) { return d.name == name; });
    };
    m_bindings.removeIf([&](const BindingEntry &b) { return !isDesignField(b.designField); });
    Utils::WriteLog(u"CVantaDB::CompareFieldInfo", u"m_binding_len = %d", int(m_bindings.size()));

    for (const DesignFieldEntry &field : std::as_const(m_designFields)) {
        const std::optional<short> needed = neededKind(field.kind);
        bool visited = false;
        for (BindingEntry &binding : m_bindings) {
            if (binding.designField != field.name)
                continue;
            visited = true;
            if (needed && *needed != binding.columnKind) {
                if (!RetypeColumn(binding.tableField, binding.tableField, *needed))
                    return false;
                binding.kind = binding.columnKind = *needed;
                break;
            }
        }
        if (visited)
            continue;

        const auto column = std::find_if(m_tableFields.cbegin(), m_tableFields.cend(), [&](const TableFieldEntry &c) {
            return c.name == field.name || c.name.toUpper() == field.name.toUpper();
        });
        if (column != m_tableFields.cend()) {
            QString columnName = column->name;
            short kind = needed.value_or(column->kind);
            if (needed && column->kind != *needed) {
                if (!RetypeColumn(columnName, field.name, *needed))
                    return false;
                columnName = field.name;
            }
            m_bindings.append({field.name, columnName, 100, kind, kind, 0});
            continue;
        }

        const short kind = field.kind == 16 ? 11 : 10;
        if (!addFieldColumns(field.name, kind))
            return false;
        CheckDBFieldInfo();
        m_bindings.append({field.name, field.name, 100, kind, kind, 0});
    }

    bool allBound = true;
    for (BindingEntry &binding : m_bindings) {
        if (!binding.tableField.isEmpty())
            continue;
        const auto column = std::find_if(m_tableFields.cbegin(), m_tableFields.cend(),
                                         [&](const TableFieldEntry &c) { return c.name == binding.designField; });
        if (column == m_tableFields.cend()) {
            allBound = false;
            continue;
        }
        binding.tableField = column->name;
        binding.columnKind = column->kind;
    }
    return allBound;
}

QString CVantaDB::keptCorruptedPath() const
{
    const QString base = m_projectFolder + m_projectName + QStringLiteral("_corrupted");
    QString path = base + kDatabaseSuffix;
    // An earlier damaged file holds records of its own: it is never overwritten.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("_%1").arg(n) + kDatabaseSuffix;
    return path;
}

bool CVantaDB::RebuildCorruptedDB()
{
    // The paged loader and the picture reads use the card connection: they finish
    // first, unless the damage was found on another thread than the GUI thread.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        stopReaders();
    BusyState::instance().begin();
    const QDir folder(m_projectFolder);
    const QString rebuildPrefix = m_projectName + QStringLiteral("_rebuild_");
    // Files of a rebuild that never finished.
    for (const QString &stale : folder.entryList({rebuildPrefix + QStringLiteral("*.db")}, QDir::Files))
        NoLinkFile::remove(m_projectFolder, folder.filePath(stale));

    bool ok = false;
    QString temporaryPath;
    {
        QTemporaryFile reserve(folder.filePath(rebuildPrefix + QStringLiteral("XXXXXX.db")));
        reserve.setAutoRemove(false);
        if (reserve.open())
            temporaryPath = reserve.fileName();
    }
    const auto fail = [&](const char *step) {
        Utils::WriteLog(u"CVantaDB::RebuildCorruptedDB", u"FAILED AT %s", QString::fromLatin1(step));
        m_secondDatabase->Close();
        if (!temporaryPath.isEmpty())
            NoLinkFile::remove(m_projectFolder, temporaryPath);
        BusyState::instance().end();
        return false;
    };
    if (temporaryPath.isEmpty())
        return fail("temporary file");

    QList<ColumnDefinition> columns = SQLiteWrapper::cardTableFixedColumns();
    {
        DbLock lock;
        if (!m_cardDatabase->GetTableInfo())
            return fail("columns");
        for (const RecordColumn &column : m_cardDatabase->columnList()) {
            if (isFixedColumn(column.name))
                continue;
            const QString type = SqlText::isPlainColumnType(column.declaredType) && !column.declaredType.isEmpty()
                                     ? column.declaredType
                                     : (kindOfColumn(column.name, column.declaredType) == 11 ? kBlob : kText);
            columns.append({column.name, type});
        }
    }
    if (!OpenDatabase(*m_secondDatabase, temporaryPath, QString())
        || !m_secondDatabase->CreateTable(m_tableName, columns) || !m_secondDatabase->Close())
        return fail("new database");

    const QString keptPath = keptCorruptedPath();
    {
        const WriterTurn::Held turn(m_cardDatabase->writerTurn());
        DbLock lock;
        if (!m_cardDatabase->Close())
            return fail("close");
        // The files change places only now that the new one is complete.
        // Renamed in place, never copied: a link in the way moves itself, nothing it names.
        if (NoLinkFile::rename(m_projectFolder, m_databasePath, keptPath)) {
            ok = NoLinkFile::rename(m_projectFolder, temporaryPath, m_databasePath);
            if (ok)
                temporaryPath.clear();
            else
                NoLinkFile::rename(m_projectFolder, keptPath, m_databasePath);
        }
        if (!m_cardDatabase->Open(m_databasePath, m_tableName))
            ok = false;
    }
    if (!ok)
        return fail("swap");
    Utils::WriteLog(u"CVantaDB::RebuildCorruptedDB", u"KEPT %s", keptPath);
    m_keptCorruptedPath = keptPath;
    // Made as a private temporary: the accounts that share the folder write it too.
    NoLinkFile::shareAsFolder(m_databasePath);
    recordsChanged();
    m_cardStates->databaseReplaced();
    BusyState::instance().end();
    return true;
}
