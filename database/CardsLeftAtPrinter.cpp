#include "CardsLeftAtPrinter.h"

#include "PrintedSinceBackup.h"

#include "foundation/ProgramLog.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <QVariant>

namespace CardsLeftAtPrinter {

namespace {

QString cut(const QString &text)
{
    return text.left(PrintedSinceBackup::kTextLimit);
}

} // namespace

bool holds(const QStringList &columns, const QVariantList &row, const HandedCardsFile::Card &card,
           const QHash<QString, QString> &columnOfField)
{
    QStringList texts;
    for (const QVariant &cell : row) {
        if (cell.typeId() != QMetaType::QByteArray)
            texts.append(cut(cell.toString()));
    }
    const auto amongTexts = [&](const QString &value) { return value.isEmpty() || texts.contains(cut(value)); };
    if (card.fields.isEmpty()) {
        for (const QString &value : card.values) {
            if (!amongTexts(value))
                return false;
        }
        return true;
    }
    for (const auto &[field, value] : card.fields) {
        const qsizetype column = columns.indexOf(columnOfField.value(field));
        if (column < 0 ? !amongTexts(value) : cut(row.value(column).toString()) != cut(value))
            return false;
    }
    return true;
}

Report mark(SQLiteWrapper &database, const QString &table, const QString &markColumn,
            const QHash<QString, QString> &columnOfField, const QList<HandedCardsFile::Card> &cards)
{
    constexpr QStringView tag = u"CardsLeftAtPrinter::mark";
    Report report;
    QStringList columns;
    QString reason;
    const bool listed = database.SelectRows(QStringLiteral("SELECT name FROM pragma_table_info(?);"), {table},
                                            [&](const QVariantList &row) { columns.append(row.value(0).toString()); },
                                            &reason);
    if (!listed || !columns.contains(markColumn)) {
        // Nothing can be told of them: kept as they are, for the next open.
        report.refusal = listed ? QStringLiteral("no column %1 in table %2").arg(markColumn, table) : reason;
        report.refused = cards;
        return report;
    }
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE INDEX_ = ?;").arg(SqlText::quoteIdentifier(table));
    const qsizetype markAt = columns.indexOf(markColumn);
    for (const HandedCardsFile::Card &card : cards) {
        std::optional<QVariantList> row;
        if (!database.SelectRows(select, {card.recordIndex}, [&](const QVariantList &cells) { row = cells; }, &reason)) {
            if (report.refusal.isEmpty())
                report.refusal = reason;
            report.refused.append(card);
            continue;
        }
        if (!row || !holds(columns, *row, card, columnOfField)) {
            Utils::WriteLogForced(tag, u"INDEX_ %s not marked: its record holds other values than its card [%s]",
                                  QString::number(card.recordIndex), card.values.join(u", "));
            report.notMatching.append(card);
            continue;
        }
        if (row->value(markAt).toString() == QLatin1String("*")) {
            report.alreadyMarked.append(card);
            continue;
        }
        if (!database.WriteTextsQuietly(markColumn, {{card.recordIndex, QStringLiteral("*")}}, &reason)) {
            Utils::WriteLogForced(tag, u"printed mark of INDEX_ %s not written: %s", QString::number(card.recordIndex),
                                  reason);
            if (report.refusal.isEmpty())
                report.refusal = reason;
            report.refused.append(card);
            continue;
        }
        Utils::WriteLogForced(tag, u"INDEX_ %s marked as printed: the card was at %s [%s]",
                              QString::number(card.recordIndex), card.printer, card.values.join(u", "));
        report.marked.append(card);
    }
    return report;
}

} // namespace CardsLeftAtPrinter
