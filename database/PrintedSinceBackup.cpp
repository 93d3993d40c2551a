/*
 * Keeps up to two printed cards per record key and uses them to set printed marks again on a
 * restored table. printed and deleted both draw their numbers from m_recorded, one growing
 * counter, so clearRecordedBefore can tell what came before a given position. Whether a key stands
 * in m_deleted decides which of its two cards printed and unprinted touch, so events must be told
 * in the order they happened. toJson and fromJson carry the whole state, counter included;
 * markAgain only reads the list and writes to the database.
 */
#include "PrintedSinceBackup.h"

#include "SamePerson.h"

#include "foundation/Digests.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <algorithm>

// A key in m_deleted belongs by now to another record, so its print goes to the reused card and
// leaves the original alone. The key never stays behind without a card: either the slot was filled
// already or it is filled here.
void PrintedSinceBackup::printed(qint64 index, std::optional<Values> values)
{
    Cards &cards = m_printed[index];
    std::optional<Entry> &slot = m_deleted.contains(index) ? cards.reused : cards.original;
    if (!values && slot)
        return;
    // The entry takes the count before it moves: with m_recorded at 7 it gets 7 and the counter
    // becomes 8, so each number in the list lies below position().
    slot = Entry{std::move(values), m_recorded++};
}

void PrintedSinceBackup::clearRecordedBefore(quint64 position)
{
    // Strictly below: after position() gave 5, entries 0 to 4 go and the one numbered 5, recorded
    // after that call, stays.
    const auto old = [position](const std::optional<Entry> &entry) { return entry && entry->recorded < position; };
    for (auto it = m_printed.begin(); it != m_printed.end();) {
        if (old(it->second.original))
            it->second.original.reset();
        if (old(it->second.reused))
            it->second.reused.reset();
        // A key leaves with its last card, which keeps isEmpty and records true to what is listed.
        // erase hands back the following iterator, since the erased one can no longer be advanced.
        it = it->second.original || it->second.reused ? std::next(it) : m_printed.erase(it);
    }
    std::erase_if(m_deleted, [position](const auto &entry) { return entry.second < position; });
}

// Clears the same card that printed would fill: for a key in m_deleted that is the reused one, so
// the original card stays listed. A key without cards is left alone.
void PrintedSinceBackup::unprinted(qint64 index)
{
    const auto found = m_printed.find(index);
    if (found == m_printed.end())
        return;
    (m_deleted.contains(index) ? found->second.reused : found->second.original).reset();
    if (!found->second.original && !found->second.reused)
        m_printed.erase(found);
}

// The key's printed cards stay listed; only later results turn to the reused card. A second
// deletion of the key overwrites the first number with the later one.
void PrintedSinceBackup::deleted(qint64 index)
{
    m_deleted[index] = m_recorded++;
}

QList<qint64> PrintedSinceBackup::records() const
{
    QList<qint64> indexes;
    for (const auto &entry : m_printed)
        indexes.append(entry.first);
    return indexes;
}

// No bytes give an empty digest rather than the hash of nothing, so an empty or NULL picture cell
// gets the same digest as a card printed without a picture.
QByteArray PrintedSinceBackup::pictureDigest(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QByteArray() : Digests::sha256(bytes);
}

namespace {

// The text values of a card, as a line of a report names them.
QString textsOf(const std::optional<PrintedSinceBackup::Values> &values)
{
    // "?" stands for values that are not known; known values that are all skipped below give an
    // empty text instead.
    if (!values)
        return QStringLiteral("?");
    QStringList texts;
    for (const PrintedSinceBackup::Value &value : *values) {
        // The picture settings columns say nothing to the operator.
        if (value.picture || value.column.endsWith(QLatin1String("_CONFIG")))
            continue;
        const QString &text = value.text;
        // An empty field would only leave a separator standing alone.
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(QStringLiteral(", "));
}

// Keys and counters are 64 bits wide: written as decimal text, which a JSON number
// would round.
QJsonValue number(qint64 value)
{
    return QString::number(value);
}

// Only a string holding a whole number in the 64-bit range passes: a bare JSON number turns into
// an empty text here and is refused like a missing member.
std::optional<qint64> numberOf(const QJsonValue &value)
{
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

QList<std::pair<qint64, QString>> PrintedSinceBackup::cards() const
{
    QList<std::pair<qint64, QString>> named;
    for (const auto &[index, cards] : m_printed) {
        for (const std::optional<Entry> *entry : {&cards.original, &cards.reused}) {
            if (*entry)
                named.append({index, textsOf((*entry)->values)});
        }
    }
    return named;
}

QJsonObject PrintedSinceBackup::toJson() const
{
    // Three cases stay apart for entryOf to read back: null is no card, an entry without "values"
    // a card whose values are unknown, and an empty array known values with no columns.
    const auto entryJson = [](const std::optional<Entry> &entry) -> QJsonValue {
        if (!entry)
            return QJsonValue::Null;
        QJsonObject object{{QStringLiteral("recorded"), number(qint64(entry->recorded))}};
        if (entry->values) {
            QJsonArray values;
            for (const Value &value : *entry->values)
                values.append(QJsonObject{{QStringLiteral("column"), value.column},
                                          {QStringLiteral("picture"), value.picture},
                                          {QStringLiteral("text"), value.text},
                                          {QStringLiteral("digest"), QString::fromLatin1(value.digest.toBase64())}});
            object.insert(QStringLiteral("values"), values);
        }
        return object;
    };
    QJsonArray printed;
    for (const auto &[index, cards] : m_printed)
        printed.append(QJsonObject{{QStringLiteral("index"), number(index)},
                                   {QStringLiteral("original"), entryJson(cards.original)},
                                   {QStringLiteral("reused"), entryJson(cards.reused)}});
    QJsonArray deleted;
    for (const auto &[index, recorded] : m_deleted)
        deleted.append(QJsonObject{{QStringLiteral("index"), number(index)},
                                   {QStringLiteral("recorded"), number(qint64(recorded))}});
    return QJsonObject{{QStringLiteral("recorded"), number(qint64(m_recorded))},
                       {QStringLiteral("printed"), printed},
                       {QStringLiteral("deleted"), deleted}};
}

std::optional<PrintedSinceBackup> PrintedSinceBackup::fromJson(const QJsonObject &object, QString *error)
{
    const auto fail = [error](const QString &reason) -> std::optional<PrintedSinceBackup> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    PrintedSinceBackup list;
    // Read first, because the numbers of cards and deletions are checked against it: with a count
    // of 8, an entry numbered 7 passes and one numbered 8 is refused. An entry at or above the
    // count would outlive clearRecordedBefore(position()).
    const std::optional<qint64> recorded = numberOf(object.value(QStringLiteral("recorded")));
    if (!recorded || *recorded < 0)
        return fail(QStringLiteral("no count of recorded cards"));
    list.m_recorded = quint64(*recorded);
    if (!object.value(QStringLiteral("printed")).isArray() || !object.value(QStringLiteral("deleted")).isArray())
        return fail(QStringLiteral("no list of printed cards"));
    const auto entryOf = [&](const QJsonValue &value, std::optional<Entry> &slot) {
        // An absent member is undefined, not null, and fails the next test: a card that does not
        // exist must be written out as null.
        if (value.isNull())
            return true;
        if (!value.isObject())
            return false;
        const QJsonObject entry = value.toObject();
        const std::optional<qint64> at = numberOf(entry.value(QStringLiteral("recorded")));
        if (!at || *at < 0 || quint64(*at) >= list.m_recorded)
            return false;
        slot = Entry{std::nullopt, quint64(*at)};
        if (!entry.contains(QStringLiteral("values")))
            return true;
        const QJsonValue values = entry.value(QStringLiteral("values"));
        if (!values.isArray())
            return false;
        Values read;
        for (const QJsonValue &cell : values.toArray()) {
            const QJsonObject v = cell.toObject();
            if (!v.value(QStringLiteral("column")).isString() || !v.value(QStringLiteral("picture")).isBool()
                || !v.value(QStringLiteral("text")).isString() || !v.value(QStringLiteral("digest")).isString())
                return false;
            read.append(Value{v.value(QStringLiteral("column")).toString(), v.value(QStringLiteral("picture")).toBool(),
                              v.value(QStringLiteral("text")).toString(),
                              QByteArray::fromBase64(v.value(QStringLiteral("digest")).toString().toLatin1())});
        }
        slot->values = std::move(read);
        return true;
    };
    for (const QJsonValue &item : object.value(QStringLiteral("printed")).toArray()) {
        const QJsonObject card = item.toObject();
        const std::optional<qint64> index = numberOf(card.value(QStringLiteral("index")));
        // emplace would silently keep the first of two cards listed under one key, so a repeated
        // key is refused up front.
        if (!index || list.m_printed.contains(*index))
            return fail(QStringLiteral("a printed card without a key of its own"));
        Cards cards;
        if (!entryOf(card.value(QStringLiteral("original")), cards.original)
            || !entryOf(card.value(QStringLiteral("reused")), cards.reused) || (!cards.original && !cards.reused))
            return fail(QStringLiteral("a damaged card of key %1").arg(*index));
        list.m_printed.emplace(*index, std::move(cards));
    }
    for (const QJsonValue &item : object.value(QStringLiteral("deleted")).toArray()) {
        const QJsonObject key = item.toObject();
        const std::optional<qint64> index = numberOf(key.value(QStringLiteral("index")));
        const std::optional<qint64> at = numberOf(key.value(QStringLiteral("recorded")));
        if (!index || !at || *at < 0 || quint64(*at) >= list.m_recorded)
            return fail(QStringLiteral("a damaged deleted key"));
        list.m_deleted[*index] = quint64(*at);
    }
    return list;
}

// Judges each card against the record now under its key and writes at most one mark per key. A
// failed read or write ends the run without a report; marks set until then are not taken back here
// but left to the caller's transaction.
std::optional<PrintedSinceBackup::MarkReport> PrintedSinceBackup::markAgain(SQLiteWrapper &database,
                                                                            const QString &table,
                                                                            const QString &markColumn,
                                                                            QString *error) const
{
    const auto fail = [error](const QString &reason) -> std::optional<MarkReport> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QStringList tableColumns;
    QString reason;
    // An unknown table gives no rows here, not an error, hence the separate test for an empty
    // column list.
    const bool listed = database.SelectRows(QStringLiteral("SELECT name FROM pragma_table_info(?);"), {table},
                                            [&](const QVariantList &row) { tableColumns.append(row.value(0).toString()); },
                                            &reason);
    if (!listed)
        return fail(reason);
    if (tableColumns.isEmpty())
        return fail(QStringLiteral("no table %1").arg(table));
    if (!tableColumns.contains(markColumn))
        return fail(QStringLiteral("no column %1 in table %2").arg(markColumn, table));
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE INDEX_ = ?;")
                               .arg(SqlText::quoteIdentifier(table), SqlText::quoteIdentifier(markColumn));
    MarkReport report;
    for (const auto &[index, cards] : m_printed) {
        // Gathered across both cards of the key: one match is enough to mark the record, while the
        // other card, if it does not match, is still reported.
        bool mark = false;
        std::optional<std::pair<qint64, QString>> byKey;
        QList<std::pair<qint64, QString>> notMarked;
        QList<std::pair<qint64, QString>> notMatching;
        for (const std::optional<Entry> *entry : {&cards.original, &cards.reused}) {
            if (!*entry)
                continue;
            // Unknown values become an empty list: no pairs are built, and judge has only found to
            // go by.
            const Values values = (*entry)->values.value_or(Values());
            // A column the restored table lacks holds nothing that was printed.
            QStringList columns{QStringLiteral("INDEX_")};
            for (const Value &value : values) {
                if (tableColumns.contains(value.column))
                    columns.append(value.column);
            }
            // INDEX_ keeps the select list from being empty when no value column is left; mid(1)
            // drops it again, so row starts with the first value column.
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE INDEX_ = ?;")
                                    .arg(SqlText::quoteIdentifiers(columns), SqlText::quoteIdentifier(table));
            QVariantList row;
            bool found = false;
            if (!database.SelectRows(sql, {index}, [&](const QVariantList &cells) { row = cells.mid(1); found = true; },
                                     &reason))
                return fail(reason);
            QList<SamePerson::Pair> pairs;
            // Counts only the columns that were selected. With values A, B, C and no B in the
            // table, row holds A and C: A reads cell 0, B gets nullopt without moving the count, C
            // reads cell 1.
            qsizetype at = 0;
            for (const Value &value : values) {
                if (!tableColumns.contains(value.column)) {
                    pairs.append({value.text, std::nullopt});
                    continue;
                }
                const QVariant cell = row.value(at++);
                pairs.append(value.picture ? SamePerson::Pair{value.digest, pictureDigest(cell.toByteArray())}
                                           : SamePerson::Pair{value.text, cell});
            }
            const SamePerson::Verdict verdict = SamePerson::judge(found, pairs);
            if (SamePerson::marks(verdict)) {
                mark = true;
                // Marked by the key alone: named, with what the record holds now.
                if (verdict == SamePerson::Verdict::KeyOnly && !byKey)
                    byKey = std::pair(index, textsOf((*entry)->values));
                continue;
            }
            // A card of a record that took a deleted key went with the discard, as did
            // its record.
            const bool original = entry == &cards.original;
            (found && original ? notMatching : notMarked).append({index, textsOf((*entry)->values)});
        }
        if (mark) {
            if (!database.SelectRows(update, {QStringLiteral("*"), index}, [](const QVariantList &) {}, &reason))
                return fail(reason);
            report.marked.append(index);
            if (byKey)
                report.markedByKey.append(*byKey);
        }
        report.notMarked.append(notMarked);
        report.notMatching.append(notMatching);
    }
    return report;
}
