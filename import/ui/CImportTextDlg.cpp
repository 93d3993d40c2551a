#include "CImportTextDlg.h"

#include "ImageFolderDialog.h"
#include "ImportGridSetup.h"

#include "import/ImagePathSearch.h"
#include "import/TextImportRun.h"

#include "database/CVantaDB.h"
#include "database/ui/CConcatDlg.h"

#include "foundation/PromptService.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ImportGridSetup;

namespace {

constexpr int kSourceColTwips = 2000;
constexpr int kNumberColTwips = 360;

SpreadList *makeGrid(QWidget *parent, int id)
{
    auto *grid = new SpreadList(parent);
    grid->setObjectName(QString::number(id));
    return grid;
}

} // namespace

CImportTextDlg::CImportTextDlg(CVantaDB &database, QWidget *parent)
    : CImportDialogBase(QStringLiteral("CImportTextDlg"), parent), m_database(database),
      m_images(database.m_projectFolder), m_matchText(*(m_matchGrid = makeGrid(this, MatchGridId))),
      m_sourceText(*(m_sourceGrid = makeGrid(this, SourceGridId)))
{
    setWindowTitle(tr("Import Text"));
    setObjectName(QString::number(kDialogId));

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

    m_matchGrid->setMinimumSize(520, 360);
    m_sourceGrid->setMinimumSize(420, 360);
    m_preview->setMinimumSize(220, 360);
    m_matchGrid->setEditable(FlexGrid::EditKeyboardMouse);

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
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    initProgressBar();

    m_images.setFolderPicker(&m_folderDialog);
    m_concatChooser = [this](const QString &columns) {
        m_database.m_lastConcatenation.clear();
        CConcatDlg dialog(m_database, columns, this);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return m_database.m_lastConcatenation;
    };

    connect(m_sourceGrid, &CVSFlexGrid::click, this, [this] {
        if (!isImportRunning() && m_sourceGrid->row() > 0)
            ShowTextRecord(m_sourceGrid->row());
    });
    connect(m_sourceGrid, &CVSFlexGrid::keyDown, this, [this](int *key, int) {
        if (isImportRunning())
            *key = 0;
        else if ((*key == Qt::Key_Up || *key == Qt::Key_Down) && m_sourceGrid->row() > 0)
            ShowTextRecord(m_sourceGrid->row());
    });
    connect(m_matchGrid, &CVSFlexGrid::beforeEdit, this,
            [this](int, int col, bool *cancel) { *cancel = isImportRunning() || col < 4; });
    connect(m_matchGrid, &CVSFlexGrid::validateEdit, this, &CImportTextDlg::OnValidateEditMatch);
    connect(m_import, &QPushButton::clicked, this, &CImportTextDlg::OnBnClickedBtnImport);
    connect(m_cancel, &QPushButton::clicked, this, &CImportTextDlg::reject);
    connect(m_bindingSave, &QPushButton::clicked, this, [this] {
        Utils::WriteLog(u"BindingMemCopyMgr::WriteBNDFile", u"START");
        OnBindingSave(m_matchText, kBindingKind, m_database.m_projectFolder, m_database.m_projectName);
    });
    connect(m_bindingLoad, &QPushButton::clicked, this, [this] {
        OnBindingLoad(m_matchText, kBindingKind, m_database.m_projectFolder, m_database.m_projectName);
    });
}

bool CImportTextDlg::readSource(const QString &path)
{
    m_read = TextRecordReader::readFile(path);
    return true;
}

bool CImportTextDlg::SetInfo(const QString &path)
{
    Utils::WriteLog(u"CImportTextDlg::OnInitDialog", u"START");
    if (!m_read) {
        Utils::WriteLog(u"CImportTextDlg::OnInitDialog", u"FAIL FileLoad %s :: %s", path, m_read.message());
        Prompts::show(PromptKind::Error, QStringLiteral("IMPORT_TEXT_NOT_READ"), {path, m_read.message()});
        return false;
    }
    m_images.openSource(path);
    FileLoad();
    BuildMatchingGrid();
    return true;
}

void CImportTextDlg::FileLoad()
{
    const TextRecords &records = *m_read;
    const int columns = records.headerCells() + 1;
    SpreadList &grid = *m_sourceGrid;
    grid.setRedraw(false);
    grid.ClearAll();
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setCols(columns);
    grid.SetRowCount(std::max(2, int(records.rows.size())));
    grid.setColWidth(0, kNumberColTwips);
    for (int c = 1; c < columns; ++c)
        grid.setColWidth(c, kSourceColTwips);
    for (int r = 0; r < records.rows.size(); ++r) {
        const QStringList &cells = records.rows[r];
        // Cells past the header's are not read.
        for (int c = 0; c + 1 < columns && c < cells.size(); ++c)
            grid.setTextMatrix(r, c + 1, cells[c]);
    }
    grid.setRedraw(true);
    setupPreview(*m_preview, QStringLiteral("Text Fields"), columns);
    if (records.rows.size() > 1)
        grid.select(1, 1, grid.rows() - 1, grid.cols() - 1);
    ShowTextRecord(1);
}

void CImportTextDlg::BuildMatchingGrid()
{
    QList<FieldRow> rows = designFieldRows(m_database);
    rows.append(printMarkRow());
    rows.append(printInfoRow());
    rows += configRows(m_database);
    fillFieldGrid(*m_matchGrid, {QString(), QStringLiteral("DB Fields"), QStringLiteral("Type"),
                                 QStringLiteral("Matched Fields"), QStringLiteral("Text Fields")},
                  {360, 2000, 1000, 2000, 2000}, rows, true, 2);
    QStringList names;
    QStringList concat;
    for (int c = 1; c < m_sourceGrid->cols(); ++c) {
        const QString name = m_sourceGrid->textMatrix(0, c);
        names.append(name);
        if (isOfferedSource(name))
            concat.append(name + QStringLiteral(":String"));
    }
    m_concatFields = concat.join(QLatin1Char('#'));
    m_matchGrid->setColComboList(4, sourceComboList(names, true));
}

void CImportTextDlg::ShowTextRecord(int row)
{
    for (int c = 1; c < m_sourceGrid->cols(); ++c) {
        const QString name = m_sourceGrid->textMatrix(0, c).trimmed();
        const QString value = m_sourceGrid->textMatrix(row, c).trimmed();
        if (IsImageFileName(value)) {
            const QString path = m_images.ResolveImagePath(value, true);
            setPreviewPicture(*m_preview, c, name, path.isEmpty() ? QImage() : QImage(path));
        } else {
            setPreviewText(*m_preview, c, name, value);
        }
    }
}

void CImportTextDlg::OnValidateEditMatch(int row, int col, bool *cancel)
{
    if (isImportRunning()) {
        *cancel = true;
        return;
    }
    if (col != 4)
        return;
    const QString chosen = m_matchGrid->editText().trimmed();
    if (chosen == QLatin1String("CONCAT")) {
        const QString formula = m_concatChooser ? m_concatChooser(m_concatFields) : QString();
        if (!formula.isEmpty())
            m_matchGrid->setTextMatrix(row, 3, formula);
        return;
    }
    if (!chosen.isEmpty()) {
        const TextImport::KindCheck check =
            TextImport::CheckSourceKind(m_sourceText, m_matchGrid->textMatrix(row, 2), chosen);
        if (check != TextImport::KindCheck::Fits) {
            Prompts::show(PromptKind::Error, check == TextImport::KindCheck::NoDataRows ? QStringLiteral("M0007")
                                                                                         : QStringLiteral("M0008"));
            *cancel = true;
            m_matchGrid->setTextMatrix(row, 4, QString());
            m_matchGrid->setTextMatrix(row, 3, QString());
            return;
        }
    }
    m_matchGrid->setTextMatrix(row, 3, chosen);
}

std::vector<int> CImportTextDlg::selectedSourceRows() const
{
    // Taken on the dialog's thread just before a run: the worker never asks the grid.
    m_sourceColumns = m_sourceGrid->cols();
    return SelectedGridRows(*m_sourceGrid);
}

bool CImportTextDlg::runImport()
{
    TextImportRun run(m_snapshot, m_sourceColumns, m_runState, m_errors, m_images);
    if (!run.buildMapping()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
        return false;
    }
    const bool ok = run.run(m_database.cardDatabase(), m_selectedRows);
    m_committed = run.committed();
    return ok;
}
