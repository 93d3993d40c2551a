/*
 * Builds the window shared by the grid imports and passes its events on to the import at hand. The
 * constructor makes the three grids, lays them out and connects them: a row picked in the source
 * grid goes to showSourceRecord, a drop-down edit in the matching grid to validateMatch, and
 * Binding Load to loadBinding. While isImportRunning() holds, the source grid's handlers show no
 * record and the matching grid's refuse edits. Bindings are saved and loaded through the text
 * adapter of the matching grid, not through the grid itself.
 */
#include "CImportGridDialog.h"

#include "ImportGridSetup.h"

#include "database/CVantaDB.h"

#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kProgressId = 1882;
constexpr int kBindingSaveId = 1524;
constexpr int kBindingLoadId = 1523;
// The grid's shift state of the Control key.
constexpr int kControlShift = 2;

} // namespace

// The two text adapters are built from the grids they wrap. Members are initialised in the order
// the class declares them, so the grids must stay declared ahead of m_matchText and m_sourceText.
CImportGridDialog::CImportGridDialog(QString logTag, CVantaDB &database, const Layout &layout, QWidget *parent)
    : CImportDialogBase(std::move(logTag), parent), m_database(database), m_bindingKind(layout.bindingKind),
      m_matchGrid(ImportGridSetup::makeGrid(this, layout.matchGrid)),
      m_sourceGrid(ImportGridSetup::makeGrid(this, layout.sourceGrid)),
      m_preview(ImportGridSetup::makeGrid(this, layout.previewGrid)), m_matchText(*m_matchGrid),
      m_sourceText(*m_sourceGrid)
{
    m_progress = new CTextProgressCtrl(this);
    m_progress->setObjectName(QString::number(kProgressId));
    m_bindingSave = new QPushButton(tr("Binding Save"), this);
    m_bindingSave->setObjectName(QString::number(kBindingSaveId));
    m_bindingLoad = new QPushButton(tr("Binding Load"), this);
    m_bindingLoad->setObjectName(QString::number(kBindingLoadId));
    m_import = new QPushButton(tr("Import"), this);
    m_import->setObjectName(QString::number(layout.importButton));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QString::number(layout.cancelButton));
    // Push buttons in a dialog are auto-default, so Enter pressed in a grid could otherwise start
    // the import or close the window.
    for (QPushButton *button : {m_bindingSave, m_bindingLoad, m_import, m_cancel})
        button->setAutoDefault(false);

    m_matchGrid->setMinimumSize(layout.matchMinimumWidth, 360);
    m_sourceGrid->setMinimumSize(420, 360);
    m_preview->setMinimumSize(220, 360);
    m_matchGrid->setEditable(FlexGrid::EditKeyboardMouse);

    m_topRow = new QHBoxLayout;
    auto *grids = new QHBoxLayout;
    // The stretches 2, 3 and 1 give the source grid about half of the width, as far as the minimum
    // sizes allow.
    grids->addWidget(m_matchGrid, 2);
    grids->addWidget(m_sourceGrid, 3);
    grids->addWidget(m_preview, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_bindingSave);
    buttons->addWidget(m_bindingLoad);
    buttons->addWidget(m_import);
    buttons->addWidget(m_cancel);
    auto *box = new QVBoxLayout(this);
    box->addLayout(m_topRow);
    box->addLayout(grids, 1);
    box->addLayout(buttons);
    initProgressBar();

    // Row 0 is the header, so a click there shows nothing.
    connect(m_sourceGrid, &CVSFlexGrid::click, this, [this] {
        if (!isImportRunning() && m_sourceGrid->row() > 0)
            showSourceRecord(m_sourceGrid->row());
    });
    connect(m_sourceGrid, &CVSFlexGrid::keyDown, this, [this](int *key, int shift) {
        // A key code set to 0 is taken away from the grid, so the selection cannot be moved by key
        // during a run.
        if (isImportRunning()) {
            *key = 0;
        } else if (*key == Qt::Key_A && (shift & kControlShift)) {
            m_sourceGrid->SelectAllCells();
            *key = 0;
        } else if ((*key == Qt::Key_Up || *key == Qt::Key_Down) && m_sourceGrid->row() > 0) {
            showSourceRecord(m_sourceGrid->row());
        }
    });
    // Copied out because the lambdas outlive the constructor's layout argument.
    const int editable = layout.editableColumn;
    // With an editable column of 4, columns 0 to 3 are refused here.
    connect(m_matchGrid, &CVSFlexGrid::beforeEdit, this,
            [this, editable](int, int col, bool *cancel) { *cancel = isImportRunning() || col < editable; });
    // An edit may still be open when a run starts, so the running state is tested again before the
    // text is taken.
    connect(m_matchGrid, &CVSFlexGrid::validateEdit, this, [this, editable](int row, int col, bool *cancel) {
        if (isImportRunning())
            *cancel = true;
        else if (col == editable)
            validateMatch(row, col, cancel);
    });
    connect(m_import, &QPushButton::clicked, this, &CImportGridDialog::OnBnClickedBtnImport);
    connect(m_cancel, &QPushButton::clicked, this, &CImportGridDialog::reject);
    connect(m_bindingSave, &QPushButton::clicked, this, [this] {
        Utils::WriteLog(u"BindingMemCopyMgr::WriteBNDFile", u"START");
        OnBindingSave(m_matchText, m_bindingKind, m_database.m_projectFolder, m_database.m_projectName);
    });
    connect(m_bindingLoad, &QPushButton::clicked, this, [this] { loadBinding(); });
}

void CImportGridDialog::showEvent(QShowEvent *event)
{
    CImportDialogBase::showEvent(event);
    // The operator starts in the source rows.
    if (!m_shownOnce) {
        // Show events come again whenever the window is reshown; the flag keeps the focus where
        // the operator left it.
        m_shownOnce = true;
        m_sourceGrid->setFocus();
    }
}

void CImportGridDialog::loadBinding()
{
    OnBindingLoad(m_matchText, m_bindingKind, m_database.m_projectFolder, m_database.m_projectName);
}

std::vector<int> CImportGridDialog::selectedSourceRows() const
{
    return SelectedGridRows(*m_sourceGrid);
}

// Gives the row count of the whole grid, header included, as soon as one row is selected: 3 rows
// chosen out of 500 give 500, no selection gives 0.
int CImportGridDialog::unlistedSelectionRows() const
{
    return m_sourceGrid->selectedRows() > 0 ? m_sourceGrid->rows() : 0;
}
