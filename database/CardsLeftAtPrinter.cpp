/*
 * Settles a list of leftover cards against the card table, one card at a time and in list order.
 * mark() reads the column names once, then reads each card's record, has holds() compare it with
 * what the card carried, and sets, clears or leaves the printed mark. The result is a Report that
 * files each card by its outcome. Cells are found by position, so the column names and the row
 * must come from the same table. A read or write that fails costs only its own card; the loop goes
 * on with the next.
 */
#include "CardsLeftAtPrinter.h"

#include "foundation/ProgramLog.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <QVariant>

#include <algorithm>

namespace CardsLeftAtPrinter {

// Pairs each carried value with what the record holds now and leaves the verdict to
// SamePerson::judge. It reads no database, so the caller must pass the columns and the row of one
// table.
SamePerson::Verdict holds(const QStringList &columns, const std::optional<QVariantList> &row,
                          const HandedCardsFile::Card &card, const QHash<QString, QString> &columnOfField)
{
    QList<SamePerson::Pair> values;
    // A list of the previous version named no fields: each value it carried is to be
    // among the record's texts.
    if (card.fields.isEmpty()) {
        // A match does not use up its cell: two carried values "Ann" are both met by one cell
        // "Ann". With no record the loop sees no cells and every value is paired with nullopt.
        for (const QString &value : card.values) {
            std::optional<QVariant> held;
            for (const QVariant &cell : row.value_or(QVariantList())) {
                // Both sides pass through SamePerson::sent, so they are compared in the same form.
                // Picture cells are passed over, as they hold no text to compare.
                if (cell.typeId() != QMetaType::QByteArray && SamePerson::sent(cell) == SamePerson::sent(value)) {
                    held = cell;
                    break;
                }
            }
            values.append({value, held});
        }
    }
    for (const auto &[field, value] : card.fields) {
        // A field without a bound column looks up an empty name, gets -1 and is paired with
        // nullopt below. The search is case-sensitive, so the binding must spell the column as the
        // table does.
        const qsizetype column = columns.indexOf(columnOfField.value(field));
        const std::optional<QVariant> now = row && column >= 0 ? std::optional(row->value(column)) : std::nullopt;
        // A list names no picture: a field the record holds a picture in carried no text.
        if (now && now->typeId() == QMetaType::QByteArray)
            continue;
        values.append({value, now});
    }
    // The record's presence is passed separately because the list of pairs may be empty, and then
    // it could not tell a missing record from a card without text values.
    return SamePerson::judge(row.has_value(), values);
}

namespace {

bool readColumns(SQLiteWrapper &database, const QString &table, QStringList &columns, QString &reason)
{
    return database.SelectRows(QStringLiteral("SELECT name FROM pragma_table_info(?);"), {table},
                               [&](const QVariantList &row) { columns.append(row.value(0).toString()); }, &reason);
}

QString selectRecord(const QString &table)
{
    // SQL cannot bind an identifier, so the table name is quoted into the text; the key stays a
    // bound parameter.
    return QStringLiteral("SELECT * FROM %1 WHERE INDEX_ = ?;").arg(SqlText::quoteIdentifier(table));
}

} // namespace

SamePerson::Verdict holdsNow(SQLiteWrapper &database, const QString &table, const HandedCardsFile::Card &card,
                             const QHash<QString, QString> &columnOfField)
{
    QStringList columns;
    QString reason;
    std::optional<QVariantList> row;
    // A missing record is no failure here: row stays nullopt and holds() judges it. Only a failed
    // read ends in the log and Other.
    if (!readColumns(database, table, columns, reason)
        || !database.SelectRows(selectRecord(table), {card.recordIndex}, [&](const QVariantList &cells) { row = cells; },
                                &reason)) {
        Utils::WriteLogForced(u"CardsLeftAtPrinter::holdsNow", u"INDEX_ %s not read: %s",
                              QString::number(card.recordIndex), reason);
        return SamePerson::Verdict::Other;
    }
    return holds(columns, row, card, columnOfField);
}

Report unjudged(const QList<HandedCardsFile::Card> &cards, const QString &reason)
{
    Report report;
    report.refusal = reason;
    // Failed cards wait for a clear and the others for a mark, so they go to different lists of
    // the report.
    for (const HandedCardsFile::Card &card : cards)
        (card.failed ? report.notCleared : report.refused).append(card);
    return report;
}

Report mark(SQLiteWrapper &database, const QString &table, const QString &markColumn,
            const QHash<QString, QString> &columnOfField, const QList<HandedCardsFile::Card> &cards)
{
    constexpr QStringView tag = u"CardsLeftAtPrinter::mark";
    Report report;
    QStringList columns;
    QString reason;
    const bool listed = readColumns(database, table, columns, reason);
    // Without this check a missing mark column would give markAt -1 and read as an empty mark, and
    // failed cards would pass as already cleared.
    if (!listed || !columns.contains(markColumn))
        return unjudged(cards, listed ? QStringLiteral("no column %1 in table %2").arg(markColumn, table) : reason);
    const QString select = selectRecord(table);
    const qsizetype markAt = columns.indexOf(markColumn);
    // Reads the shared reason at the moment of the call, so it must follow the failed read or
    // write directly. Only the first reason is kept.
    const auto refuse = [&](QList<HandedCardsFile::Card> &into, const HandedCardsFile::Card &card) {
        if (report.refusal.isEmpty())
            report.refusal = reason;
        into.append(card);
    };
    for (qsizetype at = 0; at < cards.size(); ++at) {
        const HandedCardsFile::Card &card = cards[at];
        // Fresh for each card: a record that is not found must leave nullopt, not the row of the
        // card before.
        std::optional<QVariantList> row;
        if (!database.SelectRows(select, {card.recordIndex}, [&](const QVariantList &cells) { row = cells; }, &reason)) {
            refuse(card.failed ? report.notCleared : report.refused, card);
            continue;
        }
        if (card.failed) {
            // The run cleared a failed card's mark whatever the record held by then; a later
            // card of the record (a Retry, say) carries the mark it set.
            const bool later = std::any_of(cards.cbegin() + at + 1, cards.cend(), [&](const HandedCardsFile::Card &next) {
                return next.recordIndex == card.recordIndex && !next.failed;
            });
            // Such a card enters no list of the report. For one key listed as failed, then not
            // failed, the first entry is skipped and the second sets the mark. In the reverse
            // order the first sets the mark, and the failed one reads the row again, finds the
            // mark and goes on to clear it.
            if (later || (row && row->value(markAt).toString().isEmpty()))
                continue;
            // A failed card of another person (a list of another project, a key given to
            // a newcomer) clears no mark: the record's own card may have come out.
            if (!SamePerson::marks(holds(columns, row, card, columnOfField))) {
                Utils::WriteLogForced(tag, u"INDEX_ %s mark kept: its record is not the failed card's person [%s]",
                                      QString::number(card.recordIndex), card.values.join(u", "));
                report.failedNotMatching.append(card);
                continue;
            }
            // The clear writes an empty text; the test above takes NULL and empty text alike as no
            // mark.
            if (!database.WriteTextsQuietly(markColumn, {{card.recordIndex, QString()}}, &reason)) {
                Utils::WriteLogForced(tag, u"printed mark of failed INDEX_ %s not cleared: %s",
                                      QString::number(card.recordIndex), reason);
                refuse(report.notCleared, card);
                continue;
            }
            Utils::WriteLogForced(tag, u"INDEX_ %s printed mark cleared: its card failed at %s before the program ended [%s]",
                                  QString::number(card.recordIndex), card.printer, card.values.join(u", "));
            report.cleared.append(card);
            continue;
        }
        const SamePerson::Verdict verdict = holds(columns, row, card, columnOfField);
        if (!SamePerson::marks(verdict)) {
            Utils::WriteLogForced(tag, u"INDEX_ %s not marked: its record holds other values than its card [%s]",
                                  QString::number(card.recordIndex), card.values.join(u", "));
            report.notMatching.append(card);
            continue;
        }
        // Marked or not, every card this judges is named in the open's box.
        if (verdict == SamePerson::Verdict::KeyOnly)
            Utils::WriteLogForced(tag, u"INDEX_ %s judged by its key alone: its card carried no text values",
                                  QString::number(card.recordIndex));
        // The row is used unchecked, which relies on SamePerson::marks turning down the verdict
        // for a missing record. Only an exact "*" counts as marked here; other text is
        // overwritten, while the failed branch takes any text as a mark.
        if (row->value(markAt).toString() == QLatin1String("*")) {
            report.alreadyMarked.append(card);
            continue;
        }
        if (!database.WriteTextsQuietly(markColumn, {{card.recordIndex, QStringLiteral("*")}}, &reason)) {
            Utils::WriteLogForced(tag, u"printed mark of INDEX_ %s not written: %s", QString::number(card.recordIndex),
                                  reason);
            refuse(report.refused, card);
            continue;
        }
        Utils::WriteLogForced(tag, u"INDEX_ %s marked as printed: the card was at %s [%s]",
                              QString::number(card.recordIndex), card.printer, card.values.join(u", "));
        report.marked.append(card);
    }
    return report;
}

} // namespace CardsLeftAtPrinter
