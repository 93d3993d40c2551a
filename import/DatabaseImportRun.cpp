/*
 * Copies rows of a loaded source table into the card database in two passes. buildMapping pairs
 * each field with a source column and has to come before run, because readRow walks that mapping
 * for each chosen row. run gathers the rows' values in memory first and hands them to
 * ImportRecordLoop only when reading ended without a cancel. Rows are counted as in the grid,
 * where row 0 is the header, so each call into the source passes row - 1.
 */
#include "DatabaseImportRun.h"

#include "DatabaseImportSource.h"
#include "SnapshotSourceGrid.h"

#include "foundation/ProgramLog.h"
#include "foundation/TempImages.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

const QString kConfigSuffix = QStringLiteral("_CONFIG");
const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");
const QString kImage = QStringLiteral("Image");
const QString kLogTag = QStringLiteral("CImportDBDlg::ImportFromDB");

// Atomic because the process id and thread hash stay the same between calls on one thread; the
// counter is what keeps those file names apart.
std::atomic<unsigned long> g_temporaryCounter{0};


QString temporaryPicturePath()
{
    const unsigned long n = ++g_temporaryCounter;
    const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0xffffffffu;
    return Utils::GetImageTmpFolder()
           + QStringLiteral("import_db_temp_%1_%2_%3.png").arg(QCoreApplication::applicationPid()).arg(thread).arg(n);
}

} // namespace


namespace DatabaseImport {

bool CheckSourceKind(const DatabaseImportSource &source, const QString &kindText, const QString &sourceName)
{
    // The source column's own declared type decides what it can feed.
    for (const RecordColumn &column : source.columns()) {
        if (column.name != sourceName)
            continue;
        const bool picture = DatabaseImportSource::isPictureColumn(column);
        // Both sides must agree: a BLOB column offered to a "String" field compares true with
        // false and is refused, while a text column suits "LString" as well as "String".
        return picture == (kindText == kImage);
    }
    // Reached only when no column has exactly this name. Both tests look for substrings, so a
    // column "Face2_CONFIG" also refuses the name "Face".
    if (kindText == QLatin1String("String")) {
        for (const RecordColumn &column : source.columns()) {
            if (column.name.contains(kConfigSuffix) && column.name.contains(sourceName))
                return false;
        }
    }
    return true;
}

} // namespace DatabaseImport

using namespace DatabaseImport;

DatabaseImportRun::DatabaseImportRun(const ImportSnapshot &snapshot, DatabaseImportSource &source,
                                     ImportRunState &state, ImportErrorLog &errors)
    : m_snapshot(snapshot), m_source(source), m_state(state), m_errors(errors),
      m_resize([](const QString &path) { return Utils::ImageResize(path); })
{
}

// Match row 0 is passed over. A refusal returns at once and leaves the entries gathered so far in
// the mapping, so its result must be checked before run.
bool DatabaseImportRun::buildMapping(QString *refusedField)
{
    m_mapping.clear();
    const SnapshotSourceGrid grid(m_snapshot, int(m_source.columns().size()) + 1);
    for (int r = 1; r < m_snapshot.matchRowCount(); ++r) {
        const QString field = m_snapshot.GetMatchCellText(r, 1);
        const QString type = m_snapshot.GetMatchCellText(r, 2);
        QString match = m_snapshot.GetMatchCellText(r, 3);
        FieldSource entry{field, ImportFieldKind(type), -1, QString()};
        // A field without a match is still listed, but its column stays -1 and readRow skips it.
        // The two print fields are instead looked up under their own names.
        if (match.isEmpty()) {
            if (field == kPrintMark || field == kPrintInfo)
                entry.column = FindSourceColumn(grid, field);
            else if (field.contains(kConfigSuffix))
                continue;
            match = field;
        } else {
            if (!CheckSourceKind(m_source, type, match)) {
                if (refusedField)
                    *refusedField = field;
                return false;
            }
            entry.column = FindSourceColumn(grid, match);
        }
        entry.source = match;
        m_mapping.append(entry);
        // An image field brings a companion entry along: "Photo" matched to "Face" adds
        // "Photo_CONFIG" fed from "Face_CONFIG".
        if (entry.kind == 11) {
            const QString companion = match + kConfigSuffix;
            m_mapping.append({field + kConfigSuffix, 10, FindSourceColumn(grid, companion), companion});
        }
    }
    return true;
}

// Gives the path of the resized picture, or an empty text when there is none. A cancel is told
// apart from a failure only by the flag.
QString DatabaseImportRun::copyPicture(int row, const FieldSource &entry, const QString &input, bool *cancelled)
{
    const QString temporary = temporaryPicturePath();
    // Noted before anything is written, so that a partly written file is also removed at the end
    // of the run.
    m_temporaryFiles.append(temporary);
    const std::optional<qint64> sourceIndex = m_source.sourceRowIndex(row - 1);
    if (!sourceIndex) {
        m_errors.AddImportError(row, entry.field, input, ImportReason::SourceIndexNotFound, QString());
        return QString();
    }
    Utils::MakeProjectFolder(Utils::GetImageTmpFolder());
    // Stays -1 unless the save reports a size, which separates three failures: a positive size is
    // logged with its count, a negative one as unknown, and 0 adds no error.
    qint64 bytes = -1;
    if (!m_source.connection().SaveBlobDataInTable(temporary, entry.source, *sourceIndex, &bytes)) {
        if (bytes > 0)
            m_errors.AddImportError(row, entry.field, input, ImportReason::BlobSaveFailed,
                                    QStringLiteral("blob_bytes=%1").arg(bytes));
        else if (bytes < 0)
            m_errors.AddImportError(row, entry.field, input, ImportReason::BlobSaveFailed,
                                    ImportReason::BlobBytesUnknown);
        return QString();
    }
    if (m_state.cancelRequested()) {
        *cancelled = true;
        return QString();
    }
    const QString resized = m_resize(temporary);
    // The unscaled copy goes at once, whether or not the resize worked. A function given to
    // setResizer must therefore write its result to another file than the one it receives.
    Utils::DeleteAutoTempImageFile(temporary);
    if (resized.isEmpty()) {
        Utils::WriteLog(kLogTag, u"image resize fail");
        m_errors.AddImportError(row, entry.field, input, ImportReason::ImageResizeFailed, temporary);
        return QString();
    }
    m_temporaryFiles.append(resized);
    return resized;
}

// False means cancelled and nothing else. A picture that fails leaves an empty value under its
// field, and the row is still imported.
bool DatabaseImportRun::readRow(int row, QHash<QString, QString> &values)
{
    for (const FieldSource &entry : std::as_const(m_mapping)) {
        if (entry.column == -1 || entry.source.isEmpty())
            continue;
        const QString input = m_snapshot.GetSourceCellText(row, entry.column);
        if (entry.kind == 11) {
            bool cancelled = false;
            const QString picture = copyPicture(row, entry, input, &cancelled);
            if (cancelled)
                return false;
            if (picture.isEmpty())
                Utils::WriteLog(kLogTag, u"image import skipped");
            values.insert(entry.field, picture);
            continue;
        }
        // These entries are in the mapping but put no value into the record.
        if (entry.field == kPrintMark || entry.field.contains(kConfigSuffix))
            continue;
        values.insert(entry.field, m_source.value(entry.source, row - 1));
    }
    return true;
}

// selectedRows holds grid rows from 1 upwards in ascending order; empty means all rows. The index
// k moves on only when its row is met, so with {3, 1} row 3 is taken and row 1 is not.
bool DatabaseImportRun::run(SQLiteWrapper &cardDatabase, const std::vector<int> &selectedRows)
{
    m_committed = {};
    const int rows = m_snapshot.sourceRowCount();
    QHash<int, QHash<QString, QString>> collected;
    std::vector<int> taken;
    // With 5 grid rows the base is 4 and progress goes 12, 25, 37, 50. With only the header row
    // the base is 0, but the loop never runs, so nothing is divided by it.
    const double base = selectedRows.empty() ? rows - 1 : double(selectedRows.size());
    size_t k = 0;
    bool ok = true;
    for (int r = 1; r < rows && ok; ++r) {
        if (!selectedRows.empty() && (k >= selectedRows.size() || selectedRows[k] != r))
            continue;
        if (m_state.cancelRequested()) {
            ok = false;
            break;
        }
        QHash<QString, QString> values;
        if (!readRow(r, values)) {
            ok = false;
            break;
        }
        collected.insert(r, values);
        taken.push_back(r);
        // Reading is the first half of the run.
        m_state.setProgress(int(std::trunc(50.0 * double(k + 1) / base)));
        ++k;
        if (k % ImportRecordLoop::kYieldEveryRows == 0)
            std::this_thread::yield();
    }
    // Asked again because a cancel may arrive after the last row was read; nothing has been
    // written to the card database yet.
    if (ok && !m_state.cancelRequested()) {
        ImportRecordLoop loop(cardDatabase, m_state, m_errors);
        ok = loop.run(rows, taken, [&collected](int row, ImportRecord &record) {
            const QHash<QString, QString> &values = collected[row];
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                record.set(it.key(), it.value());
            return ImportRecordLoop::RowResult::Insert;
        });
        // Taken whether or not the loop succeeded, so committed() also tells what a stopped run
        // achieved.
        m_committed = loop.committed();
    } else {
        ok = false;
    }
    // Has to follow the record loop, since the collected values name these picture files by path.
    removeTemporaryFiles();
    return ok;
}

void DatabaseImportRun::removeTemporaryFiles()
{
    for (const QString &path : std::as_const(m_temporaryFiles)) {
        // The list still holds the unscaled copies that copyPicture has already deleted.
        if (QFile::exists(path))
            Utils::DeleteAutoTempImageFile(path);
    }
    m_temporaryFiles.clear();
}
