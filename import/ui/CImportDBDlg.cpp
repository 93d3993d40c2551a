#include "CImportDBDlg.h"

#include "ImportGridSetup.h"

#include "import/DatabaseImportRun.h"

#include "database/CVantaDB.h"

#include "foundation/PromptService.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ImportGridSetup;

namespace {

constexpr int kSourceColTwips = 1400;
constexpr int kNumberColTwips = 360;

SpreadList *makeGrid(QWidget *parent, int id)
{
    auto *grid = new SpreadList(parent);
    grid->setObjectName(QString::number(id));
    return grid;
}

} // namespace

CImportDBDlg::CImportDBDlg(CVantaDB &database, QWidget *parent)
    : CImportDialogBase(QStringLiteral("CImportDBDlg"), parent), m_database(database),
      m_matchText(*(m_matchGrid = makeGrid(this, MatchGridId))),
      m_sourceText(*(m_sourceGrid = makeGrid(this, SourceGridId)))
{
    setWindowTitle(tr("Import DB"));
    setObjectName(QString::number(kDialogId));

    auto *tableLabel = new QLabel(tr("Table Name"), this);
    m_tables = new QComboBox(this);
    m_tables->setObjectName(QString::number(TableNameId));
    m_tables->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tableLabel->setBuddy(m_tables);
    m_preview = makeGrid(this, PreviewGridId);
    m_progress = new CTextProgressCtrl(this);
    m_progress->setObjectName(QString::number(ProgressId));
    m_bindingSave = new QPushButton(tr("Binding Save"), this);
    m_bindingSave->setObjectName(QString::number(BindingSaveId));
    m_bindingLoad = new QPushButton(tr("Binding Load"), this);
    m_bindingLoad->setObjectName(QString::number(BindingLoadId));
    m_import = new QPushButton(tr("Import"), this);
    m_import->setObjectName(QString::number(ImportId));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QString::number(CancelId));
    for (QPushButton *button : {m_bindingSave, m_bindingLoad, m_import, m_cancel})
        button->setAutoDefault(false);

    m_matchGrid->setMinimumSize(380, 360);
    m_sourceGrid->setMinimumSize(420, 360);
    m_preview->setMinimumSize(220, 360);
    m_matchGrid->setEditable(FlexGrid::EditKeyboardMouse);

    auto *top = new QHBoxLayout;
    top->addWidget(tableLabel);
    top->addWidget(m_tables);
    top->addStretch(1);
    auto *grids = new QHBoxLayout;
    grids->addWidget(m_matchGrid, 2);
    grids->addWidget(m_sourceGrid, 3);
    grids->addWidget(m_preview, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_bindingSave);
    buttons->addWidget(m_bindingLoad);
    buttons->addWidget(m_import);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    initProgressBar();

    connect(m_tables, &QComboBox::currentIndexChanged, this, &CImportDBDlg::OnSelchangeTableName);
    connect(m_sourceGrid, &CVSFlexGrid::click, this, [this] {
        if (!isImportRunning() && m_sourceGrid->row() > 0)
            ShowSourceRecord(m_sourceGrid->row());
    });
    connect(m_sourceGrid, &CVSFlexGrid::keyDown, this, [this](int *key, int) {
        if (isImportRunning())
            *key = 0;
        else if ((*key == Qt::Key_Up || *key == Qt::Key_Down) && m_sourceGrid->row() > 0)
            ShowSourceRecord(m_sourceGrid->row());
    });
    connect(m_matchGrid, &CVSFlexGrid::beforeEdit, this,
            [this](int, int col, bool *cancel) { *cancel = isImportRunning() || col < 3; });
    connect(m_matchGrid, &CVSFlexGrid::validateEdit, this, &CImportDBDlg::OnValidateEditMatch);
    connect(m_import, &QPushButton::clicked, this, &CImportDBDlg::OnBnClickedBtnImport);
    connect(m_cancel, &QPushButton::clicked, this, &CImportDBDlg::reject);
    connect(m_bindingSave, &QPushButton::clicked, this, [this] {
        Utils::WriteLog(u"BindingMemCopyMgr::WriteBNDFile", u"START");
        OnBindingSave(m_matchText, kBindingKind, m_database.m_projectFolder, m_database.m_projectName);
    });
    connect(m_bindingLoad, &QPushButton::clicked, this, &CImportDBDlg::OnBindingLoadChecked);
}

CImportDBDlg::~CImportDBDlg()
{
    m_source.close();
}

bool CImportDBDlg::readSource(const QString &path)
{
    m_readStatus = m_source.open(path);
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
        Prompts::show(PromptKind::Error, QStringLiteral("M0033"));
        return false;
    }
    {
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

bool CImportDBDlg::LoadSourceTable(const QString &table)
{
    const Status loaded = m_source.loadTable(table);
    if (!loaded) {
        Utils::WriteLog(u"CImportDBDlg::LoadSourceTable", u"FAIL %s :: %s", table, loaded.message());
        Prompts::show(PromptKind::Error, QStringLiteral("M0033"));
    }
    // Matches the new table also has stay; the others are cleared.
    QStringList kept;
    for (int r = 1; r < m_matchGrid->rows(); ++r)
        kept.append(m_matchGrid->textMatrix(r, 3));
    FillSourceGrid();
    BuildMatchingGrid();
    for (int r = 1; r < m_matchGrid->rows() && r - 1 < kept.size(); ++r) {
        if (DatabaseImport::FindSourceColumn(m_sourceText, kept[r - 1]) > 0)
            m_matchGrid->setTextMatrix(r, 3, kept[r - 1]);
    }
    return bool(loaded);
}

void CImportDBDlg::OnSelchangeTableName(int index)
{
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
    grid.SetRowCount(std::max(2, m_source.rowCount() + 1));
    grid.setColWidth(0, kNumberColTwips);
    for (int c = 0; c < columns.size(); ++c) {
        grid.setColWidth(c + 1, kSourceColTwips);
        grid.setTextMatrix(0, c + 1, columns[c].name);
        for (int r = 0; r < m_source.rowCount(); ++r)
            grid.setTextMatrix(r + 1, c + 1, m_source.gridText(r, c));
    }
    grid.setRedraw(true);
    setupPreview(*m_preview, QStringLiteral("DB File Fields"), grid.cols());
    if (m_source.rowCount() > 0)
        grid.select(1, 1, grid.rows() - 1, grid.cols() - 1);
    ShowSourceRecord(1);
}

void CImportDBDlg::BuildMatchingGrid()
{
    QList<FieldRow> rows = designFieldRows(m_database);
    rows.append(printMarkRow());
    rows.append(printInfoRow());
    rows += configRows(m_database);
    fillFieldGrid(*m_matchGrid, {QString(), QStringLiteral("DB Fields"), QStringLiteral("Type"),
                                 QStringLiteral("DB File Fields")},
                  {360, 2000, 1000, 2000}, rows, true, 2);
    QStringList names;
    for (const RecordColumn &column : m_source.columns())
        names.append(column.name);
    m_matchGrid->setColComboList(3, sourceComboList(names, false));
}

void CImportDBDlg::ShowSourceRecord(int row)
{
    const QList<RecordColumn> &columns = m_source.columns();
    for (int c = 0; c < columns.size(); ++c) {
        const QString text = m_source.gridText(row - 1, c);
        if (DatabaseImportSource::isPictureColumn(columns[c])) {
            PreviewCellPicture picture;
            const int index = m_source.sourceRowIndex(row - 1);
            if (index < 0 || !m_sourceConnection.LoadBlobData(picture, columns[c].name, index))
                picture.setCellPicture(QImage(), 0);
            setPreviewPicture(*m_preview, c + 1, columns[c].name, picture.picture());
        } else {
            setPreviewText(*m_preview, c + 1, columns[c].name, text);
        }
    }
}

void CImportDBDlg::OnValidateEditMatch(int row, int col, bool *cancel)
{
    if (isImportRunning()) {
        *cancel = true;
        return;
    }
    if (col != 3)
        return;
    const QString chosen = m_matchGrid->editText().trimmed();
    if (chosen.isEmpty() || DatabaseImport::CheckSourceKind(m_source, m_matchGrid->textMatrix(row, 2), chosen))
        return;
    Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
    *cancel = true;
    m_matchGrid->setTextMatrix(row, 3, QString());
}

void CImportDBDlg::OnBindingLoadChecked()
{
    ImportBindingData &manager = BindingMemCopyMgr::Instance()[size_t(kBindingKind)];
    if (!manager.ReadBNDFile(m_database.m_projectFolder, m_database.m_projectName))
        return;
    // Applied only when every saved source is a column of this table (or no source).
    for (const QString &entry : manager.entries()) {
        if (entry.isEmpty() || entry == QLatin1String("NULL") || entry.contains(QLatin1String("=CON")))
            continue;
        if (DatabaseImport::FindSourceColumn(m_sourceText, entry) < 0)
            return;
    }
    BindingMemCopyMgr::DataBindingImport(m_matchText, kBindingKind);
}

std::vector<int> CImportDBDlg::selectedSourceRows() const
{
    return SelectedGridRows(*m_sourceGrid);
}

bool CImportDBDlg::runImport()
{
    DatabaseImportRun run(m_snapshot, m_source, m_runState, m_errors);
    if (!run.buildMapping()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
        return false;
    }
    const bool ok = run.run(m_database.cardDatabase(), m_selectedRows);
    m_committed = run.committed();
    return ok;
}
