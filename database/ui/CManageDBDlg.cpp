/*
 * Changes the columns of the card table and binds design fields to them. Adding and removing
 * fields alters the table at once, then reads its columns again and refills both grids; the column
 * grid must come first, because it builds the m_choices text that the binding grid offers and
 * checks against. Choices in the binding grid stay in its cells until connectFields(), which
 * creates or replaces columns where needed, stages the new bindings in a copy and puts them in
 * place for the save. Closing the dialog therefore drops unconnected choices but does not undo
 * column changes.
 */
#include "CManageDBDlg.h"

#include "database/CVantaDB.h"
#include "database/ImageEditSettings.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/PromptService.h"

#include "platform/ui/FlexGridTypes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <utility>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 360;
constexpr int kNumberColumnWidth = 360;
constexpr int kChoiceColumn = 2;
constexpr int kTextKind = 10;
constexpr int kImageKind = 11;

const QString kConfigSuffix = QStringLiteral("_CONFIG");

// Names the columns that removeFields() must not drop: the key and the two print columns. The
// comparison is exact, case included.
bool isFixedColumn(const QString &name)
{
    return name == u"PRTMARK" || name == u"PRTINFO" || name == u"INDEX_";
}

} // namespace

CManageDBDlg::CManageDBDlg(CVantaDB &database, QWidget *parent) : CBaseDialog(parent), m_database(database)
{
    ControlIds::set(this, kDialogId);
    setWindowTitle(tr("DB Management"));
    auto *layout = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(tr("Table Name - "), this));
    m_tableName = new QLineEdit(this);
    ControlIds::set(m_tableName, TableNameId);
    m_tableName->setReadOnly(true);
    tableRow->addWidget(m_tableName, 1);
    left->addLayout(tableRow);
    m_columns = new SpreadList(this);
    ControlIds::set(m_columns, ColumnGridId);
    left->addWidget(m_columns, 1);

    auto *input = new QGroupBox(tr("Input New Field"), this);
    auto *form = new QGridLayout(input);
    form->addWidget(new QLabel(tr("Field Name : "), input), 0, 0);
    m_name = new QLineEdit(input);
    ControlIds::set(m_name, FieldNameId);
    form->addWidget(m_name, 0, 1);
    form->addWidget(new QLabel(tr("Field Type : "), input), 1, 0);
    m_type = new QComboBox(input);
    ControlIds::set(m_type, FieldTypeId);
    form->addWidget(m_type, 1, 1);
    auto *add = new QPushButton(tr("Add Field"), input);
    auto *remove = new QPushButton(tr("Remove Field"), input);
    ControlIds::set(add, AddFieldId);
    ControlIds::set(remove, RemoveFieldId);
    auto *columnButtons = new QHBoxLayout;
    columnButtons->addWidget(add);
    columnButtons->addWidget(remove);
    form->addLayout(columnButtons, 2, 0, 1, 2);
    left->addWidget(input);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    m_bindings = new SpreadList(this);
    ControlIds::set(m_bindings, BindingGridId);
    right->addWidget(m_bindings, 1);
    auto *buttons = new QHBoxLayout;
    auto *connectButton = new QPushButton(tr("Connect"), this);
    auto *close = new QPushButton(tr("Close"), this);
    ControlIds::set(connectButton, ConnectId);
    ControlIds::set(close, CloseId);
    buttons->addStretch();
    buttons->addWidget(connectButton);
    buttons->addWidget(close);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    connect(add, &QPushButton::clicked, this, &CManageDBDlg::addField);
    connect(remove, &QPushButton::clicked, this, &CManageDBDlg::removeFields);
    connect(connectButton, &QPushButton::clicked, this, &CManageDBDlg::connectFields);
    connect(close, &QPushButton::clicked, this, &CManageDBDlg::accept);

    m_columns->setEditable(FlexGrid::EditNone);
    connect(m_bindings, &CVSFlexGrid::beforeEdit, this, [this](int row, int col, bool *cancel) {
        *cancel = col != kChoiceColumn || row < 1;
        if (!*cancel)
            m_previousChoice = m_bindings->textMatrix(row, col);
    });
    connect(m_bindings, &CVSFlexGrid::afterEdit, this, [this](int row, int col) {
        if (col == kChoiceColumn)
            verifyRow(row);
    });
    connect(m_bindings, &CVSFlexGrid::comboCloseUp, this,
            [this](int row, int col, bool) { m_bindings->CommitEditText(row, col); });

    // The order of the two entries counts: addField() takes index 1 as an image and the other as
    // text. Index -1 means that no type has been chosen yet.
    m_type->addItems({QStringLiteral("String"), QStringLiteral("Image")});
    m_type->setCurrentIndex(-1);
    resize(760, 460);
    // A table that cannot be read leaves the grids empty.
    if (CVantaDB::OpenDatabase(m_database.cardDatabase(), m_database.m_databasePath, m_database.m_tableName)
        && m_database.CheckDBFieldInfo()) {
        // The column grid goes first, since fillBindingGrid() reads the m_choices text that it
        // leaves behind.
        fillColumnGrid();
        fillBindingGrid();
    }
}

bool CManageDBDlg::readColumns()
{
    return m_database.CheckDBFieldInfo();
}

void CManageDBDlg::sizeColumns(SpreadList *grid)
{
    grid->setColWidth(0, kNumberColumnWidth);
    // The 18 steps of 20 taken off are the number column's 360. For a client width of 4360 this
    // gives 218 - 18 = 200 steps, half is 100, and both text columns become 2000 wide. A grid that
    // is too narrow still gets a width of 20 for each.
    const int half = std::max(1, int((grid->clientWidth() / 20 - 18) * 0.5));
    grid->setColWidth(1, half * 20);
    grid->setColWidth(2, half * 20);
}

// Lists the columns in a fixed order whatever their order in the table: the key and the ordinary
// fields first, then PRTMARK and PRTINFO, then the settings columns. The two print columns are
// skipped in the loop and added once after it, so they do not appear twice. The types shown here
// also decide in removeFields() which rows may be dropped.
void CManageDBDlg::fillColumnGrid()
{
    m_tableName->setText(m_database.m_tableName);
    m_tableName->setEnabled(false);
    struct Row
    {
        QString name;
        QString type;
    };
    QList<Row> rows;
    QList<Row> configRows;
    for (const TableFieldEntry &field : std::as_const(m_database.m_tableFields)) {
        if (field.name == u"PRTMARK" || field.name == u"PRTINFO")
            continue;
        if (field.name.contains(kConfigSuffix))
            configRows.append({field.name, QStringLiteral("String")});
        else if (field.name == u"INDEX_")
            rows.append({field.name, QString()});
        else
            rows.append({field.name, field.kind == kImageKind ? QStringLiteral("Image") : QStringLiteral("String")});
    }
    rows.append({QStringLiteral("PRTMARK"), QStringLiteral("String")});
    rows.append({QStringLiteral("PRTINFO"), QStringLiteral("LString")});
    rows.append(configRows);

    m_columns->setCols(3);
    m_columns->setRows(int(rows.size()) + 1);
    m_columns->setFixedRows(1);
    m_columns->setFixedCols(1);
    m_columns->setRowHeight(-1, kRowHeight);
    m_columns->setTextMatrix(0, 1, tr("Field Name"));
    m_columns->setTextMatrix(0, 2, tr("Type"));
    QStringList choices;
    for (int i = 0; i < rows.size(); ++i) {
        m_columns->setTextMatrix(i + 1, 0, QString::number(i + 1));
        m_columns->setTextMatrix(i + 1, 1, rows[i].name);
        m_columns->setTextMatrix(i + 1, 2, rows[i].type);
        // The key column is shown in the grid but not offered as a choice, so no design field can
        // be bound to it from the list.
        if (rows[i].name != u"INDEX_")
            choices.append(rows[i].name);
    }
    m_choices = choices.join(u'|');
    m_columns->SetIsSelected(-1, false);
    sizeColumns(m_columns);
}

void CManageDBDlg::fillBindingGrid()
{
    const QStringList choices = m_choices.split(u'|', Qt::SkipEmptyParts);
    // The map is rebuilt with the rows, because it holds positions in m_bindings and old ones
    // could point to the wrong entry. Only design fields whose bound column is listed get an
    // entry.
    m_bindingOfField.clear();
    m_bindings->setCols(3);
    m_bindings->setRows(int(m_database.m_bindings.size()) + 1);
    m_bindings->setFixedRows(1);
    m_bindings->setFixedCols(1);
    m_bindings->setRowHeight(-1, kRowHeight);
    m_bindings->setTextMatrix(0, 1, tr("VDZ Field"));
    m_bindings->setTextMatrix(0, kChoiceColumn, tr("DB Field"));
    m_bindings->setColComboList(kChoiceColumn, m_choices);
    for (int i = 0; i < m_database.m_bindings.size(); ++i) {
        const BindingEntry &binding = m_database.m_bindings[i];
        const bool listed = choices.contains(binding.tableField);
        m_bindings->setTextMatrix(i + 1, 0, QString::number(i + 1));
        m_bindings->setTextMatrix(i + 1, 1, binding.designField);
        m_bindings->setTextMatrix(i + 1, kChoiceColumn, listed ? binding.tableField : QString());
        if (listed)
            m_bindingOfField.insert(binding.designField, i);
    }
    m_bindings->SetIsSelected(-1, false);
    sizeColumns(m_bindings);
}

void CManageDBDlg::showEvent(QShowEvent *event)
{
    // The base class handles the event first; then the columns are fitted to the client widths the
    // shown layout has given the grids.
    CBaseDialog::showEvent(event);
    sizeColumns(m_columns);
    sizeColumns(m_bindings);
}

// Looks for the exact name and returns -1 when the table has no such column. As -1 equals no
// binding kind, callers can compare the result directly.
int CManageDBDlg::columnKind(const QString &name) const
{
    for (const TableFieldEntry &field : m_database.m_tableFields) {
        if (field.name == name)
            return field.kind;
    }
    return -1;
}

// Ignores case, as SQLite does for column names: with "Photo" in the table, "PHOTO" could not be
// added as a second column. The table's own spelling is returned, or an empty text when nothing
// matches.
QString CManageDBDlg::existingColumn(const QString &name) const
{
    for (const TableFieldEntry &field : m_database.m_tableFields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.name;
    }
    return QString();
}

// An image needs two columns, a BLOB for the picture and a TEXT column for its settings. The
// second is tried only after the first succeeded, so false can also mean that the picture column
// is already there. Kinds other than image and text add nothing and count as success.
bool CManageDBDlg::addColumnsOfKind(const QString &name, int kind)
{
    SQLiteWrapper &table = m_database.cardDatabase();
    if (kind == kImageKind)
        return table.AddColumn(name, QStringLiteral("BLOB")) && table.AddColumn(ImageSettingsText::columnOf(name), QStringLiteral("TEXT"));
    if (kind == kTextKind)
        return table.AddColumn(name, QStringLiteral("TEXT"));
    return true;
}

// Compares the kind of the chosen column with that of the binding and, after a mismatch, puts back
// the column the binding still holds. An empty or unknown choice has kind -1 and is refused too.
// Rows without an entry in m_bindingOfField are not checked and count as accepted.
bool CManageDBDlg::verifyRow(int row)
{
    const QString designField = m_bindings->textMatrix(row, 1);
    const auto index = m_bindingOfField.constFind(designField);
    if (index == m_bindingOfField.cend())
        return true;
    const BindingEntry &binding = m_database.m_bindings[*index];
    if (columnKind(m_bindings->textMatrix(row, kChoiceColumn)) == binding.kind)
        return true;
    Prompts::show(PromptKind::Error, QStringLiteral("M0008"));
    m_bindings->setTextMatrix(row, kChoiceColumn, binding.tableField);
    return false;
}

// Sets the cell from code and runs the same check as an edit in the grid; false means that the
// bound column has been put back.
bool CManageDBDlg::choose(int row, const QString &column)
{
    m_previousChoice = m_bindings->textMatrix(row, kChoiceColumn);
    m_bindings->setTextMatrix(row, kChoiceColumn, column);
    return verifyRow(row);
}

void CManageDBDlg::addField()
{
    // The tests run from the name to the type and stop at the first that fails, so the operator
    // sees one message at a time. The name must be checked for validity before it is used as a
    // column name.
    const QString name = m_name->text();
    const char16_t *refusal = nullptr;
    if (name.isEmpty())
        refusal = u"M0043";
    else if (!CVantaDB::IsValidFieldName(name))
        refusal = u"M0071";
    else if (!existingColumn(name).isEmpty())
        refusal = u"M0042";
    else if (m_type->currentIndex() < 0)
        refusal = u"M0041";
    if (refusal) {
        Prompts::show(PromptKind::Error, QString::fromUtf16(refusal));
        return;
    }
    // A refused column is told by the card database's own box; the dialog keeps the name.
    const bool added = addColumnsOfKind(name, m_type->currentIndex() == 1 ? kImageKind : kTextKind);
    // readColumns() stands first so that it runs even when the addition failed: m_tableFields then
    // matches the table in case only the first column of an image was created.
    if (!readColumns() || !added)
        return;
    fillColumnGrid();
    m_name->clear();
    m_type->setCurrentIndex(-1);
    fillBindingGrid();
}

void CManageDBDlg::removeFields()
{
    // The row numbers and names come from the grid, which is not refilled until the loop is over.
    // Dropping a column in between therefore does not shift the rows still to be handled.
    const QList<int> rows = m_columns->selectedRowList();
    for (const int row : rows) {
        const QString name = m_columns->textMatrix(row, 1);
        const QString type = m_columns->textMatrix(row, 2);
        // One selected key or print column ends the whole removal, not just its own row. The test
        // stands before the type filter, which would otherwise pass over PRTINFO, shown as
        // "LString", without a message.
        if (type != u"Image" && isFixedColumn(name)) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0039"));
            return;
        }
        if (type != u"Image" && type != u"String" && !type.isEmpty())
            continue;
        // The question is asked for each row, and any answer but OK keeps that column and goes on
        // with the next one.
        if (Prompts::show(PromptKind::Question, QStringLiteral("M0037")) != PromptButton::Ok)
            continue;
        // A refused removal is told by the card database's own box and ends the removal.
        const bool dropped = columnKind(name) == -1 || m_database.cardDatabase().DropColumn(name);
        // The columns are read again before the result of the drop is looked at, so the grids
        // filled below show the real table after a refusal as well.
        if (!readColumns())
            return;
        if (!dropped)
            break;
    }
    fillColumnGrid();
    fillBindingGrid();
}

void CManageDBDlg::connectFields()
{
    // The bindings change only once every row succeeded and the project file took them:
    // a row that fails or is cancelled leaves nothing half-connected for a later save.
    QList<BindingEntry> staged = m_database.m_bindings;
    for (int row = 1; row < m_bindings->rows(); ++row) {
        const QString designField = m_bindings->textMatrix(row, 1);
        const QString chosen = m_bindings->textMatrix(row, kChoiceColumn);
        // An empty choice stops the whole run: the rows before it were only staged, so no binding
        // has changed yet.
        if (chosen.isEmpty()) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0038"));
            return;
        }
        const auto index = m_bindingOfField.constFind(designField);
        if (index == m_bindingOfField.cend())
            continue;
        BindingEntry &binding = staged[*index];
        const QString existing = existingColumn(chosen);
        QString column = chosen;
        // A column that exists with the right kind is used as it is, in the table's spelling: if
        // "photo" is chosen for an image field and the table has "PHOTO" of kind 11, the binding
        // gets "PHOTO" and the table stays unchanged.
        if (!existing.isEmpty() && columnKind(existing) == binding.kind) {
            column = existing;
        } else {
            if (!existing.isEmpty()) {
                // Replacing a column of another kind loses its data: the operator says so first.
                if (Prompts::show(PromptKind::Question, QStringLiteral("M0037")) != PromptButton::Ok)
                    return;
                // A refused change is told by the card database's own box; the field
                // is not bound to a column that is not there.
                const bool dropped = m_database.cardDatabase().DropColumn(existing);
                if (!readColumns() || !dropped)
                    return;
            }
            // Reached when the column is not there, either from the start or because the one of
            // another kind has just been dropped. An image field gets its settings column along
            // with it.
            const bool added = addColumnsOfKind(chosen, binding.kind);
            if (!added) {
                // The table may have changed although the row failed, so the column list is
                // brought up to date before leaving; the dialog stays open.
                readColumns();
                return;
            }
        }
        binding.tableField = column;
        binding.columnKind = binding.kind;
        // The value and the sort state are reset with each connected row, so nothing read from an
        // earlier column stays with the new binding.
        binding.value.clear();
        binding.sortState = 0;
    }
    // SaveBindingInfo() takes no argument and works on the manager's own state, so the staged list
    // has to be in place before the call. The old list is kept to be put back if the save fails.
    const QList<BindingEntry> before = std::exchange(m_database.m_bindings, staged);
    if (!m_database.SaveBindingInfo()) {
        m_database.m_bindings = before;
        Prompts::show(PromptKind::Error, QStringLiteral("M0109"));
        return;
    }
    accept();
    // The records are loaded with the new bindings, and only once the table's columns could be
    // read again after the changes above.
    if (readColumns())
        m_database.LoadDBData();
}
