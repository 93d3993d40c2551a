// SQLiteWrapper: record insertion from the record buffer, single-cell edits and the
// BLOB cells that hold the card images.

#include "SQLiteWrapper.h"

#include "CellPicture.h"
#include "DbLock.h"
#include "SqliteServices.h"
#include "SqliteSupport.h"

#include "foundation/Digests.h"
#include "foundation/ProgramLog.h"
#include "foundation/TempImages.h"

#include "foundation/images/ImageUtils.h"
#include "platform/win/RegularFile.h"

#include <QFile>

#include <QImage>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

using namespace SqliteSupport;

namespace {

const QString kEmpty;
constexpr qsizetype kMaxCachedStatements = 32;

// Connection settings for bulk writes. The rollback journal stays: a failed import or
// rebuild must roll back, and a crash must not leave a damaged card database. For the
// same reason the synchronous setting keeps SQLite's default (the first entry only reads
// it): without the syncs a power cut can corrupt the file, not only lose the last
// transaction. Bulk writers pay the sync once per transaction. The locking stays
// normal: an exclusive lock would shut the other connections out after the first write.
constexpr const char *kBulkWritePragmas[5] = {
    "PRAGMA synchronous",   "PRAGMA journal_mode = DELETE", "PRAGMA temp_store = memory",
    "PRAGMA cache_size = 10000", "PRAGMA locking_mode = NORMAL",
};

QString q(const QString &name)
{
    return SqlText::quoteIdentifier(name);
}

// The trace lines of the add-card flow: written only for a trace id other than 0.
class Trace
{
public:
    Trace(quint64 id, QStringView tag) : m_id(id), m_tag(tag) {}
    bool on() const { return m_id != 0; }
    // The format is taken as the literal it is: an untraced call, made for every cell of
    // an import, costs no scan of it.
    template<std::size_t N, typename... Args>
    void operator()(const char16_t (&format)[N], const Args &...args) const
    {
        if (m_id != 0)
            Utils::WriteLog(m_tag, u"[AddCard][AddAndClose][Trace=%I64u] %s", m_id,
                            winFormat(QStringView(format, qsizetype(N - 1)), args...));
    }

private:
    quint64 m_id;
    QStringView m_tag;
};

// _wtoi's reading: leading blanks, an optional sign, decimal digits; 0 without digits.
qint64 leadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'
                               || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // Every digit up to the limit counts (a card key may be 2^63 - 1); a longer number
    // stops at the limit, as strtoll does.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const quint64 digit = text[i].unicode() - u'0';
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    return negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
}

bool hasNonAscii(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 127; });
}

// A cell's length and, only when that is within the limit (the first value), the cell
// itself. SQLite reads a length without reading the cell, so a huge cell is refused
// without taking its bytes into memory.

// A name the plan shares with the record it was made from is the same without a look
// at its characters.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

enum class BindKind { Blob, Integer, Text };

BindKind bindKindOf(const QString &declaredType)
{
    if (declaredType.contains(QLatin1String("BLOB")))
        return BindKind::Blob;
    if (declaredType.contains(QLatin1String("INTEGER")))
        return BindKind::Integer;
    return BindKind::Text;
}

} // namespace

const int *SQLiteWrapper::bulkWritePragmas()
{
    // The settings last as long as the connection: running them again per row would cost
    // five statements for nothing.
    if (!m_open)
        std::fill(std::begin(m_bulkPragmaResults), std::end(m_bulkPragmaResults), SQLITE_MISUSE);
    else if (!m_bulkPragmasRun) {
        for (int i = 0; i < 5; ++i)
            m_bulkPragmaResults[i] = sqlite3_exec(m_db, kBulkWritePragmas[i], nullptr, nullptr, nullptr);
        m_bulkPragmasRun = true;
    }
    return m_bulkPragmaResults;
}

sqlite3_stmt *SQLiteWrapper::cachedStatement(const QString &sql, int &result, QString &error)
{
    if (sqlite3_stmt *kept = m_cachedStatements.value(sql)) {
        result = SQLITE_OK;
        return kept;
    }
    sqlite3_stmt *statement = nullptr;
    result = prepareChecked(sql, nullptr, &statement, error);
    if (result != SQLITE_OK || !statement)
        return nullptr;
    // The per-row writes name a table and its columns: a handful of texts. A run of
    // column edits across a wide table does not make the list grow without end.
    if (m_cachedStatements.size() >= kMaxCachedStatements)
        finalizeCachedStatements();
    m_cachedStatements.insert(sql, statement);
    return statement;
}

void SQLiteWrapper::releaseCached(sqlite3_stmt *statement)
{
    if (statement) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
}

bool SQLiteWrapper::BindBlobFile(sqlite3_stmt *statement, int bindIndex, const QString &path, quint64 traceId)
{
    const Trace trace(traceId, u"BindBlobFile");
    trace(u"START :: bindIndex=%d, path=%s", bindIndex, path);
    // Only a regular file is read, and only when its size is within the limit: a FIFO
    // would hang the database layer, a device would be stored as an empty BLOB.
    const RegularFile::Contents file = RegularFile::read(path, kBlobSizeLimit);
    using Outcome = RegularFile::Outcome;
    if (file.outcome == Outcome::Missing || file.outcome == Outcome::Failed) {
        trace(u"FAIL :: file open, bindIndex=%d, path=%s, lastError=%lu", bindIndex, path, unsigned(file.error));
        return false;
    }
    if (file.outcome == Outcome::NotRegular) {
        trace(u"FAIL :: not a regular file, bindIndex=%d, path=%s", bindIndex, path);
        Utils::WriteLog(u"BindBlobFile", u"BLOB FILE NOT A REGULAR FILE :: PATH = %s", path);
        return false;
    }
    trace(u"FILE SIZE :: bindIndex=%d, bytes=%ld, limit=%ld", bindIndex, file.size, kBlobSizeLimit);
    if (file.outcome == Outcome::TooLarge) {
        trace(u"FAIL :: BLOB file too large, bindIndex=%d, bytes=%ld", bindIndex, file.size);
        Utils::WriteLog(u"BindBlobFile", u"BLOB FILE TOO LARGE = %ld", file.size);
        return false;
    }
    if (file.outcome == Outcome::Changed) {
        trace(u"FAIL :: file read, bindIndex=%d, expectedBytes=%ld, readBytes=%I64u", bindIndex, file.size,
              quint64(file.bytes.size()));
        Utils::WriteLog(u"BindBlobFile", u"BLOB FILE READ FAIL :: %s :: PATH = %s", RegularFile::describe(file), path);
        return false;
    }
    if (file.bytes.isEmpty()) {
        // An empty file is an empty BLOB, never NULL.
        const int result = sqlite3_bind_zeroblob(statement, bindIndex, 0);
        trace(u"END :: empty BLOB bind, bindIndex=%d, sqliteResult=%d", bindIndex, result);
        return result == SQLITE_OK;
    }
    const int result = sqlite3_bind_blob64(statement, bindIndex, file.bytes.constData(),
                                           sqlite3_uint64(file.bytes.size()), SQLITE_TRANSIENT);
    trace(u"END :: bindIndex=%d, bytes=%I64u, sqliteResult=%d", bindIndex, quint64(file.bytes.size()), result);
    return result == SQLITE_OK;
}

bool SQLiteWrapper::InsertRecord(quint64 traceId)
{
    const Trace trace(traceId, u"SQLiteWrapper::InsertRecord");
    const QString table = tableName();
    if (trace.on())
        trace(u"WAIT DB MUTEX :: sqliteColumnCount=%d, table=%s", int(recordBuffer().size()), table);
    DbLock lock(*m_statementMutex);
    trace(u"DB MUTEX ACQUIRED");

    // Every column gets at least one value; the rows are counted before that.
    QList<RecordColumn> columns;
    qsizetype rowCount = 0;
    editRecordBuffer([&](QList<RecordColumn> &buffer) {
        rowCount = buffer.isEmpty() ? 0 : buffer.first().values.size();
        trace(u"RECORD METADATA :: sqliteColumnCount=%d, recordSize=%d, dbHandle=%p", int(buffer.size()),
              int(rowCount), static_cast<const void *>(m_db));
        for (qsizetype c = 0; c < buffer.size(); ++c) {
            // Read through a const reference: a buffer shared with the caller is copied
            // only when a column really needs its empty value.
            const RecordColumn &column = std::as_const(buffer)[c];
            trace(u"COLUMN NORMALIZE :: columnIndex=%d, column=%s, type=%s, dataSize=%d", int(c), column.name,
                  column.declaredType, int(column.values.size()));
            if (column.values.isEmpty()) {
                buffer[c].values.append(QString(QLatin1String("")));
                trace(u"COLUMN NORMALIZED WITH EMPTY VALUE :: columnIndex=%d, column=%s", int(c), buffer[c].name);
            }
        }
        columns = buffer;
    });

    const auto samePlan = [&] {
        if (m_insertPlan.table != table || m_insertPlan.columns.size() != columns.size())
            return false;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const RecordColumn &kept = m_insertPlan.columns.at(c);
            if (!sameText(kept.name, columns.at(c).name) || !sameText(kept.declaredType, columns.at(c).declaredType))
                return false;
        }
        return true;
    };
    if (!samePlan()) {
        QStringList names, marks;
        m_insertPlan = {table, {}, {}, {}, nullptr, std::vector<QByteArray>(size_t(columns.size()))};
        for (const RecordColumn &column : std::as_const(columns)) {
            names.append(column.name);
            marks.append(QStringLiteral("?"));
            m_insertPlan.kinds.append(quint8(bindKindOf(column.declaredType)));
            RecordColumn shape = column;
            shape.values.clear();
            m_insertPlan.columns.append(shape);
        }
        // A plain INSERT: a row whose key is taken fails instead of replacing the record
        // that holds it.
        m_insertPlan.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                               .arg(q(table), SqlText::quoteIdentifiers(names), marks.join(QStringLiteral(", ")));
    }
    const QString &sql = m_insertPlan.sql;
    const QList<quint8> &kinds = m_insertPlan.kinds;
    trace(u"SQL READY :: query=%s", sql);

    const int *pragmas = bulkWritePragmas();
    trace(u"PRAGMA RESULTS :: synchronous=%d, journal=%d, tempStore=%d, cache=%d, locking=%d", pragmas[0],
          pragmas[1], pragmas[2], pragmas[3], pragmas[4]);

    QString error;
    int prepared = SQLITE_OK;
    if (!m_insertPlan.statement)
        m_insertPlan.statement = cachedStatement(sql, prepared, error);
    sqlite3_stmt *statement = m_insertPlan.statement;
    trace(u"PREPARE END :: result=%d, stmt=%p, error=%s", prepared, static_cast<const void *>(statement), error);
    if (prepared != SQLITE_OK || !statement) {
        if (prepared == SQLITE_OK)
            trace(u"FAIL :: prepared statement is NULL");
        reportFailure(u"InsertRecord", prepared != SQLITE_OK ? prepared : SQLITE_ERROR, error);
        return false;
    }
    // The statement stays prepared for the next call; "finalize" in the trace is its reset.
    if (rowCount == 0) {
        trace(u"END :: result=1, finalizeResult=%d", sqlite3_reset(statement));
        return true;
    }

    for (qsizetype r = 0; r < rowCount; ++r) {
        trace(u"RECORD BIND BEGIN :: recordIndex=%d, columnCount=%d", int(r), int(columns.size()));
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const RecordColumn &column = columns.at(c);
            const int bindIndex = int(c) + 1;
            const QString &value = r < column.values.size() ? column.values.at(r) : kEmpty;
            switch (BindKind(kinds.at(c))) {
            case BindKind::Blob: {
                if (value.isEmpty()) {
                    const int result = bindText(statement, bindIndex, QString());
                    trace(u"BIND EMPTY BLOB :: recordIndex=%d, columnIndex=%d, bindIndex=%d, column=%s, result=%d",
                          int(r), int(c), bindIndex, column.name, result);
                    break;
                }
                trace(u"BIND BLOB BEGIN :: recordIndex=%d, columnIndex=%d, bindIndex=%d, column=%s, path=%s", int(r),
                      int(c), bindIndex, column.name, value);
                const bool bound = BindBlobFile(statement, bindIndex, value, traceId);
                trace(u"BIND BLOB END :: recordIndex=%d, column=%s, result=%d", int(r), column.name, bound ? 1 : 0);
                SqliteServices::deleteAutoTempImageFile(value);
                trace(u"BLOB TEMP DELETE REQUESTED :: recordIndex=%d, column=%s, path=%s", int(r), column.name, value);
                if (!bound) {
                    trace(u"FAIL :: BLOB bind, cleanup BEGIN");
                    releaseCached(statement);
                    trace(u"FAIL :: BLOB bind, cleanup END");
                    return false;
                }
                break;
            }
            case BindKind::Integer: {
                const int result = sqlite3_bind_int64(statement, bindIndex, leadingInteger(value));
                trace(u"BIND INTEGER :: recordIndex=%d, columnIndex=%d, bindIndex=%d, column=%s, valueLength=%d, result=%d",
                      int(r), int(c), bindIndex, column.name, int(value.size()), result);
                break;
            }
            case BindKind::Text: {
                const int result = bindText(statement, bindIndex, value, &m_insertPlan.textBuffers[size_t(c)]);
                if (trace.on())
                    trace(u"BIND TEXT :: recordIndex=%d, columnIndex=%d, bindIndex=%d, column=%s, declaredType=%s, "
                          u"valueLength=%d, hasNonAscii=%d, result=%d",
                          int(r), int(c), bindIndex, column.name, column.declaredType, int(value.size()),
                          hasNonAscii(value) ? 1 : 0, result);
                break;
            }
            }
        }
        trace(u"SQLITE STEP BEGIN :: recordIndex=%d", int(r));
        const int stepped = CheckStep(statement);
        trace(u"SQLITE STEP END :: recordIndex=%d, result=%d, expected=%d, error=%s", int(r), stepped, SQLITE_DONE,
              trace.on() ? errorMessage() : QString());
        if (stepped != SQLITE_DONE) {
            trace(u"FAIL :: sqlite step, caller cleanup BEGIN :: stmt=%p", static_cast<const void *>(statement));
            releaseCached(statement);
            trace(u"FAIL :: sqlite step, caller cleanup END");
            return false;
        }
        const int reset = sqlite3_reset(statement);
        const int cleared = sqlite3_clear_bindings(statement);
        trace(u"RECORD CLEANUP :: recordIndex=%d, resetResult=%d, clearBindingsResult=%d", int(r), reset, cleared);
    }
    trace(u"END :: result=1, finalizeResult=%d", sqlite3_reset(statement));
    return true;
}

bool SQLiteWrapper::EditDataForIdx(const QString &column, int kind, qint64 index, const QString &value)
{
    if (kind != 11)
        return EditTextForIdx(column, index, value);

    if (!InitRecordBuffer())
        return false;
    if (!ExcuseQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ = ?;").arg(q(tableName())), recordRowHandler(), {index}))
        return false;
    editRecordBuffer([&](QList<RecordColumn> &buffer) {
        for (RecordColumn &c : buffer) {
            if (c.name == column) {
                c.values = QStringList{value};
                break;
            }
        }
    });
    const bool stored = EditBlobForIdx(column, index);
    ClearRecordBuffer();
    DataSelect();
    return stored;
}

sqlite3_stmt *SQLiteWrapper::cellUpdate(QStringView operation, const QString &column, qint64 index)
{
    bulkWritePragmas();
    int prepared = SQLITE_OK;
    QString error;
    sqlite3_stmt *statement =
        cachedStatement(QStringLiteral("UPDATE %1 SET %2 = ? WHERE INDEX_ = ?;").arg(q(tableName()), q(column)),
                        prepared, error);
    if (!statement) {
        reportFailure(operation, prepared != SQLITE_OK ? prepared : SQLITE_ERROR, error);
        return nullptr;
    }
    sqlite3_bind_int64(statement, 2, index);
    return statement;
}

bool SQLiteWrapper::EditTextForIdx(const QString &column, qint64 index, const QString &text)
{
    DbLock lock(*m_statementMutex);
    sqlite3_stmt *statement = cellUpdate(u"EditTextForIdx", column, index);
    if (!statement)
        return false;
    bindText(statement, 1, text);
    const int result = CheckStep(statement);
    releaseCached(statement);
    return result == SQLITE_DONE;
}

bool SQLiteWrapper::EditBlobForIdx(const QString &column, qint64 index)
{
    DbLock lock(*m_statementMutex);
    std::optional<QString> value;
    for (const RecordColumn &c : recordBuffer()) {
        if (c.name == column) {
            value = c.values.value(0);
            break;
        }
    }
    // Only the one cell changes; a record that does not exist is not created.
    sqlite3_stmt *statement = cellUpdate(u"EditBlobForIdx", column, index);
    if (!statement)
        return false;
    bool bound;
    if (!value) {
        Utils::WriteLog(u"SQLiteWrapper::EditBlobForIdx", u"%s Column Not Exist", column);
        bound = false;
    } else if (value->isEmpty()) {
        bound = bindText(statement, 1, QString()) == SQLITE_OK;
    } else {
        bound = BindBlobFile(statement, 1, *value, 0);
        SqliteServices::deleteAutoTempImageFile(*value);
    }
    if (!bound) {
        releaseCached(statement);
        return false;
    }
    const int result = CheckStep(statement);
    releaseCached(statement);
    return result == SQLITE_DONE;
}

bool SQLiteWrapper::LoadBlobData(CellPicture &cell, const QString &column, qint64 index)
{
    QByteArray bytes;
    {
        DbLock lock(*m_statementMutex);
        bulkWritePragmas();
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"LoadBlobData", LimitedCellQuery(column, tableName()), {kBlobSizeLimit, index}, &statement))
            return false;
        if (CheckStep(statement) == SQLITE_ROW) {
            const qint64 size = sqlite3_column_int64(statement, 0);
            if (size > kBlobSizeLimit)
                Utils::WriteLog(u"SQLiteWrapper::LoadBlobData", u"BLOB PREVIEW TOO LARGE = %d", size);
            else if (const int bytesHeld = sqlite3_column_bytes(statement, 1); bytesHeld > 0)
                bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 1)), bytesHeld);
        }
        finish(statement);
    }
    // The picture is made and handed to the grid after the DB mutex is released.
    const QImage picture = bytes.isEmpty() ? QImage() : Utils::GetBlobDispatch(bytes);
    cell.setCellPicture(picture, CellPicture::kPictureAlignment);
    return !picture.isNull();
}

QString SQLiteWrapper::LimitedCellQuery(const QString &column, const QString &table)
{
    // One pass of arg(): a name holding "%1" cannot pull the other name into it.
    return QStringLiteral("SELECT length(%1), CASE WHEN length(%1) <= ? THEN %1 END FROM %2 WHERE INDEX_ = ?")
        .arg(q(column), q(table));
}

bool SQLiteWrapper::readStoredBytes(const QString &column, qint64 index, QByteArray &buffer)
{
    // Read in place: a cell's value taken through a query is first gathered in a buffer
    // SQLite allocates, which for photos of several MB means fresh pages every picture.
    sqlite3_stmt *statement = nullptr;
    if (!prepareStatement(u"SaveBlobDataInTable",
                          QStringLiteral("SELECT rowid FROM %1 WHERE INDEX_ = ? AND typeof(%2) = 'blob'")
                              .arg(q(tableName()), q(column)),
                          {index}, &statement, true))
        return false;
    const bool found = CheckStep(statement) == SQLITE_ROW;
    const sqlite3_int64 row = found ? sqlite3_column_int64(statement, 0) : 0;
    finish(statement);
    sqlite3_blob *blob = nullptr;
    if (!found
        || sqlite3_blob_open(m_db, "main", tableName().toUtf8().constData(), column.toUtf8().constData(), row, 0, &blob)
               != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return false;
    }
    const int size = sqlite3_blob_bytes(blob);
    bool read = size > 0 && size <= kBlobSizeLimit;
    if (read) {
        buffer.resize(size);
        read = sqlite3_blob_read(blob, buffer.data(), size, 0) == SQLITE_OK;
    }
    sqlite3_blob_close(blob);
    return read;
}

bool SQLiteWrapper::SaveBlobDataInTable(const QString &filePath, const QString &column, qint64 index, qint64 *byteCount,
                                        QByteArray *sha256, QByteArray *buffer)
{
    if (byteCount)
        *byteCount = -1;
    if (sha256)
        sha256->clear();
    QFile file;
    if (!Utils::OpenProjectFileForWrite(file, filePath))
        return false;
    const auto discard = [&file, &filePath] {
        file.close();
        Utils::RemoveProjectFile(filePath);
    };

    // Only the read holds the database: the file is written and hashed after it, so the
    // GUI thread's reads are not kept waiting while a run's pictures are written.
    QByteArray own;
    QByteArray &bytes = buffer ? *buffer : own;
    {
        DbLock lock(*m_statementMutex);
        // The bulk settings (a cache of 10,000 pages) are for queries: a picture read in
        // place would fill that cache with its pages.
        if (buffer && readStoredBytes(column, index, bytes)) {
            if (byteCount)
                *byteCount = bytes.size();
        } else {
            bulkWritePragmas();
            sqlite3_stmt *statement = nullptr;
            if (!prepareStatement(u"SaveBlobDataInTable", LimitedCellQuery(column, tableName()), {kBlobSizeLimit, index},
                                  &statement)) {
                discard();
                return false;
            }
            const int stepped = CheckStep(statement);
            if (stepped != SQLITE_ROW) {
                discard();
                Utils::WriteLog(u"SQLiteWrapper::SaveBlobDataInTable", u"DB SaveBlobDataInTable Fail... error = %d :: %s",
                                stepped, errorMessage());
                finish(statement);
                return false;
            }
            const qint64 size = sqlite3_column_int64(statement, 0);
            if (byteCount)
                *byteCount = size;
            if (size == 0 || sqlite3_column_type(statement, 0) == SQLITE_NULL) {
                finish(statement);
                discard();
                return false;
            }
            if (size > kBlobSizeLimit) {
                finish(statement);
                discard();
                Utils::WriteLog(u"SQLiteWrapper::SaveBlobDataInTable", u"BLOB FILE SAVE TOO LARGE = %d", int(size));
                return false;
            }
            bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 1)), sqlite3_column_bytes(statement, 1));
            finish(statement);
        }
    }
    const qint64 written = file.write(bytes);
    if (sha256 && written == bytes.size() && !bytes.isEmpty())
        *sha256 = Digests::sha256(bytes);
    if (written != bytes.size() || file.error() != QFileDevice::NoError || !file.flush()) {
        discard();
        if (sha256)
            sha256->clear();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        Utils::RemoveProjectFile(filePath);
        if (sha256)
            sha256->clear();
        return false;
    }
    return true;
}
