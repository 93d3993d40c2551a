/*
 * Turns a snapshot's matching grid into a list of field sources and then writes source rows as
 * card records through that list. buildMapping has to succeed before run, which uses whatever
 * mapping it finds. run drops the empty rows and hands the rest to an ImportRecordLoop, which
 * calls buildRow back to fill each record. Text goes straight into the record, while picture
 * values go through the ImageFieldLookup, which is passed the same run state and error log.
 */
#include "TextImportRun.h"

#include "ImageFieldLookup.h"
#include "ImagePathSearch.h"
#include "SnapshotSourceGrid.h"

#include "foundation/sqlite/SQLiteWrapper.h"

namespace {

const QString kConfigSuffix = QStringLiteral("_CONFIG");
const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");


} // namespace


namespace TextImport {

// Only the header is trimmed, so a name with blanks at its ends finds nothing. Callers test for a
// result above 0, as column 0 holds row numbers.
int FindSourceColumn(const ImportGridText &source, const QString &name)
{
    for (int c = 1; c < source.columnCount(); ++c) {
        if (source.text(0, c).trimmed() == name)
            return c;
    }
    return -1;
}

KindCheck CheckSourceKind(const ImportGridText &source, const QString &kindText, const QString &sourceName)
{
    if (source.rowCount() < 2)
        return KindCheck::NoDataRows;
    for (int c = 1; c < source.columnCount(); ++c) {
        const QString header = source.text(0, c);
        if (header != sourceName || header.contains(QLatin1String("=CON")))
            continue;
        const QString first = source.text(1, c);
        if (first.isEmpty())
            return KindCheck::Fits;
        const QString kind = IsImageFileName(first) ? kImage : kString;
        return kind == kindText ? KindCheck::Fits : KindCheck::WrongKind;
    }
    // Reached when no header equals the name.
    if (kindText == kString) {
        for (int c = 1; c < source.columnCount(); ++c) {
            const QString header = source.text(0, c);
            if (header.contains(kConfigSuffix) && header.contains(sourceName))
                return KindCheck::WrongKind;
        }
    }
    return KindCheck::Fits;
}

QStringList ConcatColumns(const QString &formula)
{
    const qsizetype open = formula.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    // The last closing parenthesis ends the list, so names may hold parentheses: "=CON(a(1), b)"
    // gives "a(1)" and "b". Without one, the rest of the text is taken.
    QString inside = formula.mid(open + 1);
    const qsizetype close = inside.lastIndexOf(QLatin1Char(')'));
    if (close >= 0)
        inside.truncate(close);
    QStringList names;
    for (const QString &piece : inside.split(QLatin1Char(',')))
        names.append(piece.trimmed());
    return names;
}

} // namespace TextImport

using namespace TextImport;

TextImportRun::TextImportRun(const ImportSnapshot &snapshot, int sourceColumns, ImportRunState &state,
                             ImportErrorLog &errors, ImageFieldLookup &images)
    : m_snapshot(snapshot), m_sourceColumns(sourceColumns), m_state(state), m_errors(errors), m_images(images)
{
}

bool TextImportRun::buildMapping(QString *refusedField)
{
    // A refusal further down leaves the entries gathered so far, so the mapping is complete only
    // after true.
    m_mapping.clear();
    const SnapshotSourceGrid source(m_snapshot, m_sourceColumns);
    for (int r = 1; r < m_snapshot.matchRowCount(); ++r) {
        const QString field = m_snapshot.GetMatchCellText(r, 1);
        const QString type = m_snapshot.GetMatchCellText(r, 2);
        const QString match = m_snapshot.GetMatchCellText(r, 3);
        FieldSource entry{field, ImportFieldKind(type), {}};
        if (match.isEmpty()) {
            // A picture field's settings entry is added together with the picture field below, not
            // from its own unmatched row.
            if (field.contains(kConfigSuffix))
                continue;
            // These two are looked up under their own names. Other unmatched fields keep an entry
            // without columns, which buildRow passes over.
            if (field == kPrintMark || field == kPrintInfo) {
                const int column = TextImport::FindSourceColumn(source, field);
                if (column > 0)
                    entry.columns.append(column);
            }
        } else if (match.contains(QLatin1String("=CON"))) {
            // A missing name stays in the list as -1 and reads as empty text, but its separating
            // blank remains: "x", missing, "z" joins to "x", two blanks, "z".
            for (const QString &name : ConcatColumns(match))
                entry.columns.append(TextImport::FindSourceColumn(source, name));
        } else {
            if (CheckSourceKind(source, type, match) != KindCheck::Fits) {
                if (refusedField)
                    *refusedField = field;
                return false;
            }
            const int column = TextImport::FindSourceColumn(source, match);
            if (column > 0)
                entry.columns.append(column);
        }
        m_mapping.append(entry);
        // A field "Pic" matched to "Photo" also gets the entry "Pic_CONFIG", fed by the column
        // "Photo_CONFIG" if there is one. buildRow does not write this entry as text.
        if (entry.kind == 11 && !match.isEmpty()) {
            const int config = TextImport::FindSourceColumn(source, match + kConfigSuffix);
            FieldSource companion{field + kConfigSuffix, 10, {}};
            if (config > 0)
                companion.columns.append(config);
            m_mapping.append(companion);
        }
    }
    return true;
}

bool TextImportRun::rowIsEmpty(int row) const
{
    // Cells are not trimmed here, so a row holding only blanks still counts as a record.
    for (int c = 1; c < m_sourceColumns; ++c) {
        if (!m_snapshot.GetSourceCellText(row, c).isEmpty())
            return false;
    }
    return true;
}

ImportRecordLoop::RowResult TextImportRun::buildRow(int row, ImportRecord &record)
{
    // Worked out once per run, when the first record is at hand to give its column indexes; run
    // empties the list beforehand to force this.
    if (m_targets.size() != size_t(m_mapping.size())) {
        m_targets.assign(size_t(m_mapping.size()), EntryTarget{});
        for (qsizetype i = 0; i < m_mapping.size(); ++i) {
            const FieldSource &entry = m_mapping.at(i);
            EntryTarget &target = m_targets[size_t(i)];
            target.textValue = entry.kind != 11 && entry.field != kPrintMark && !entry.field.contains(kConfigSuffix);
            target.recordColumn = record.columnIndex(entry.field);
        }
    }
    const auto cell = [&](int column) { return column > 0 ? m_snapshot.GetSourceCellText(row, column) : QString(); };
    for (qsizetype i = 0; i < m_mapping.size(); ++i) {
        const FieldSource &entry = m_mapping.at(i);
        const EntryTarget &target = m_targets[size_t(i)];
        // A picture entry needs no record column here, because storeImageValue receives the
        // field's name and the record itself.
        if (entry.columns.isEmpty() || (entry.kind != 11 && (!target.textValue || target.recordColumn < 0)))
            continue;
        // The parts separated by one blank.
        QString joined = cell(entry.columns.first());
        for (qsizetype c = 1; c < entry.columns.size(); ++c)
            joined += QLatin1Char(' ') + cell(entry.columns.at(c));
        if (entry.kind == 11) {
            // Only Stop ends the row; after any other result the remaining fields are still filled
            // and the record is inserted.
            if (m_images.storeImageValue(row, entry.field, joined, record, m_errors, m_state)
                == ImportRecordLoop::RowResult::Stop)
                return ImportRecordLoop::RowResult::Stop;
            continue;
        }
        // Trimming also removes the separators left by empty parts at either end.
        record.setAt(target.recordColumn, joined.trimmed());
    }
    return ImportRecordLoop::RowResult::Insert;
}

bool TextImportRun::run(SQLiteWrapper &cardDatabase, const std::vector<int> &selectedRows)
{
    m_targets.clear(); // the table's columns may differ from the last run's
    m_images.beginRun();
    // Rows without any cell are left out before numbering, so they use no number.
    std::vector<int> rows;
    const auto take = [&](int row) {
        if (row > 0 && row < m_snapshot.sourceRowCount() && !rowIsEmpty(row))
            rows.push_back(row);
    };
    if (selectedRows.empty()) {
        for (int row = 1; row < m_snapshot.sourceRowCount(); ++row)
            take(row);
    } else {
        for (int row : selectedRows)
            take(row);
    }
    // The record loop reads an empty list as every row: chosen rows that are all empty
    // write nothing.
    if (rows.empty()) {
        // Cleared so that committed() does not go on reporting an earlier run.
        m_committed = {};
        return true;
    }
    ImportRecordLoop loop(cardDatabase, m_state, m_errors);
    const bool ok = loop.run(m_snapshot.sourceRowCount(), rows,
                             [this](int row, ImportRecord &record) { return buildRow(row, record); });
    // Taken over whether or not the loop succeeded.
    m_committed = loop.committed();
    return ok;
}
