/*
 * Imports the rows of an Excel sheet into a card table, field by field. BuildExcelFieldMap first
 * turns the matching grid into entries of target field, kind and source columns, with
 * CheckSourceKind vetting each plainly bound column. ImportFromExcel then walks this map for each
 * row the record loop hands it, joins the source texts and either sets the record's text or passes
 * the value to the image store. The map is finished before the record loop starts, so a mismatch
 * stops the import ahead of the first row.
 */
#include "ExcelImport.h"
#include "SnapshotSourceGrid.h"

#include "ImageFieldLookup.h"
#include "ImagePathSearch.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

namespace {

const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");
const QString kConcatMarker = QStringLiteral("=CON");
constexpr int kMaxConcatPieces = 100;

// The codes steer ImportFromExcel: 10 and 12 are stored as text, while 11 and the 0 of an unlisted
// kind go to storeImageValue.
int kindCode(const QString &kind)
{
    if (kind == ExcelKinds::String)
        return 10;
    if (kind == ExcelKinds::Image)
        return 11;
    if (kind == ExcelKinds::LongString)
        return 12;
    return 0;
}

// "=CON(First, Last)" -> the columns of First and Last, in order.
std::vector<int> concatColumns(const ImportGridText &source, const QString &formula)
{
    std::vector<int> columns;
    const qsizetype open = formula.indexOf(u'(');
    const QString inside = open < 0 ? QString() : formula.mid(open + 1);
    for (const QString &raw : inside.split(u',')) {
        if (int(columns.size()) == kMaxConcatPieces)
            break;
        QString piece = raw.trimmed();
        // The last piece still carries the closing bracket: "=CON(First, Last)" splits into
        // "First" and "Last)", and the chop leaves "Last".
        if (piece.contains(u')'))
            piece.chop(1);
        // A name that is not found keeps its place with the negative result, unlike a plain
        // binding, which drops it.
        columns.push_back(FindSourceColumn(source, piece));
    }
    return columns;
}

} // namespace

// Row 0 holds the headers and row 1 the first data. An exact header match returns at once, so a
// "_CONFIG" header counts only when no column has the name itself.
bool CheckSourceKind(const ImportGridText &source, const QString &kind, const QString &name)
{
    if (source.rowCount() < 2) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0007"));
        return false;
    }
    bool configHolds = false;
    for (int c = 1; c < source.columnCount(); ++c) {
        const QString header = source.text(0, c);
        if (header.contains(kConcatMarker))
            continue;
        if (header == name) {
            const QString value = source.text(1, c);
            if (value.isEmpty())
                return true;
            return (IsImageFileName(value) ? ExcelKinds::Image : ExcelKinds::String) == kind;
        }
        if (header.contains(ExcelKinds::ConfigSuffix) && header.contains(name))
            configHolds = true;
    }
    return !(configHolds && kind == ExcelKinds::String);
}

QStringList ChoosableSourceColumns(const ImportGridText &source)
{
    QStringList names;
    for (int c = 1; c < source.columnCount(); ++c) {
        const QString header = source.text(0, c);
        if (header.isEmpty() || header == kPrintInfo || header == kPrintMark
            || header.contains(ExcelKinds::ConfigSuffix))
            continue;
        names.append(header);
    }
    return names;
}

// Headers Name and Photo give " |Name|Photo|CONCAT".
QString SourceChoiceList(const ImportGridText &source)
{
    QString list = QStringLiteral(" |");
    for (const QString &name : ChoosableSourceColumns(source))
        list += name + u'|';
    return list + ExcelKinds::Concat;
}

QString ConcatChoiceList(const ImportGridText &source)
{
    QStringList items;
    for (const QString &name : ChoosableSourceColumns(source))
        items.append(name + QStringLiteral(":String"));
    return items.join(u'#');
}

std::optional<std::vector<ExcelFieldMapEntry>> BuildExcelFieldMap(const ImportSnapshot &snapshot,
                                                                  int sourceColumns)
{
    const SnapshotSourceGrid source(snapshot, sourceColumns);
    std::vector<ExcelFieldMapEntry> map;
    for (int r = 1; r < snapshot.matchRowCount(); ++r) {
        const QString field = snapshot.GetMatchCellText(r, 1);
        const QString kind = snapshot.GetMatchCellText(r, 2);
        const QString bound = snapshot.GetMatchCellText(r, 3).trimmed();
        ExcelFieldMapEntry entry;
        entry.name = field;
        entry.kind = kindCode(kind);
        if (bound.isEmpty()) {
            // An image row adds its own settings entry further down, so an unbound settings field
            // is left out here.
            if (field.contains(ExcelKinds::ConfigSuffix))
                continue;
            // The printed mark and its settings come from sheet columns of their own name.
            if (field == kPrintMark || field == kPrintInfo) {
                if (const int column = FindSourceColumn(source, field); column >= 0)
                    entry.sourceColumns.push_back(column);
            }
        } else if (bound.contains(kConcatMarker)) {
            entry.sourceColumns = concatColumns(source, bound);
        } else {
            if (!CheckSourceKind(source, kind, bound)) {
                Utils::WriteLog(u"CImportExcelDlg::ImportFromExcel", u"kind mismatch field=%s column=%s", field,
                                bound);
                Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
                return std::nullopt;
            }
            // CheckSourceKind also passes a name that is no header. The entry then stays without
            // columns and ImportFromExcel skips the field.
            if (const int column = FindSourceColumn(source, bound); column >= 0)
                entry.sourceColumns.push_back(column);
        }
        map.push_back(entry);
        if (kind == ExcelKinds::Image) {
            // The picture's settings travel with it from a column named like it plus "_CONFIG".
            ExcelFieldMapEntry config;
            // A field Photo bound to column Picture gets the entry Photo_CONFIG, read from
            // Picture_CONFIG. It directly follows its picture and is added even when that column
            // is missing.
            config.name = field + ExcelKinds::ConfigSuffix;
            config.kind = 10;
            if (const int column = FindSourceColumn(source, bound + ExcelKinds::ConfigSuffix); column >= 0)
                config.sourceColumns.push_back(column);
            map.push_back(config);
        }
    }
    return map;
}

bool ImportFromExcel(const ImportSnapshot &snapshot, int sourceColumns, const std::vector<int> &selectedRows,
                     ExcelImportRun &run, ImportCommitted &committed)
{
    Utils::WriteLog(u"CImportExcelDlg::ImportFromExcel", u"#### START IMPORT ####");
    // Cleared first, so a run stopped by the map or the table check carries nothing over from an
    // earlier one.
    committed = {};
    const std::optional<std::vector<ExcelFieldMapEntry>> map = BuildExcelFieldMap(snapshot, sourceColumns);
    if (!map)
        return false;
    if (run.checkTableFields && !run.checkTableFields())
        return false;
    run.images.beginRun();

    ImportRecordLoop loop(run.database, run.state, run.errors);
    if (run.yield)
        loop.setYield(run.yield);
    const bool ok = loop.run(snapshot.sourceRowCount(), selectedRows, [&](int row, ImportRecord &record) {
        for (const ExcelFieldMapEntry &entry : *map) {
            if (entry.sourceColumns.empty())
                continue;
            QString value;
            for (const int column : entry.sourceColumns)
                value += snapshot.GetSourceCellText(row, column) + u' ';
            // Each piece brought a blank behind it and the last blank goes: Ann and Lee give "Ann
            // Lee".
            value.chop(1);
            if (entry.kind == 10 || entry.kind == 12) {
                // One empty column leaves the field unset. Two empty pieces leave a blank between
                // them, so the field is set, to an empty text.
                if (!value.isEmpty())
                    record.set(entry.name, value.trimmed());
                continue;
            }
            // Only Stop is passed on to the record loop; after another result the row goes on to
            // its next field.
            if (run.images.storeImageValue(row, entry.name, value, record, run.errors, run.state)
                == ImportRecordLoop::RowResult::Stop)
                return ImportRecordLoop::RowResult::Stop;
        }
        return ImportRecordLoop::RowResult::Insert;
    });
    // Taken whether or not the loop succeeded, so the caller also learns what was kept before a
    // failure.
    committed = loop.committed();
    return ok;
}
