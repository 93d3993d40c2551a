// Single values of a record and the searches of the search dialog: by text in every
// text column, by record number, by printed mark. Hits are placed by their position in
// the index snapshot.

#include "CVantaDB.h"

#include "DatabaseNeighbours.h"
#include "RecordPositions.h"

#include "foundation/OffGuiThread.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"

#include <charconv>

using namespace Qt::StringLiterals;

namespace {

const QString kNothingFound = u"M0019"_s;
const QString kNoRecords = u"M0059"_s;

bool isFixedColumn(const QString &name)
{
    return name == u"INDEX_" || name == u"PRTMARK" || name == u"PRTINFO";
}

// The search text as a LIKE pattern's middle: its own %, _ and \\ match themselves.
QString likeLiteral(QString text)
{
    text.replace(u'\\', u"\\\\"_s);
    text.replace(u'%', u"\\%"_s);
    text.replace(u'_', u"\\_"_s);
    return text;
}

// "<number>|<column>|<value>", made in one allocation: a common text can hit
// hundreds of thousands of cells.
QString hitLine(int number, const QString &column, const QString &value)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    QString line;
    line.reserve(qsizetype(end - digits) + column.size() + value.size() + 2);
    line.append(QLatin1StringView(digits, end - digits)).append(u'|').append(column).append(u'|').append(value);
    return line;
}

} // namespace

bool CVantaDB::readyToSearch()
{
    refreshIndexSnapshot();
    if (!m_snapshot || m_snapshot->empty()) {
        Prompts::show(PromptKind::Error, kNoRecords);
        return false;
    }
    return !m_tableFields.isEmpty() || CheckDBFieldInfo();
}

QStringList CVantaDB::collectHits(const SqlStatement &query, const QStringList &columns, bool nullIsMiss)
{
    const IndexSnapshot snapshot = m_snapshot;
    std::shared_ptr<const RecordPositions> placeOf = m_positionsSnapshot == snapshot ? m_positions : nullptr;
    std::vector<QStringList> byColumn(size_t(columns.size()));
    SQLiteWrapper *database = m_cardDatabase.get();
    RunOffGuiThread([&] {
        // The key's place comes from positions made once per snapshot: every sort or
        // change makes a new snapshot, so they are a table over the keys, one pass.
        if (!placeOf)
            placeOf = std::make_shared<const RecordPositions>(snapshot);
        // Only the cells that hit are made into text: most cells of a row are misses.
        database->SelectCells(query.sql, query.values, [&](const SqlRowCells &cells) {
            const int place = placeOf->of(cells.toInt64(0));
            if (place < 0)
                return;
            for (int c = 0; c < int(columns.size()); ++c) {
                if (!nullIsMiss || !cells.isNull(c + 1))
                    byColumn[size_t(c)].append(hitLine(place + 1, columns.at(c), cells.text(c + 1)));
            }
        });
    });
    m_positions = placeOf;
    m_positionsSnapshot = snapshot;
    QStringList hits;
    for (QStringList &column : byColumn)
        hits += std::move(column);
    return hits;
}

QString CVantaDB::GetRecordValue(const QString &column, qint64 index)
{
    return recordValue(*m_cardDatabase, column, index, m_tableName);
}

QString CVantaDB::recordValue(SQLiteWrapper &cards, const QString &column, qint64 index, const QString &table)
{
    QString value;
    cards.PrepareQueryGeString(u"SELECT %1 FROM %2 WHERE INDEX_ = ?;"_s.arg(SqlText::quoteIdentifier(column),
                                                                            SqlText::quoteIdentifier(table)),
                               value, {index});
    return value;
}

bool CVantaDB::RecordHasPicture(const QString &column, qint64 index)
{
    int length = 0;
    return m_cardDatabase->isOpen()
        && m_cardDatabase->PrepareQueryGetInt(u"SELECT IFNULL(LENGTH(%1), 0) FROM %2 WHERE INDEX_ = ?;"_s.arg(
                                                  SqlText::quoteIdentifier(column), SqlText::quoteIdentifier(m_tableName)),
                                              length, {index})
        && length > 0;
}

QString CVantaDB::GetFieldValue(const QString &field, int kind, int row, qint64 index)
{
    Q_UNUSED(kind);
    Q_UNUSED(row);
    // Read from the table for every kind: the grid holds values only inside its window.
    const auto binding = std::find_if(m_bindings.cbegin(), m_bindings.cend(),
                                      [&](const BindingEntry &b) { return b.designField == field; });
    if (binding == m_bindings.cend() || binding->tableField.isEmpty())
        return QString();
    return GetRecordValue(binding->tableField, index);
}

bool CVantaDB::SearchRecordText(const QString &text, QStringList &hits)
{
    hits.clear();
    if (!readyToSearch())
        return false;
    BusyState::instance().begin();
    // One pass over the table for every text column: each column's value comes back
    // only where it holds the text.
    QStringList columns, values;
    QString matches;
    for (const TableFieldEntry &field : std::as_const(m_tableFields)) {
        if (field.kind == 11 || isFixedColumn(field.name))
            continue;
        const QString column = SqlText::quoteIdentifier(field.name);
        const QString like = u"%1 LIKE ?1 ESCAPE '\\'"_s.arg(column);
        columns.append(field.name);
        values.append(u"CASE WHEN %1 THEN %2 END"_s.arg(like, column));
        matches += (matches.isEmpty() ? QString() : u" OR "_s) + like;
    }
    if (!columns.isEmpty()) {
        const QString sql = u"SELECT INDEX_, %1 FROM %2 WHERE %3;"_s.arg(
            values.join(u", "_s), SqlText::quoteIdentifier(m_tableName), matches);
        const QString pattern = u"%"_s + likeLiteral(text) + u"%"_s;
        hits = collectHits({sql, {pattern}}, columns, true);
    }
    BusyState::instance().end();
    if (hits.isEmpty()) {
        Prompts::show(PromptKind::Error, kNothingFound);
        return false;
    }
    return true;
}

bool CVantaDB::GoToRecord(int number)
{
    BusyState::instance().begin();
    refreshIndexSnapshot();
    const int count = m_snapshot ? int(m_snapshot->size()) : 0;
    if (number > count + 1) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, kNothingFound);
        return false;
    }
    m_currentRow = number + 1;
    LoadDBData();
    if (m_neighbours)
        m_neighbours->showRecordInPane(m_currentRow, true);
    BusyState::instance().end();
    return true;
}

bool CVantaDB::SearchPrintMark(int printed, QStringList &hits)
{
    hits.clear();
    if (m_printFilter + (printed == 0 ? 1 : 0) == 2) {
        Prompts::show(PromptKind::Error, kNothingFound);
        return false;
    }
    if (!readyToSearch())
        return false;
    const auto shown = std::find_if(m_tableFields.cbegin(), m_tableFields.cend(), [](const TableFieldEntry &f) {
        return f.kind != 11 && !isFixedColumn(f.name) && !f.name.contains(u"_CONFIG");
    });
    BusyState::instance().begin();
    // Without a column to show, the hits show the key.
    const QString column = shown != m_tableFields.cend() ? shown->name : u"INDEX_"_s;
    hits = collectHits(BuildPrintMarkQuery(u"INDEX_, "_s + SqlText::quoteIdentifier(column), printed ? 1 : 2),
                       {column}, false);
    BusyState::instance().end();
    if (hits.isEmpty()) {
        Prompts::show(PromptKind::Error, kNothingFound);
        return false;
    }
    return true;
}
