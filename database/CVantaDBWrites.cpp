// Record writes: adding a record, writing one back, a cell edited in the grid, deleting
// and marking the selected records. Every write is one transaction: a failing picture
// or statement leaves the records as they were.

#include "CVantaDB.h"

#include "platform/win/NoLinkFile.h"

#include "CardStates.h"
#include "CardsLeftAtPrinter.h"
#include "DatabaseConstants.h"
#include "HandedCardsFile.h"
#include "PrintJobRows.h"
#include "RecordCellView.h"
#include "RecordPreviewHooks.h"

#include "foundation/ProgramLog.h"
#include "foundation/TempImages.h"
#include "foundation/PromptService.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/sqlite/SqliteServices.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include "platform/win/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <limits>
#include <numeric>

using namespace DatabaseConstants;

namespace {

// Held records let go by Clear Printed Mark, or deleted, leave the list of cards at a
// printer, so the next open does not mark them again (nor a newcomer given a deleted
// key); each card is named in the program log with why. The reason when the list could
// not be written.
Status releaseFromList(const QString &folder, const QString &path, const QList<qint64> &released, QStringView why)
{
    constexpr QStringView tag = u"CVantaDB::ApplyPrintMarks";
    const QSet<qint64> keys(released.cbegin(), released.cend());
    std::lock_guard turn(HandedCardsFile::turn());
    QString unreadable;
    const std::optional<QList<HandedCardsFile::Card>> cards = HandedCardsFile::read(folder, path, &unreadable);
    if (!unreadable.isEmpty())
        return Status::failure(unreadable);
    QList<HandedCardsFile::Card> kept;
    QSet<qint64> named;
    for (const HandedCardsFile::Card &card : cards.value_or(QList<HandedCardsFile::Card>())) {
        if (!keys.contains(card.recordIndex)) {
            kept.append(card);
            continue;
        }
        named.insert(card.recordIndex);
        Utils::WriteLogForced(tag, u"INDEX_ %s %s: %s", QString::number(card.recordIndex), why.toString(),
                              HandedCardsFile::line(card));
    }
    for (const qint64 key : released) {
        if (!named.contains(key))
            Utils::WriteLogForced(tag, u"INDEX_ %s %s", QString::number(key), why.toString());
    }
    if (!cards || kept.size() == cards->size())
        return Status::success();
    return HandedCardsFile::write(folder, path, kept);
}

const QString kIndexColumn = QStringLiteral("INDEX_");
const QString kPrintMarkColumn = QStringLiteral("PRTMARK");
constexpr std::uint32_t kMarkedColour = 0xC0F4FA;
constexpr std::uint32_t kClearedColour = 0xFFFFFF;
constexpr std::uint32_t kAddedWithMarkColour = 0xD3D6FF;
constexpr int kPictureRowHeight = 1200;
// Terms of the first statement: a statement goes out after term t when t > 0 and t is
// a multiple of 500.
constexpr int kBatchTerms = 500;

bool isTextKind(int kind)
{
    return kind == 10 || kind == 12;
}

// Pictures an add stores, by the text after the last '.', in lower case.
bool isStoredPictureExtension(const QString &path)
{
    static const QStringList accepted = {u"bmp"_qs, u"jpeg"_qs, u"jpe"_qs, u"png"_qs, u"jpg"_qs, u"gif"_qs};
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= 0 && accepted.contains(path.mid(dot + 1).toLower());
}

bool hasNonAscii(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 127; });
}

// The add-card flow's trace lines; none for a trace id of 0.
class AddTrace
{
public:
    explicit AddTrace(quint64 id) : m_id(id) {}
    template<typename... Args>
    void operator()(QStringView format, const Args &...args) const
    {
        if (m_id != 0)
            Utils::WriteLog(u"CVantaDB::SQLite_AddRecordSet", u"[AddCard][AddAndClose][Trace=%I64u] %s", m_id,
                            winFormat(format, args...));
    }

private:
    quint64 m_id;
};

// The bytes of a picture file for a BLOB cell; nothing for a file that is missing, no
// regular file or over the size a cell takes.
std::optional<QByteArray> pictureBytes(const QString &path)
{
    RegularFile::Contents file = RegularFile::read(path, SQLiteWrapper::kBlobSizeLimit);
    if (!file.ok())
        return std::nullopt;
    return std::move(file.bytes);
}

} // namespace

int CVantaDB::tableFieldPosition(const QString &name) const
{
    for (int i = 0; i < m_tableFields.size(); ++i) {
        if (m_tableFields[i].name == name)
            return i;
    }
    return -1;
}

bool CVantaDB::inTransaction(const std::function<bool()> &write)
{
    // The paged loader and the picture reads share the connection: what they read
    // inside the transaction could be rolled back under the same record generation.
    stopReaders();
    return committed(write);
}

bool CVantaDB::inTransactionOffGuiThread(const std::function<bool()> &write)
{
    stopReaders();
    bool written = false;
    offGuiThread([&] { written = committed(write); });
    return written;
}

bool CVantaDB::committed(const std::function<bool()> &write, const std::function<void()> &afterCommit)
{
    SQLiteWrapper &db = *m_cardDatabase;
    // The program's other writes (a commit of printed marks, an import's batch) end
    // first: this one never meets them inside SQLite, whose busy retry is left to other
    // programs. Held by this thread, a caller's transaction is joined below.
    const WriterTurn::Held turn(db.writerTurn());
    // Inside a caller's transaction (a series of records written as one) the write
    // joins it; the caller commits or rolls back the whole.
    if (db.inTransaction()) {
        const bool written = write();
        if (written && afterCommit)
            afterCommit();
        return written;
    }
    if (!db.BeginTransaction())
        return false;
    if (write() && db.CommitTransaction()) {
        if (afterCommit)
            afterCommit();
        return true;
    }
    // A failed step inside the transaction has already rolled it back.
    if (db.inTransaction())
        db.RollBack();
    return false;
}

bool CVantaDB::sendIndexBatches(const QList<qint64> &keys, const std::function<bool(const SqlCondition &)> &send)
{
    SqlCondition condition(SqlCondition::Join::Or);
    for (int t = 0; t < keys.size(); ++t) {
        condition.add(kIndexColumn, SqlOperator::Equal, keys[t]);
        if (t > 0 && t % kBatchTerms == 0) {
            if (!send(condition))
                return false;
            condition = SqlCondition(SqlCondition::Join::Or);
        }
    }
    return condition.isEmpty() || send(condition);
}

void CVantaDB::setBufferedValue(int row, const QString &column, const QString &value)
{
    // Grid row G shows window position G - 2 - begin; rows outside the loaded window
    // have no buffered value.
    const int position = row - kFirstRecordRow - m_record_begin_index.load();
    m_cardDatabase->editRecordBuffer([&](QList<RecordColumn> &buffer) {
        for (RecordColumn &c : buffer) {
            if (c.name == column && position >= 0 && position < c.values.size())
                c.values[position] = value;
        }
    });
}

void CVantaDB::showInBoundCells(int row, const QString &column, const QString &text)
{
    if (!m_recordCells)
        return;
    for (int b = 0; b < m_bindings.size(); ++b) {
        if (m_bindings[b].tableField == column)
            m_recordCells->setCellText(row, b + kFirstFieldColumn, text);
    }
}

void CVantaDB::showPictureInBoundCells(int row, const QString &column, const QImage &picture)
{
    if (!m_recordCells)
        return;
    for (int b = 0; b < m_bindings.size(); ++b) {
        if (m_bindings[b].tableField != column)
            continue;
        m_recordCells->setRowHeight(row, kPictureRowHeight);
        m_recordCells->setCellPicture(row, b + kFirstFieldColumn, picture);
    }
}

struct CVantaDB::AddedRecord
{
    QList<RecordColumn> columns;
    int keyColumn = -1;
    // The resized picture copies the insert reads; removed once it is over.
    QStringList temporaryImages;
    // What the grid shows of the record once it is in: a refused add leaves the grid as
    // it was (a row made before would stay empty, and the grid's records would be read
    // again around it).
    QList<std::function<void()>> showInGrid;
    int row = 0;
};

CVantaDB::AddedRecord CVantaDB::prepareAddedRecord(bool mark, quint64 traceId, int row)
{
    const AddTrace trace(traceId);
    AddedRecord record;
    record.row = row;
    int fieldIndex = 0;
    for (; fieldIndex < m_tableFields.size(); ++fieldIndex) {
        const TableFieldEntry &field = m_tableFields[fieldIndex];
        if (field.name.isEmpty())
            break;
        QString value = field.value;
        trace(u"FIELD LOOP :: fieldIndex=%d, declaredFieldCount=%d", fieldIndex, int(m_tableFields.size()));
        trace(u"FIELD BEGIN :: fieldIndex=%d, field=%s, dbType=%d, valueLength=%d, hasNonAscii=%d", fieldIndex,
              field.name, int(field.kind), int(value.size()), hasNonAscii(value) ? 1 : 0);
        QString type;
        if (field.kind == 4) {
            type = QStringLiteral("INTEGER");
            trace(u"FIELD TYPE :: field=%s, sqliteType=INTEGER, valueLength=%d", field.name, int(value.size()));
        } else if (isTextKind(field.kind)) {
            type = QStringLiteral("TEXT");
            trace(u"FIELD TYPE :: field=%s, sqliteType=TEXT, valueLength=%d, hasNonAscii=%d", field.name,
                  int(value.size()), hasNonAscii(value) ? 1 : 0);
            if (value.isEmpty()) {
                if (mark && field.name == kPrintMarkColumn) {
                    value = QStringLiteral("*");
                    if (m_recordCells)
                        record.showInGrid.append([this, row] { m_recordCells->setRowColour(row, kAddedWithMarkColour); });
                }
                for (int b = 0; b < m_bindings.size(); ++b) {
                    if (m_bindings[b].tableField != field.name || !m_recordCells)
                        continue;
                    record.showInGrid.append([this, row, b, text = field.value] {
                        m_recordCells->setRowHeight(row, kPictureRowHeight);
                        m_recordCells->setCellText(row, b + kFirstFieldColumn, text);
                    });
                }
            }
        } else if (field.kind == 11) {
            type = QStringLiteral("BLOB");
            trace(u"FIELD TYPE :: field=%s, sqliteType=BLOB, inputPathLength=%d", field.name, int(value.size()));
            if (value.isEmpty()) {
                trace(u"BLOB EMPTY :: field=%s", field.name);
            } else {
                const QFileInfo source(value);
                trace(u"BLOB SOURCE :: field=%s, path=%s, extension=%s, exists=%d, bytes=%I64u", field.name, value,
                      source.suffix(), source.exists() ? 1 : 0, quint64(source.exists() ? source.size() : 0));
                if (!isStoredPictureExtension(value)) {
                    trace(u"BLOB EXTENSION REJECTED :: field=%s, extension=%s, sourcePath=%s", field.name,
                          source.suffix(), value);
                    value.clear();
                } else {
                    trace(u"ImageResize BEGIN :: field=%s", field.name);
                    // A picture that cannot be prepared is left out; the record is
                    // still added.
                    value = Utils::ImageResize(value, traceId);
                    const QFileInfo output(value);
                    trace(u"ImageResize END :: field=%s, success=%d, outputPath=%s, exists=%d, bytes=%I64u",
                          field.name, value.isEmpty() ? 0 : 1, value, output.exists() ? 1 : 0,
                          quint64(!value.isEmpty() && output.exists() ? output.size() : 0));
                    if (!value.isEmpty())
                        record.temporaryImages.append(value);
                }
            }
            record.showInGrid.append([this, row, name = field.name,
                                      picture = value.isEmpty() ? QImage() : Utils::GetImageDispatch(value)] {
                showPictureInBoundCells(row, name, picture);
            });
        } else {
            type = QStringLiteral("TEXT");
            trace(u"FIELD TYPE FALLBACK :: field=%s, dbType=%d, sqliteType=TEXT", field.name, int(field.kind));
        }

        // Only the column named INDEX_ is the key: a field such as CARDINDEX keeps
        // its own value.
        RecordColumn column = RecordColumn::make(field.name, type);
        column.values = QStringList{value};
        record.columns.append(column);
        trace(u"SQLITE COLUMN ALLOCATED :: fieldIndex=%d, sourceField=%s, sqliteType=%s, sqliteColumnCount=%d",
              fieldIndex, field.name, type, int(record.columns.size()));
        if (field.name == kIndexColumn)
            record.keyColumn = int(record.columns.size()) - 1;
        else
            trace(u"SQLITE VALUE READY :: fieldIndex=%d, column=%s, sqliteType=%s, valueLength=%d, "
                  u"indexSubstringMatch=0",
                  fieldIndex, field.name, type, int(value.size()));
        trace(u"FIELD END :: fieldIndex=%d, sourceField=%s", fieldIndex, field.name);
    }
    trace(u"FIELD LOOP END :: empty terminator at fieldIndex=%d", fieldIndex);
    return record;
}

bool CVantaDB::addRecords(QList<AddedRecord> &records, quint64 traceId)
{
    const AddTrace trace(traceId);
    SQLiteWrapper &db = *m_cardDatabase;
    // A box the worker would raise holding the writer's turn is shown once the write is
    // over: no write of the program waits for the operator's answer.
    std::optional<std::pair<QString, QStringList>> box;
    qint64 lastKey = -1;
    const bool inserted = writeOperatorRecords("RECORD_NOT_ADDED", {}, true, [&] {
        for (AddedRecord &record : records) {
            if (record.keyColumn >= 0) {
                // Read inside the transaction: no other write can take the key meanwhile.
                std::vector<qint64> largest;
                QString error;
                if (!db.SelectInt64Column(
                        QStringLiteral("SELECT coalesce(max(INDEX_), 0) FROM %1;").arg(SqlText::quoteIdentifier(m_tableName)),
                        {}, largest, &error)
                    || largest.size() != 1) {
                    Utils::WriteLog(u"CVantaDB::SQLite_AddRecordSet", u"MAX INDEX_ NOT READ :: %s", error);
                    box = {QStringLiteral("M0123"), {error}};
                    return false;
                }
                // After the largest key there may be none left: the record is refused, never
                // given a key that wraps round onto another record's.
                if (largest.front() == std::numeric_limits<qint64>::max()) {
                    Utils::WriteLogForced(u"CVantaDB::SQLite_AddRecordSet", u"NO KEY LEFT :: largest=%I64d",
                                          largest.front());
                    box = {QStringLiteral("CARD_KEYS_EXHAUSTED"), {QString::number(largest.front())}};
                    return false;
                }
                const QString next = QString::number(largest.front() + 1);
                record.columns[record.keyColumn].values = QStringList{next};
                lastKey = largest.front() + 1;
                trace(u"SQLITE INDEX READY :: fieldIndex=%d, sourceField=%s, targetColumn=%s, maxIndex=%I64d, "
                      u"nextIndex=%s, indexSubstringMatch=1",
                      record.keyColumn, kIndexColumn, kIndexColumn, largest.front(), next);
            }
            db.editRecordBuffer([&](QList<RecordColumn> &held) { held = record.columns; });
            trace(u"InsertRecord BEGIN :: sqliteColumnCount=%d", int(record.columns.size()));
            const bool ok = db.InsertRecord(traceId);
            trace(u"InsertRecord END :: result=%d", ok ? 1 : 0);
            if (!ok)
                return false;
        }
        return true;
    });
    db.ClearRecordBuffer();
    for (const AddedRecord &record : std::as_const(records))
        for (const QString &image : record.temporaryImages)
            SqliteServices::deleteAutoTempImageFile(image);
    if (box)
        Prompts::show(PromptKind::Error, box->first, box->second);
    if (!inserted) {
        trace(u"FAIL :: database insert failed, no grid row reserved (row %d stays free)",
              records.isEmpty() ? 0 : records.front().row);
        return false;
    }
    if (lastKey >= 0)
        m_lastAddedIndex = lastKey;
    for (const AddedRecord &record : std::as_const(records)) {
        trace(u"SPREAD ROW RESERVE BEGIN :: previousMaxRows=%d, insertRow=%d", record.row, record.row);
        if (m_recordCells) {
            m_recordCells->setRowCount(record.row + 1);
            for (const std::function<void()> &show : record.showInGrid)
                show();
        }
        trace(u"SPREAD ROW RESERVE END :: newMaxRows=%ld", record.row + 1);
    }
    recordsChanged();
    trace(u"DataSelect BEGIN");
    const bool reloaded = refreshIndexSnapshot();
    trace(u"DataSelect END :: result=%d, currentIndexCount=%d", reloaded ? 1 : 0,
          m_snapshot ? int(m_snapshot->size()) : 0);
    for (const AddedRecord &record : std::as_const(records)) {
        const QString header = QString::number(record.row - 1);
        if (m_recordCells)
            m_recordCells->setCellText(record.row, 0, header);
        trace(u"SPREAD HEADER UPDATED :: row=%d, header=%s", record.row, header);
    }
    return true;
}

bool CVantaDB::SQLite_AddRecordSet(bool mark, quint64 traceId)
{
    const AddTrace trace(traceId);
    try {
        trace(u"START :: mark=%d, table=%s, db=%s, dbFieldCount=%d, bindingCount=%d", mark ? 1 : 0, m_tableName,
              m_databasePath, int(m_tableFields.size()), int(m_bindings.size()));
        const int row = m_recordCells ? m_recordCells->rowCount() : 0;
        trace(u"ClearSqliteData BEGIN");
        const bool cleared = m_cardDatabase->ClearRecordBuffer();
        trace(u"ClearSqliteData END :: result=%d, sqliteColumns=%d", cleared ? 1 : 0,
              int(m_cardDatabase->recordBuffer().size()));
        QList<AddedRecord> records{prepareAddedRecord(mark, traceId, row)};
        if (!addRecords(records, traceId))
            return false;
        trace(u"END :: result=1, insertRow=%d", row);
        return true;
    } catch (const std::exception &e) {
        const QString text = QString::fromLocal8Bit(e.what());
        trace(u"EXCEPTION :: std::exception=%s", text);
        Utils::WriteLog(u"CVantaDB::SQLite_AddRecordSet", u"EXCEPTION :: %s", text);
        Utils::ErrorBox(text);
        return false;
    }
}

bool CVantaDB::AddRecordSeries(int count, const std::function<void()> &fillNext)
{
    try {
        const int first = m_recordCells ? m_recordCells->rowCount() : 0;
        m_cardDatabase->ClearRecordBuffer();
        QList<AddedRecord> records;
        for (int n = 0; n < count; ++n) {
            fillNext();
            records.append(prepareAddedRecord(false, 0, first + n));
        }
        return addRecords(records, 0);
    } catch (const std::exception &e) {
        const QString text = QString::fromLocal8Bit(e.what());
        Utils::WriteLog(u"CVantaDB::AddRecordSeries", u"EXCEPTION :: %s", text);
        Utils::ErrorBox(text);
        return false;
    }
}

int CVantaDB::ModifyRecordSet(int row, bool mark)
{
    const qint64 key = GetRecordIndex(row);
    if (!HasRecordRow(row)) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0050"));
        return 0;
    }
    struct Write
    {
        QString column;
        QVariant value;
    };
    QList<Write> writes;
    QHash<QString, QImage> pictures;
    QStringList temporaryImages;
    const auto dropTemporaries = [&] {
        for (const QString &image : std::as_const(temporaryImages))
            SqliteServices::deleteAutoTempImageFile(image);
    };
    bool markWritten = false;
    // Pictures are prepared first: one that cannot be stored changes nothing.
    for (const TableFieldEntry &field : std::as_const(m_tableFields)) {
        if (field.name.isEmpty())
            break;
        const bool bound = std::any_of(m_bindings.cbegin(), m_bindings.cend(),
                                       [&](const BindingEntry &b) { return b.tableField == field.name; });
        if (isTextKind(field.kind)) {
            if (mark && field.name == kPrintMarkColumn) {
                writes.append({field.name, QStringLiteral("*")});
                markWritten = true;
            }
            // Text columns without a binding (PRTINFO, the _CONFIG columns) keep theirs.
            if (bound)
                writes.append({field.name, field.value});
        } else if (field.kind == 11) {
            if (field.value.isEmpty()) {
                writes.append({field.name, QString(QLatin1String(""))});
                pictures.insert(field.name, QImage());
                continue;
            }
            const QString resized = Utils::ImageResize(field.value);
            std::optional<QByteArray> bytes;
            if (!resized.isEmpty()) {
                temporaryImages.append(resized);
                bytes = pictureBytes(resized);
            }
            if (!bytes) {
                Utils::WriteLog(u"CVantaDB::ModifyRecordSet", u"PICTURE NOT STORED :: field=%s, path=%s", field.name,
                                field.value);
                dropTemporaries();
                Prompts::show(PromptKind::Error, QStringLiteral("M0123"), {field.value});
                return 0;
            }
            writes.append({field.name, *bytes});
            pictures.insert(field.name, Utils::GetImageDispatch(resized));
        }
    }

    const bool written = writeOperatorRecords("RECORD_NOT_CHANGED", {key}, true, [&] {
        for (const Write &write : std::as_const(writes)) {
            SqlCondition where;
            where.add(kIndexColumn, SqlOperator::Equal, key);
            if (!m_cardDatabase->UpdateRecord({{write.column, write.value}}, where))
                return false;
        }
        return true;
    });
    dropTemporaries();
    if (!written)
        return 0;
    recordsChanged();
    for (const Write &write : std::as_const(writes)) {
        if (write.value.typeId() == QMetaType::QByteArray)
            continue;
        setBufferedValue(row, write.column, write.value.toString());
        if (!(markWritten && write.column == kPrintMarkColumn && write.value.toString() == QLatin1String("*")))
            showInBoundCells(row, write.column, write.value.toString());
    }
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        showPictureInBoundCells(row, it.key(), it.value());
    if (markWritten && m_recordCells)
        m_recordCells->setRowColour(row, kAddedWithMarkColour);
    tellEditOfCardSent(key);
    return 1;
}

bool CVantaDB::EditRecordCell(int row, int column, const QString &value)
{
    const int b = column - kFirstFieldColumn;
    if (b < 0 || b >= m_bindings.size())
        return false;
    const qint64 key = GetRecordIndex(row);
    if (!HasRecordRow(row))
        return false;
    const BindingEntry binding = m_bindings[b];
    SqlCondition where;
    where.add(kIndexColumn, SqlOperator::Equal, key);

    if (isTextKind(binding.columnKind)) {
        if (!writeOperatorRecords("RECORD_NOT_CHANGED", {key}, true,
                                  [&] { return m_cardDatabase->UpdateRecord({{binding.tableField, value}}, where); }))
            return false;
        recordsChanged();
        setBufferedValue(row, binding.tableField, value);
        showInBoundCells(row, binding.tableField, value);
        tellEditOfCardSent(key);
        return true;
    }
    if (binding.columnKind != 11)
        return true;

    QVariant stored = QString(QLatin1String(""));
    QImage picture;
    QString copy;
    if (!value.isEmpty()) {
        const QString extension = QFileInfo(value).suffix().toLower();
        copy = m_projectFolder + kImageTmpFolder + QStringLiteral("replace_record_temp.") + extension;
        NoLinkFile::remove(m_projectFolder, copy);
        std::optional<QByteArray> bytes;
        if (Utils::CopyIntoProjectFile(value, copy))
            bytes = pictureBytes(copy);
        if (!bytes) {
            NoLinkFile::remove(m_projectFolder, copy);
            Prompts::show(PromptKind::Error, QStringLiteral("M0123"), {value});
            return false;
        }
        stored = *bytes;
        picture = Utils::GetImageDispatch(copy);
    }
    const bool ok = writeOperatorRecords("RECORD_NOT_CHANGED", {key}, true, [&] {
        return m_cardDatabase->UpdateRecord({{binding.tableField, stored}}, where);
    });
    if (!copy.isEmpty())
        NoLinkFile::remove(m_projectFolder, copy);
    if (!ok)
        return false;
    recordsChanged();
    showPictureInBoundCells(row, binding.tableField, picture);
    tellEditOfCardSent(key);
    return true;
}

void CVantaDB::tellEditOfCardSent(qint64 key)
{
    // Judged as the lists beside the project are: an edit that changed none of the
    // values a card carries (Modify with nothing changed) leaves the card the person's.
    const QHash<QString, QString> bound = columnOfField();
    const CardStates::Card card = m_cardStates->edited(key, [&](const CardStates::Fields &carried) {
        HandedCardsFile::Card sent;
        sent.recordIndex = key;
        sent.fields = carried;
        return !SamePerson::marks(CardsLeftAtPrinter::holdsNow(*m_cardDatabase, m_tableName, sent, bound));
    });
    if (card.kind != CardStates::Kind::Waiting && card.kind != CardStates::Kind::AtPrinter)
        return;
    Utils::WriteLogForced(u"CVantaDB::tellEditOfCardSent", u"INDEX_ %s changed, its card sent with other values: %s",
                          QString::number(key), card.line);
    Prompts::show(PromptKind::Info, QStringLiteral("RECORD_CHANGED_CARD_SENT"), {card.printer, card.line});
}

bool CVantaDB::selectedRecords(QList<qint64> &keys, QList<int> &rows)
{
    keys.clear();
    rows.clear();
    const QList<int> selected = m_recordCells ? m_recordCells->selectedRows() : QList<int>();
    if (!m_snapshot && !selected.isEmpty())
        refreshIndexSnapshot();
    const IndexSnapshot snapshot = m_snapshot;
    if (snapshot && !selected.isEmpty() && selected.size() + kFirstRecordRow == m_recordCells->rowCount()) {
        // Every record row is selected: every record of the query, loaded or not.
        for (int i = 0; i < int(snapshot->size()); ++i) {
            keys.append((*snapshot)[i]);
            rows.append(i + kFirstRecordRow);
        }
    } else {
        for (const int row : selected) {
            if (!HasRecordRow(row))
                continue;
            keys.append(GetRecordIndex(row));
            rows.append(row);
        }
    }
    if (keys.isEmpty()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0050"));
        return false;
    }
    return true;
}

int CVantaDB::DeleteSelectedRecords()
{
    if (!m_recordCells || m_recordCells->rowCount() == 0)
        return 0;
    QList<qint64> keys;
    QList<int> rows;
    if (!selectedRecords(keys, rows))
        return 0;
    BusyState::instance().end();
    // A record whose card waits, is at a printer or came out unmarked stays: its result
    // would belong to nobody, and Add Card may give its key to a newcomer.
    if (!noCardInRun(keys))
        return 0;
    if (Utils::QuestionBox(QStringLiteral("%1 %2").arg(keys.size()).arg(Utils::GetMsgString(u"M0075"))) != 1)
        return 0;
    SQLiteWrapper &db = *m_cardDatabase;
    QList<qint64> heldDeleted;
    const auto forget = [&] {
        // Told inside the writer's turn: no mark of a card of theirs is committed between.
        const QSet<qint64> held = m_cardStates->held();
        for (const qint64 key : std::as_const(keys)) {
            if (held.contains(key))
                heldDeleted.append(key);
            m_cardStates->deleted(key);
        }
    };
    if (!writeOperatorRecords("RECORDS_NOT_DELETED", keys, true, [&] {
            return sendIndexBatches(keys, [&](const SqlCondition &c) { return db.DeleteRecord(c); });
        }, forget))
        return 0;
    if (!heldDeleted.isEmpty()) {
        Status listed = Status::success();
        offGuiThread([&] {
            listed = releaseFromList(m_projectFolder, handedCardsPath(), heldDeleted,
                                     u"deleted, its card held as printed leaves the list");
        });
        if (!listed)
            Utils::WriteLogForced(u"CVantaDB::DeleteSelectedRecords", u"the list beside the project was not rewritten: %s",
                                  listed.message());
    }
    // A key taken again by a later record is another person's.
    for (const qint64 key : std::as_const(keys))
        m_printedSinceBackup.deleted(key);
    recordsChanged();
    // The table is read again only as far as its count.
    int remaining = 0;
    if (!db.PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(SqlText::quoteIdentifier(m_tableName)),
                               remaining))
        return 0;
    refreshIndexSnapshot();
    const int listLength = m_snapshot ? int(m_snapshot->size()) : 0;
    const int current = std::min(*std::min_element(rows.cbegin(), rows.cend()), listLength + kFirstRecordRow) - 1;
    m_currentRow = std::max(current, kFirstRecordRow);
    m_recordCells->setCurrentRow(current);
    return 1;
}

bool CVantaDB::noCardInRun(const QList<qint64> &keys)
{
    const QList<CardStates::Card> inRun = m_cardStates->cardsInRun(keys);
    if (inRun.isEmpty())
        return true;
    QStringList lines;
    for (const CardStates::Card &card : inRun)
        lines.append(card.line);
    Utils::WriteLogForced(u"CVantaDB::DeleteSelectedRecords", u"nothing deleted, cards in print: %s", lines.join(u"; "));
    Prompts::show(PromptKind::Error, QStringLiteral("CARDS_AT_PRINTER_NOT_DELETED"), {lines.join(u'\n')});
    return false;
}

int CVantaDB::MarkSelectedRecords(int mark)
{
    if (!m_recordCells || m_recordCells->rowCount() == 0)
        return 0;
    BusyState::instance().begin();
    QList<qint64> keys;
    QList<int> rows;
    if (!selectedRecords(keys, rows)) {
        BusyState::instance().end();
        return 0;
    }
    const int result = ApplyPrintMarks(m_recordCells->rowCount(), keys, rows, mark);
    BusyState::instance().end();
    return result;
}

int CVantaDB::ApplyPrintMarks(int scanCount, const QList<qint64> &keys, const QList<int> &rows, int mark)
{
    // The pairs in row order: the walk goes upwards, and a pair reported below an
    // earlier one would otherwise be passed over with all that follow it.
    QList<int> order(std::min(keys.size(), rows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rows[a] < rows[b]; });
    QList<qint64> marked;
    QList<int> markedRows;
    qsizetype cursor = 0;
    for (int r = kFirstRecordRow; r < kFirstRecordRow + scanCount && cursor < order.size(); ++r) {
        while (cursor < order.size() && rows[order[cursor]] < r)
            ++cursor;
        if (cursor < order.size() && rows[order[cursor]] == r) {
            marked.append(keys[order[cursor]]);
            markedRows.append(r);
            ++cursor;
        }
    }
    const QString value = mark ? QStringLiteral("*") : QString(QLatin1String(""));
    SQLiteWrapper &db = *m_cardDatabase;
    if (!writeOperatorRecords(mark ? "RECORDS_NOT_MARKED_PRINTED" : "RECORDS_MARK_NOT_CLEARED", marked, true, [&] {
            return sendIndexBatches(marked, [&](const SqlCondition &c) { return db.UpdateRecord({{kPrintMarkColumn, value}}, c); });
        }))
        return 0;
    recordsChanged();
    // A card waiting at a printer for a record marked now is left out there, one at a
    // printer goes on with its run; a record cleared is printable again, one held as
    // printed too.
    const QSet<qint64> held = m_cardStates->held();
    QList<qint64> released;
    // A cleared record's card still waiting leaves its queue below; named after, so the
    // operator knows it prints only when sent again.
    QHash<qint64, QString> waiting;
    for (const qint64 key : std::as_const(marked)) {
        const CardStates::Card card = m_cardStates->cardOf(key);
        if (mark == 0 && card.kind == CardStates::Kind::Waiting)
            waiting.insert(key, card.line);
    }
    for (const qint64 key : std::as_const(marked)) {
        if (mark == 0 && held.contains(key))
            released.append(key);
        m_cardStates->markedByHand(key, mark != 0);
    }
    if (!released.isEmpty()) {
        Status listed = Status::success();
        offGuiThread([&] {
            listed = releaseFromList(m_projectFolder, handedCardsPath(), released,
                                     u"released by Clear Printed Mark, its card held as printed prints again");
        });
        if (!listed)
            Prompts::show(PromptKind::Error, QStringLiteral("HELD_CARDS_NOT_RELEASED"),
                          {Utils::ReasonClause(listed.message()), recordLines(released).join(u'\n')});
    }
    for (qsizetype i = 0; i < markedRows.size(); ++i) {
        if (m_recordCells)
            m_recordCells->setRowColour(markedRows[i], mark ? kMarkedColour : kClearedColour);
        if (!m_printJobs || !m_printJobs->settleJobOfRecord(marked[i], mark ? 3 : 0))
            waiting.remove(marked[i]);
    }
    db.ClearRecordBuffer();
    readRowsAgain();
    QStringList takenOut;
    for (const qint64 key : std::as_const(marked)) {
        if (waiting.contains(key))
            takenOut.append(waiting.value(key));
    }
    if (!takenOut.isEmpty())
        Prompts::show(PromptKind::Info, QStringLiteral("CLEARED_CARDS_TAKEN_OUT"), {takenOut.join(u'\n')});
    return 1;
}

int CVantaDB::SaveSelectedPreviews()
{
    QList<qint64> keys;
    QList<int> rows;
    if (!selectedRecords(keys, rows))
        return 0;
    return m_previewHooks ? m_previewHooks->savePreviewBitmaps(keys, rows) : 0;
}

bool CVantaDB::LoadDBColumns()
{
    if (!CheckDBFieldInfo())
        return false;
    m_cardDatabase->ClearRecordBuffer();
    QList<RecordColumn> buffer;
    for (const TableFieldEntry &field : std::as_const(m_tableFields)) {
        RecordColumn column =
            RecordColumn::make(field.name, field.kind == 11 ? QStringLiteral("BLOB") : QStringLiteral("TEXT"));
        column.values = QStringList{QString(QLatin1String(""))};
        buffer.append(column);
    }
    m_cardDatabase->editRecordBuffer([&](QList<RecordColumn> &held) { held = buffer; });
    return true;
}
