/*
 * Imports card records from a text file: the records fill the source grid, the operator binds its
 * columns to database fields in the matching grid, and TextImportRun writes the selected rows.
 * readSource touches no widget and leaves its outcome in m_refusal and m_read; SetInfo then turns
 * that into a message or into filled grids, so it has to run second. Within SetInfo, FileLoad
 * precedes BuildMatchingGrid, which takes its column names from the source grid's header row. In
 * the matching grid the choice is made in column 4, and validateMatch stores the resulting binding
 * in column 3.
 */
#include "CImportTextDlg.h"

#include "ImportGridSetup.h"

#include "import/ImagePathSearch.h"
#include "import/ImportSourceFile.h"
#include "import/TextImportRun.h"

#include "database/CVantaDB.h"
#include "database/ui/CConcatDlg.h"

#include "foundation/PromptService.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QLocale>

using namespace ImportGridSetup;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSourceColTwips = 2000;
constexpr int kNumberColTwips = 360;
constexpr int kBindingKind = 2;

} // namespace

// In the layout, 520 is the matching grid's minimum width and 4 its editable column, the one
// headed "Text Fields".
CImportTextDlg::CImportTextDlg(CVantaDB &database, QWidget *parent)
    : CImportGridDialog(QStringLiteral("CImportTextDlg"), database,
                        {MatchGridId, SourceGridId, PreviewGridId, ImportId, CancelId, 520, 4, kBindingKind}, parent),
      m_images(database.m_projectFolder)
{
    setWindowTitle(tr("Import Text"));
    setObjectName(QString::number(kDialogId));
    m_images.setFolderPicker(&m_folderDialog);
    m_sourceModel = new FlexTextModel(this);
    m_sourceGrid->setGridModel(m_sourceModel);
    m_concatChooser = [this](const QString &columns) {
        // Cleared first, so that an accepted dialog which stores no formula cannot hand back the
        // one from an earlier use.
        m_database.m_lastConcatenation.clear();
        CConcatDlg dialog(m_database, columns, this);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return m_database.m_lastConcatenation;
    };
}

CImportTextDlg::~CImportTextDlg()
{
    // The model is a child of the dialog and is deleted after this body, so it is still there to
    // give up its records.
    FreeSourceOffGuiThread(*m_sourceModel);
}

bool CImportTextDlg::readSource(const QString &path)
{
    // The check comes first, so a refused file is never passed to the reader. The result is true
    // even then, or when the reading fails: SetInfo is where the operator learns the reason.
    m_refusal = ImportSourceFile::check(path, TextRecordReader::kMaxFileBytes);
    if (!m_refusal)
        m_read = TextRecordReader::readFile(path);
    return true;
}

bool CImportTextDlg::SetInfo(const QString &path)
{
    Utils::WriteLog(u"CImportTextDlg::OnInitDialog", u"START");
    if (m_refusal) {
        Utils::WriteLog(u"CImportTextDlg::OnInitDialog", u"FAIL FileLoad %s :: %s", path, m_refusal->messageKey);
        Prompts::show(*m_refusal);
        return false;
    }
    // A header wider than an import takes, or more records than one import takes (only
    // counted, not kept), is refused before a grid is laid out.
    if (m_read && (m_read->headerTooWide() || m_read->tooManyRecords())) {
        // The kind and the counts are copied before m_read is emptied, which releases the records
        // while the message is still open. A file that breaks both limits is reported for its
        // header.
        const bool wide = m_read->headerTooWide();
        const qint64 count = wide ? m_read->headerFields : m_read->records;
        const qint64 most = wide ? TextRecordReader::kMaxHeaderFields : TextRecordReader::kMaxRecords;
        m_read = TextRecords();
        Utils::WriteLog(u"CImportTextDlg::OnInitDialog", u"FAIL FileLoad %s :: %d %s", path, count,
                        wide ? u"header fields"_s : u"records"_s);
        Prompts::show(PromptKind::Error,
                      wide ? QStringLiteral("IMPORT_TEXT_TOO_MANY_FIELDS") : QStringLiteral("IMPORT_TEXT_TOO_MANY_RECORDS"),
                      {path, QLocale().toString(count), QLocale().toString(most)});
        return false;
    }
    if (!m_read) {
        Utils::WriteLog(u"CImportTextDlg::OnInitDialog", u"FAIL FileLoad %s :: %s", path, m_read.message());
        Prompts::show(PromptKind::Error, QStringLiteral("IMPORT_TEXT_NOT_READ"), {path, m_read.message()});
        return false;
    }
    // The image lookup needs the source path before FileLoad, which ends by showing the first
    // record and may resolve image names for it.
    m_images.openSource(path);
    FileLoad();
    BuildMatchingGrid();
    return true;
}

void CImportTextDlg::FileLoad()
{
    // The grid shows the lines where the reader left them.
    auto source = std::make_shared<TextRecordsSource>(m_read.takeValue());
    // The value has been moved out, so m_read is set to a plain empty result rather than left in a
    // moved-from state.
    m_read = TextRecords();
    const int columns = source->columnCount();
    // The grid keeps a row below the header even for a file with none. A file with only a header
    // gives 1 source row, 2 grid rows and no selection; one of 5 rows gives 5 grid rows with 1 to
    // 4 selected. The counts are read here because the source is moved into the model further
    // down.
    const int rows = std::max(2, source->rowCount());
    const bool hasData = source->rowCount() > 1;
    SpreadList &grid = *m_sourceGrid;
    grid.setRedraw(false);
    grid.ClearAll();
    m_sourceModel->setSource(std::move(source), rows, columns);
    m_sourceModel->setFirstNumberedRow(1);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.SetRowCount(rows);
    // Every column in one step, then the number column.
    grid.setColWidth(-1, kSourceColTwips);
    // Column -1 stands for all columns, this one included, so the narrow width must be set last.
    grid.setColWidth(0, kNumberColTwips);
    grid.setRedraw(true);
    setupPreview(*m_preview, tr("Text Fields"), columns);
    // Every line is taken unless the operator chooses.
    if (hasData)
        grid.select(1, 1, grid.rows() - 1, grid.cols() - 1);
    // Comes after setupPreview, which prepares the preview for this number of columns. Row 1
    // exists even without data, thanks to the minimum of two rows.
    showSourceRecord(1);
}

void CImportTextDlg::BuildMatchingGrid()
{
    const QList<FieldRow> rows = matchingRows(m_database);
    fillFieldGrid(*m_matchGrid,
                  {QString(), tr("DB Fields"), tr("Type"), tr("Matched Fields"), tr("Text Fields")},
                  {360, 2000, 1000, 2000, 2000}, rows, true, 2);
    QStringList names;
    QStringList concat;
    // Starts at 1 because column 0 holds the row numbers. All names go to the drop-down's builder,
    // but only the offered ones to the concatenation: offered columns A and B give
    // "A:String#B:String".
    for (int c = 1; c < m_sourceGrid->cols(); ++c) {
        const QString name = m_sourceGrid->textMatrix(0, c);
        names.append(name);
        if (isOfferedSource(name))
            concat.append(name + QStringLiteral(":String"));
    }
    m_concatFields = concat.join(QLatin1Char('#'));
    m_matchGrid->setColComboList(4, sourceComboList(names, true));
}

void CImportTextDlg::showSourceRecord(int row)
{
    // Laid out once when every column's rows are set.
    m_preview->setRedraw(false);
    // The source column number also serves as the position in the preview, so both must keep the
    // same column order.
    for (int c = 1; c < m_sourceGrid->cols(); ++c) {
        const QString name = m_sourceGrid->textMatrix(0, c).trimmed();
        const QString value = m_sourceGrid->textMatrix(row, c).trimmed();
        if (IsImageFileName(value)) {
            const QString path = m_images.ResolveImagePath(value, true);
            // An image name that resolves to no file yields a null image; it does not fall back to
            // showing the name as text.
            setPreviewPicture(*m_preview, c, name, path.isEmpty() ? QImage() : QImage(path));
        } else {
            setPreviewText(*m_preview, c, name, value);
        }
    }
    m_preview->setRedraw(true);
}

// Turns the text being entered in column 4 into the binding in column 3: a concatenation formula,
// a source column that suits the field's type in column 2, or nothing when the text is blank.
void CImportTextDlg::validateMatch(int row, int, bool *cancel)
{
    const QString chosen = m_matchGrid->editText().trimmed();
    if (chosen == QLatin1String("CONCAT")) {
        const QString formula = m_concatChooser ? m_concatChooser(m_concatFields) : QString();
        // A cancelled concatenation returns an empty formula and leaves the row's previous binding
        // in place.
        if (!formula.isEmpty())
            m_matchGrid->setTextMatrix(row, 3, formula);
        return;
    }
    // A blank choice skips the check and reaches the last line, where it clears the binding.
    if (!chosen.isEmpty()) {
        const TextImport::KindCheck check =
            TextImport::CheckSourceKind(m_sourceText, m_matchGrid->textMatrix(row, 2), chosen);
        if (check != TextImport::KindCheck::Fits) {
            Prompts::show(PromptKind::Error, check == TextImport::KindCheck::NoDataRows ? QStringLiteral("M0007")
                                                                                         : QStringLiteral("M0008"));
            *cancel = true;
            // A refused column also removes the earlier binding, so the row ends up unbound rather
            // than bound to a column no longer displayed.
            m_matchGrid->setTextMatrix(row, 4, QString());
            m_matchGrid->setTextMatrix(row, 3, QString());
            return;
        }
    }
    m_matchGrid->setTextMatrix(row, 3, chosen);
}

bool CImportTextDlg::runImport()
{
    // The run reads the snapshot and not the live grids. A mapping that cannot be built ends it
    // before the card database is touched.
    TextImportRun run(m_snapshot, m_snapshot.sourceColumnCount(), m_runState, m_errors, m_images);
    if (!run.buildMapping()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
        return false;
    }
    const bool ok = run.run(m_database.cardDatabase(), m_selectedRows);
    // Taken over whether or not the run succeeded, since a run that stopped midway may have
    // committed records.
    m_committed = run.committed();
    return ok;
}
