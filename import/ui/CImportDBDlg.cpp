/*
 * Lets the user pick a table of another database file, match its columns to the project's fields
 * and import the selected rows. readSource opens the file and loads the first table, leaving the
 * outcome in m_readStatus and m_refusal; SetInfo must come after it, as it reports that outcome or
 * fills the grids. Choosing another table reloads m_source and rebuilds both grids while keeping
 * the matches that still apply. runImport then hands the source, the snapshot and the selected
 * rows to DatabaseImportRun.
 */
#include "CImportDBDlg.h"

#include "ImportGridSetup.h"

#include "import/DatabaseImportRun.h"
#include "import/ImportSourceFile.h"

#include "database/CVantaDB.h"

#include "foundation/PromptService.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

using namespace ImportGridSetup;

namespace {

constexpr int kSourceColTwips = 1400;
constexpr int kNumberColTwips = 360;
// Passed to the base dialog and used as the index into BindingMemCopyMgr, so both work on the same
// binding.
constexpr int kBindingKind = 1;

} // namespace

CImportDBDlg::CImportDBDlg(CVantaDB &database, QWidget *parent)
    : CImportGridDialog(QStringLiteral("CImportDBDlg"), database,
                        {MatchGridId, SourceGridId, PreviewGridId, ImportId, CancelId, 380, 3, kBindingKind}, parent)
{
    setWindowTitle(tr("Import DB"));
    setObjectName(QString::number(kDialogId));
    auto *tableLabel = new QLabel(tr("Table Name"), this);
    m_tables = new QComboBox(this);
    m_tables->setObjectName(QString::number(TableNameId));
    m_tables->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tableLabel->setBuddy(m_tables);
    topRow()->addWidget(tableLabel);
    topRow()->addWidget(m_tables);
    topRow()->addStretch(1);
    setTabOrder(m_tables, m_matchGrid);
    connect(m_tables, &QComboBox::currentIndexChanged, this, &CImportDBDlg::OnSelchangeTableName);
}

CImportDBDlg::~CImportDBDlg()
{
    m_source.close();
}

// Returns true even when the file was refused or failed to open. The failure travels in
// m_readStatus, and SetInfo shows the message.
bool CImportDBDlg::readSource(const QString &path)
{
    // A pipe or a device is told as such and never opened; the database is not read whole.
    m_refusal = ImportSourceFile::check(path, 0);
    if (m_refusal) {
        m_readStatus = Status::failure(m_refusal->messageKey);
        return true;
    }
    m_readStatus = m_source.open(path);
    // A database without tables is no failure here: the status stays good and SetInfo sets the
    // table index to -1.
    if (m_readStatus && !m_source.tables().isEmpty())
        m_readStatus = m_source.loadTable(m_source.tables().first());
    return true;
}

bool CImportDBDlg::SetInfo(const QString &path)
{
    Utils::WriteLog(u"CImportDBDlg::OnInitDialog", u"START");
    if (!m_readStatus) {
        // Nothing of the open project is touched: the card database stays as it was.
        Utils::WriteLog(u"CImportDBDlg::OnInitDialog", u"FAIL open %s :: %s", path, m_readStatus.message());
        m_source.close();
        if (m_refusal)
            Prompts::show(*m_refusal);
        else
            Prompts::show(PromptKind::Error, QStringLiteral("M0033"));
        return false;
    }
    {
        // Refilling the box would otherwise emit currentIndexChanged and send OnSelchangeTableName
        // off to load a table, although readSource has already loaded the first one.
        const QSignalBlocker block(m_tables);
        m_tables->clear();
        m_tables->addItems(m_source.tables());
        m_tableIndex = m_source.tables().isEmpty() ? -1 : 0;
        m_tables->setCurrentIndex(m_tableIndex);
    }
    FillSourceGrid();
    BuildMatchingGrid();
    return true;
}

// Returns false when the table could not be loaded, but still refills the grids from what m_source
// then holds.
bool CImportDBDlg::LoadSourceTable(const QString &table)
{
    const Status loaded = m_source.loadTable(table);
    if (!loaded) {
        Utils::WriteLog(u"CImportDBDlg::LoadSourceTable", u"FAIL %s :: %s", table, loaded.message());
        Prompts::show(PromptKind::Error, QStringLiteral("M0033"));
    }
    // Matches the new table also has stay; the others are cleared.
    QStringList kept;
    // Copied before BuildMatchingGrid refills the grid. Its rows come from the project's fields,
    // not from the source table, so kept[0] still belongs to row 1 afterwards. A name is put back
    // only if it is found among the new table's data columns, which start at 1.
    for (int r = 1; r < m_matchGrid->rows(); ++r)
        kept.append(m_matchGrid->textMatrix(r, 3));
    FillSourceGrid();
    BuildMatchingGrid();
    for (int r = 1; r < m_matchGrid->rows() && r - 1 < kept.size(); ++r) {
        if (FindSourceColumn(m_sourceText, kept[r - 1]) > 0)
            m_matchGrid->setTextMatrix(r, 3, kept[r - 1]);
    }
    return bool(loaded);
}

void CImportDBDlg::OnSelchangeTableName(int index)
{
    // Skips the table already loaded, a cleared selection (-1) and an entry without a name.
    if (index == m_tableIndex || index < 0 || m_tables->itemText(index).isEmpty())
        return;
    m_tableIndex = index;
    LoadSourceTable(m_tables->itemText(index));
}

void CImportDBDlg::FillSourceGrid()
{
    const QList<RecordColumn> &columns = m_source.columns();
    SpreadList &grid = *m_sourceGrid;
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setCols(int(columns.size()) + 1);
    // At least one row stays below the headings: 0 records give 2 rows, 5 give 6. The selection
    // further down is made only when there are records, so that blank row is not selected as one.
    grid.SetRowCount(std::max(2, m_source.rowCount() + 1));
    grid.setColWidth(0, kNumberColTwips);
    for (int c = 0; c < columns.size(); ++c) {
        grid.setColWidth(c + 1, kSourceColTwips);
        grid.setTextMatrix(0, c + 1, columns[c].name);
        for (int r = 0; r < m_source.rowCount(); ++r)
            grid.setTextMatrix(r + 1, c + 1, m_source.gridText(r, c));
    }
    grid.setRedraw(true);
    setupPreview(*m_preview, tr("DB File Fields"), grid.cols());
    if (m_source.rowCount() > 0)
        grid.select(1, 1, grid.rows() - 1, grid.cols() - 1);
    showSourceRecord(1);
}

void CImportDBDlg::BuildMatchingGrid()
{
    const QList<FieldRow> rows = matchingRows(m_database);
    fillFieldGrid(*m_matchGrid,
                  {QString(), tr("DB Fields"), tr("Type"), tr("DB File Fields")},
                  {360, 2000, 1000, 2000}, rows, true, 2);
    QStringList names;
    for (const RecordColumn &column : m_source.columns())
        names.append(column.name);
    m_matchGrid->setColComboList(3, sourceComboList(names, false));
}

// Takes a one-based grid row, while m_source counts from 0. A picture is loaded by the row's index
// through m_sourceConnection; a row without an index skips the load and passes on the picture
// object as it was constructed.
void CImportDBDlg::showSourceRecord(int row)
{
    const QList<RecordColumn> &columns = m_source.columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (!DatabaseImportSource::isPictureColumn(columns[c])) {
            setPreviewText(*m_preview, c + 1, columns[c].name, m_source.gridText(row - 1, c));
            continue;
        }
        PreviewCellPicture picture;
        if (const std::optional<qint64> index = m_source.sourceRowIndex(row - 1))
            m_sourceConnection.LoadBlobData(picture, columns[c].name, *index);
        setPreviewPicture(*m_preview, c + 1, columns[c].name, picture.picture());
    }
}

// An empty choice is allowed and means no match. A column whose kind does not suit the field's
// type in column 2 is refused, and the cell is cleared as well, so no earlier match remains in it.
void CImportDBDlg::validateMatch(int row, int, bool *cancel)
{
    const QString chosen = m_matchGrid->editText().trimmed();
    if (chosen.isEmpty() || DatabaseImport::CheckSourceKind(m_source, m_matchGrid->textMatrix(row, 2), chosen))
        return;
    Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
    *cancel = true;
    m_matchGrid->setTextMatrix(row, 3, QString());
}

// Applies the saved binding whole or not at all: a single entry that the source lacks leaves the
// match grid as it was. Empty entries, NULL and those containing =CON are not looked up.
void CImportDBDlg::loadBinding()
{
    ImportBindingData &binding = BindingMemCopyMgr::Instance()[size_t(kBindingKind)];
    if (!binding.ReadBNDFile(m_database.m_projectFolder, m_database.m_projectName))
        return;
    for (const QString &entry : binding.entries()) {
        if (entry.isEmpty() || entry == QLatin1String("NULL") || entry.contains(QLatin1String("=CON")))
            continue;
        if (FindSourceColumn(m_sourceText, entry) < 0)
            return;
    }
    BindingMemCopyMgr::DataBindingImport(m_matchText, kBindingKind);
}

bool CImportDBDlg::runImport()
{
    DatabaseImportRun run(m_snapshot, m_source, m_runState, m_errors);
    if (!run.buildMapping()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
        return false;
    }
    const bool ok = run.run(m_database.cardDatabase(), m_selectedRows);
    // Taken over whether or not the run succeeded, so a failed run also leaves its committed state
    // in m_committed. A failed mapping returns before this and does not change it.
    m_committed = run.committed();
    return ok;
}
