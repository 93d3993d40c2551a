/*
 * Lets the operator pair each design field with a table column and writes the pairs into the
 * database manager's bindings. The match grid works as a draft: edits and choose() change only its
 * cells, and verifyRow() checks each choice against the kinds held in m_bindings and
 * m_tableFields. matchFields() then copies the cells into the bindings, saves them and, if the
 * table's columns check out, reloads the records. Close rejects the dialog and leaves the bindings
 * untouched. Row numbers start at 1 below a header row, so binding i stands in row i + 1.
 */
#include "CConnectFieldDlg.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include "platform/ui/FlexGridTypes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 360;
constexpr int kGapRowHeight = 40;
constexpr int kNumberColumnWidth = 360;
constexpr int kChoiceColumn = 2;

// Finds the first binding with that design field name, or null when there is none. The pointer
// leads into m_bindings itself, so it must not be kept across a change of that list.
const BindingEntry *bindingOf(const CVantaDB &database, const QString &designField)
{
    for (const BindingEntry &binding : database.m_bindings) {
        if (binding.designField == designField)
            return &binding;
    }
    return nullptr;
}

} // namespace

CConnectFieldDlg::CConnectFieldDlg(CVantaDB &database, QWidget *parent) : CBaseDialog(parent), m_database(database)
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("Manage field list"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Match VDZ and DB Fields"), this));

    auto *grids = new QHBoxLayout;
    m_match = new SpreadList(this);
    ControlIds::set(m_match, MatchGridId);
    m_columns = new SpreadList(this);
    ControlIds::set(m_columns, ColumnListId);
    grids->addWidget(m_match, 3);
    grids->addWidget(m_columns, 2);
    layout->addLayout(grids, 1);

    auto *buttons = new QHBoxLayout;
    auto *match = new QPushButton(tr("Match Fields"), this);
    auto *close = new QPushButton(tr("Close"), this);
    ControlIds::set(match, MatchId);
    ControlIds::set(close, CloseId);
    match->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(match);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(match, &QPushButton::clicked, this, &CConnectFieldDlg::matchFields);
    connect(close, &QPushButton::clicked, this, &CConnectFieldDlg::reject);

    fillMatchGrid();
    fillColumnList();
    resize(640, 420);

    // Only the choice column is edited; the editor's text lands in the cell as it
    // changes, and the row is checked when the edit ends.
    connect(m_match, &CVSFlexGrid::beforeEdit, this, [this](int row, int col, bool *cancel) {
        *cancel = col != kChoiceColumn || row < 1;
        // The cell's text is kept before the edit overwrites it; verifyRow() needs it to put the
        // old choice back after a refusal.
        if (!*cancel)
            m_previousChoice = m_match->textMatrix(row, col);
    });
    connect(m_match, &CVSFlexGrid::afterEdit, this, [this](int row, int col) {
        if (col == kChoiceColumn)
            verifyRow(row);
    });
    // Commits the picked text when the drop-down list closes, so that the cell holds the new
    // choice for the check that follows.
    connect(m_match, &CVSFlexGrid::comboCloseUp, this, [this](int row, int col, bool) { m_match->CommitEditText(row, col); });
}

QStringList CConnectFieldDlg::choosableColumns(const CVantaDB &database)
{
    QStringList names;
    for (const TableFieldEntry &field : database.m_tableFields) {
        // The three fixed names must match exactly, but "_CONFIG" is looked for anywhere in the
        // name, so both "PHOTO_CONFIG" and "A_CONFIG_B" are left out.
        if (field.name == u"INDEX_" || field.name == u"PRTMARK" || field.name == u"PRTINFO"
            || field.name.contains(QLatin1String("_CONFIG")))
            continue;
        names.append(field.name);
    }
    return names;
}

// Each binding kind other than 11 is treated as text. A text field therefore takes column kinds 10
// and 12, an image field takes only 11, and a column kind such as 0 fits neither.
bool CConnectFieldDlg::kindsMatch(int bindingKind, int columnKind)
{
    const bool imageColumn = columnKind == 11;
    const bool textColumn = columnKind == 10 || columnKind == 12;
    return bindingKind == 11 ? imageColumn : textColumn;
}

void CConnectFieldDlg::fillMatchGrid()
{
    const QStringList choices = choosableColumns(m_database);
    m_match->setCols(3);
    m_match->setRows(int(m_database.m_bindings.size()) + 1);
    m_match->setFixedRows(1);
    m_match->setFixedCols(1);
    for (int col = 0; col < 3; ++col) {
        m_match->setColAlignment(col, FlexGrid::AlignCenterCenter);
        m_match->setColDataType(col, FlexGrid::DataString);
    }
    m_match->setRowHeight(-1, kRowHeight);
    m_match->setRowHeight(0, kRowHeight);
    m_match->setTextMatrix(0, 1, tr("VDZ Field"));
    m_match->setTextMatrix(0, kChoiceColumn, tr("DB Field"));
    m_match->setColComboList(kChoiceColumn, choices.join(u'|'));
    for (int i = 0; i < m_database.m_bindings.size(); ++i) {
        const BindingEntry &binding = m_database.m_bindings[i];
        m_match->setTextMatrix(i + 1, 0, QString::number(i + 1));
        m_match->setTextMatrix(i + 1, 1, binding.designField);
        // A bound column that is not among the choices is shown as an empty cell, so the grid
        // holds only names the drop-down list can offer.
        m_match->setTextMatrix(i + 1, kChoiceColumn, choices.contains(binding.tableField) ? binding.tableField : QString());
    }
    m_match->SetIsSelected(-1, false);
    sizeMatchColumns();
}

void CConnectFieldDlg::sizeMatchColumns()
{
    m_match->setColWidth(0, kNumberColumnWidth);
    // Shares the width left beside the number column, counted in steps of 20: the 18 steps taken
    // off are that column's 360. A client width of 6360 gives 318 - 18 = 300 steps, half of that
    // is 150, and both columns become 3000 wide. The lower bound of 1 keeps the width positive in
    // a very narrow grid.
    const int half = std::max(1, int((m_match->clientWidth() / 20 - 18) * 0.5));
    m_match->setColWidth(1, half * 20);
    m_match->setColWidth(kChoiceColumn, half * 20);
}

void CConnectFieldDlg::fillColumnList()
{
    QList<const TableFieldEntry *> fields;
    for (const TableFieldEntry &field : std::as_const(m_database.m_tableFields)) {
        if (choosableColumns(m_database).contains(field.name))
            fields.append(&field);
    }
    m_columns->setCols(1);
    m_columns->setFixedCols(0);
    // Each column takes three rows, for its name, its type and a low gap, below one header row.
    // With two columns the grid has 7 rows, and the second column starts at row 1 + 1 * 3 = 4.
    m_columns->setRows(int(fields.size()) * 3 + 1);
    m_columns->setFixedRows(1);
    m_columns->setEditable(FlexGrid::EditNone);
    m_columns->setColAlignment(0, FlexGrid::AlignCenterCenter);
    m_columns->setTextMatrix(0, 0, tr("DB Field"));
    for (int i = 0; i < fields.size(); ++i) {
        const int row = 1 + i * 3;
        const int kind = fields[i]->kind;
        m_columns->setTextMatrix(row, 0, fields[i]->name);
        m_columns->setCellBackColor(row, 0, row, 0, kColumnNameColour);
        m_columns->setTextMatrix(row + 1, 0,
                                 kind == 11 ? tr("Image Type") : kind == 12 ? tr("LString Type") : tr("String Type"));
        m_columns->setCellBackColor(row + 1, 0, row + 2, 0, 0xFFFFFF);
        m_columns->setRowHeight(row + 2, kGapRowHeight);
    }
    m_columns->SetIsSelected(-1, false);
}

void CConnectFieldDlg::showEvent(QShowEvent *event)
{
    // The constructor measured the grids before the layout had been shown, so the widths are
    // worked out again here from the real client widths.
    CBaseDialog::showEvent(event);
    sizeMatchColumns();
    m_columns->setColWidth(0, std::max(m_columns->clientWidth() - 60, 600));
}

bool CConnectFieldDlg::verifyRow(int row)
{
    const QString designField = m_match->textMatrix(row, 1);
    const QString column = m_match->textMatrix(row, kChoiceColumn);
    const BindingEntry *binding = bindingOf(m_database, designField);
    // An empty choice passes: a design field may stay without a column, and matchFields() then
    // stores an empty column name for it.
    if (!binding || column.isEmpty())
        return true;
    const auto field = std::find_if(m_database.m_tableFields.cbegin(), m_database.m_tableFields.cend(),
                                    [&](const TableFieldEntry &f) { return f.name == column; });
    // A name that is not in the table gets kind 0, which kindsMatch() accepts for neither images
    // nor texts, so an unknown column is refused like one of the wrong kind.
    const int columnKind = field == m_database.m_tableFields.cend() ? 0 : field->kind;
    if (kindsMatch(binding->kind, columnKind))
        return true;
    const QString message = Utils::GetMsgString(binding->kind == 11 ? u"M0062" : u"M0063");
    Utils::ErrorBox(QStringLiteral("[%1] %2").arg(designField, message));
    m_match->setTextMatrix(row, kChoiceColumn, m_previousChoice);
    return false;
}

bool CConnectFieldDlg::choose(int row, const QString &column)
{
    // Stands in for the grid's beforeEdit signal, which this path does not rely on: without it a
    // refusal would bring back the choice of an earlier edit, perhaps from another row.
    m_previousChoice = m_match->textMatrix(row, kChoiceColumn);
    m_match->setTextMatrix(row, kChoiceColumn, column);
    return verifyRow(row);
}

void CConnectFieldDlg::matchFields()
{
    for (int row = 1; row < m_match->rows(); ++row) {
        const QString designField = m_match->textMatrix(row, 1);
        for (BindingEntry &binding : m_database.m_bindings) {
            if (binding.designField != designField)
                continue;
            binding.tableField = m_match->textMatrix(row, kChoiceColumn);
            // The design field's own kind is stored, not that of the column: a text field (10)
            // shown from a long text column (12) keeps 10.
            binding.columnKind = binding.kind;
            break;
        }
    }
    // The order matters: the bindings are saved first, then the binding table is trimmed, and the
    // records are loaded only when the column check succeeds. A failed save skips all of this and
    // shows a message; the dialog closes in both cases.
    if (m_database.SaveBindingInfo()) {
        m_database.TrimBindingTable();
        if (m_database.CheckDBFieldInfo())
            m_database.LoadDBData();
    } else {
        Prompts::show(PromptKind::Error, DatabaseConstants::kMsgProjectFileFailed);
    }
    accept();
}
