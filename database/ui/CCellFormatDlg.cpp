/*
 * Lets the operator choose a date or time format for each field of a list and returns the choices
 * as text. The left grid keeps a row per field with its type, sample text, hidden code and Use
 * box; the right grid offers samples for the current type and locale. LoadFormatList builds
 * m_formatList and FillFormatGrid displays it, so the list must be loaded first when the row or
 * type changes. A ticked sample goes back to the field row through StoreFormat, and Set gathers
 * the used rows into m_result. m_fieldList is read once, at the first show, and must be filled by
 * then.
 */
#include "CCellFormatDlg.h"

#include "database/CellFormatCodes.h"

#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/BusyState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kNumberColTwips = 360;
constexpr int kCheckColTwips = 560;
// Only a provisional size while the columns are set up; SetRowCount then sets the real number of
// rows.
constexpr int kRowsBeforeFilling = 100;

using CellFormatCodes::Kind;

// The numbers are positions in typeNames(): 0 General, 1 Date, 2 Time. Reordering that list means
// changing this mapping too.
Kind kindOfType(int type)
{
    return type == 1 ? Kind::Date : type == 2 ? Kind::Time : Kind::General;
}

} // namespace

CCellFormatDlg::CCellFormatDlg(QWidget *parent) : CBaseDialog(parent)
{
    setClosedByButtonsOnly(true);
    setWindowTitle(tr("Format"));
    setObjectName(QString::number(kDialogId));

    auto *localeLabel = new QLabel(tr("Locale : "), this);
    m_locale = new QComboBox(this);
    m_locale->setObjectName(QString::number(kLocaleCombo));
    localeLabel->setBuddy(m_locale);
    auto *fieldLabel = new QLabel(tr("Field : "), this);
    fieldLabel->setObjectName(QStringLiteral("2098"));
    m_fieldName = new QLineEdit(this);
    m_fieldName->setObjectName(QString::number(kFieldEdit));
    m_fieldName->setReadOnly(true);

    m_fieldGrid = new SpreadList(this);
    m_fieldGrid->setObjectName(QString::number(kFieldGrid));
    m_formatGrid = new SpreadList(this);
    m_formatGrid->setObjectName(QString::number(kFormatGrid));
    m_fieldGrid->setMinimumSize(520, 260);
    m_formatGrid->setMinimumSize(220, 260);

    m_set = new QPushButton(tr("Set"), this);
    m_set->setObjectName(QString::number(kSetButton));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    // Enter must not confirm through a default button.
    m_set->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(localeLabel);
    top->addWidget(m_locale);
    top->addSpacing(16);
    top->addWidget(fieldLabel);
    top->addWidget(m_fieldName, 1);
    auto *grids = new QHBoxLayout;
    grids->addWidget(m_fieldGrid, 3);
    grids->addWidget(m_formatGrid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_set);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);

    connect(m_locale, &QComboBox::currentIndexChanged, this, &CCellFormatDlg::OnLocaleChange);
    connect(m_fieldGrid, &CVSFlexGrid::click, this, &CCellFormatDlg::OnFieldGridClick);
    connect(m_fieldGrid, &CVSFlexGrid::dblClick, this, &CCellFormatDlg::OnFieldGridDblClick);
    connect(m_fieldGrid, &CVSFlexGrid::comboCloseUp, this,
            [this](int row, int col, bool) { OnFieldGridComboClose(row, col); });
    // Number and name stay read-only; the name cell is what OnBnClickedSet writes into the result.
    connect(m_fieldGrid, &CVSFlexGrid::beforeEdit, this,
            [](int, int col, bool *cancel) { *cancel = col == NumberCol || col == NameCol; });
    connect(m_fieldGrid, &CVSFlexGrid::afterEdit, this,
            [this](int row, int col) { m_fieldGrid->CommitEditText(row, col); });
    connect(m_formatGrid, &CVSFlexGrid::click, this, &CCellFormatDlg::OnFormatGridClick);
    connect(m_formatGrid, &CVSFlexGrid::dblClick, this, &CCellFormatDlg::OnFormatGridDblClick);
    connect(m_formatGrid, &CVSFlexGrid::beforeEdit, this, [](int, int col, bool *cancel) { *cancel = col == 0; });
    // Space on a box does what a click on it does.
    connect(m_fieldGrid, &CVSFlexGrid::keyDown, this, [this](int *key, int) {
        const int row = m_fieldGrid->row();
        if (*key != Qt::Key_Space || m_fieldGrid->col() != UseCol || row < 1)
            return;
        *key = 0;
        // The box must flip before ClearFormatIfNotUsed, which reads its new state.
        m_fieldGrid->SetCellChecked(row, UseCol, m_fieldGrid->IsCellChecked(row, UseCol) ? FlexGrid::Unchecked
                                                                                        : FlexGrid::Checked);
        LoadFormatList(row);
        FillFormatGrid(row);
        ClearFormatIfNotUsed(row);
        ClearFirstTickedFormat();
    });
    connect(m_formatGrid, &CVSFlexGrid::keyDown, this, [this](int *key, int) {
        const int sampleRow = m_formatGrid->row();
        if (*key != Qt::Key_Space || m_formatGrid->col() != 1 || sampleRow < 1)
            return;
        *key = 0;
        m_formatGrid->SetCellChecked(sampleRow, 1, m_formatGrid->IsCellChecked(sampleRow, 1) ? FlexGrid::Unchecked
                                                                                             : FlexGrid::Checked);
        SampleToggled(sampleRow);
    });
    connect(m_set, &QPushButton::clicked, this, &CCellFormatDlg::OnBnClickedSet);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CCellFormatDlg::~CCellFormatDlg() = default;

QStringList CCellFormatDlg::typeNames() const
{
    return {tr("General"), tr("Date"), tr("Time")};
}

// Types are recognised by their translated text, the same strings that fill the combo list. Text
// not in the list, such as a heading, gives -1 from indexOf, which max() turns into 0, General.
int CCellFormatDlg::typeOf(int row) const
{
    return std::max<int>(0, int(typeNames().indexOf(m_fieldGrid->GetCellText(row, TypeCol))));
}

// A dialog can be shown more than once; the flag keeps a later show from adding the locales again
// and resetting the operator's choices.
void CCellFormatDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    CBaseDialog::showEvent(event);
}

void CCellFormatDlg::OnInitDialog()
{
    {
        // Filling an empty combo box selects its first entry and signals the change, which would
        // run OnLocaleChange before the field grid is set up.
        const QSignalBlocker quiet(m_locale);
        m_locale->addItems(CellFormatCodes::locales());
        m_locale->setCurrentIndex(CellFormatCodes::kEnglish);
    }
    InitFieldGrid();
    // Row 0 is the heading, so the name box starts with the heading text and no sample is ticked.
    FillFormatGrid(0);
    m_fieldGrid->dropSelection();
}

void CCellFormatDlg::InitFieldGrid()
{
    SpreadList &grid = *m_fieldGrid;
    // The list is expected to start with a bar: "|A|B" splits into an empty piece, A and B, and
    // mid(1) drops the empty one. Without the leading bar the first field would be lost.
    const QStringList fields = m_fieldList.split(u'|').mid(1);
    grid.setCols(6);
    grid.setRows(kRowsBeforeFilling);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    const QStringList headers{QString(), tr("Field Name"), tr("Type"), tr("Selected Format"), tr("Selected Format"),
                              tr("Use")};
    for (int col = 0; col < headers.size(); ++col) {
        grid.setColDataType(col, FlexGrid::DataString);
        grid.setTextMatrix(0, col, headers[col]);
    }
    grid.setColWidth(NumberCol, kNumberColTwips);
    grid.setColWidth(UseCol, kCheckColTwips);
    grid.setColHidden(CodeCol, true);
    grid.setColComboList(TypeCol, typeNames().join(u'|'));
    grid.updateGeometry();
    const int client = grid.clientWidth();
    // Name and sample each get 30 percent, rounded down to a multiple of 20; the type column gets
    // the rest, but at least 600. For a client width of 9030: 2709 becomes 2700, and the type
    // column gets 9030 - 360 - 560 - 5400 - 920 = 1790.
    const int share = client * 30 / 100 / 20 * 20;
    grid.setColWidth(NameCol, share);
    grid.setColWidth(SampleCol, share);
    grid.setColWidth(TypeCol, std::max(600, client - kNumberColTwips - kCheckColTwips - 2 * share - 46 * 20));

    grid.SetRowCount(int(fields.size()) + 1);
    grid.SetCheckColumn(UseCol);
    // Each field starts as General, without sample or code.
    for (int i = 0; i < fields.size(); ++i) {
        grid.setTextMatrix(i + 1, NameCol, fields[i]);
        grid.setTextMatrix(i + 1, TypeCol, typeNames().first());
    }
}

// Stored codes are kept. A field whose code belongs to another locale merely shows no tick until
// its own locale is selected again.
void CCellFormatDlg::OnLocaleChange()
{
    LoadFormatList(m_fieldGrid->row());
}

// Builds the bar-separated sample list for a row, for example "|a|b|" for samples a and b. A
// heading or General row gets "|None|" and returns without redrawing, so callers that need the
// right grid updated call FillFormatGrid themselves.
void CCellFormatDlg::LoadFormatList(int row)
{
    const Kind kind = kindOfType(typeOf(row));
    if (row < 1 || kind == Kind::General) {
        m_formatList = QStringLiteral("|None|");
        return;
    }
    const QStringList samples = CellFormatCodes::samples(m_locale->currentIndex(), kind);
    m_formatList = u'|' + samples.join(u'|') + u'|';
    FillFormatGrid(row);
}

void CCellFormatDlg::FillFormatGrid(int row)
{
    m_fieldName->setText(m_fieldGrid->GetCellText(row, NameCol));
    // Entries count up to the first empty piece: "|a|b|" leaves a, b and an empty end, so count is
    // 2.
    const QStringList entries = m_formatList.split(u'|').mid(1);
    int count = 0;
    while (count < entries.size() && !entries[count].isEmpty())
        ++count;

    SpreadList &grid = *m_formatGrid;
    grid.SetRowCount(0);
    grid.setCols(2);
    grid.SetRowCount(count + 1);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setTextMatrix(0, 0, tr("Format"));
    grid.setTextMatrix(0, 1, tr("Use"));
    grid.setColAlignment(0, FlexGrid::AlignCenterCenter);
    grid.setColWidth(1, kCheckColTwips);
    grid.setColWidth(0, std::max(600, grid.clientWidth() - kCheckColTwips));
    for (int i = 0; i < count; ++i)
        grid.setTextMatrix(i + 1, 0, entries[i]);
    grid.SetCheckColumn(1);

    // Tick the stored sample, when it is one of the samples shown.
    const Kind kind = kindOfType(typeOf(row));
    // An empty code cell reads as 0. Sample rows count from 1 because the heading is row 0, and
    // the comparison with count keeps the tick inside the grid when fewer samples are shown.
    const CellFormatCodes::Decoded stored = CellFormatCodes::decode(m_fieldGrid->GetCellText(row, CodeCol).toInt());
    if (row >= 1 && kind != Kind::General && stored.kind == kind && stored.locale == m_locale->currentIndex()
        && stored.sampleRow <= count)
        grid.SetCellChecked(stored.sampleRow, 1, FlexGrid::Checked);
}

void CCellFormatDlg::OnFieldGridClick()
{
    const int row = m_fieldGrid->mouseRow();
    if (row < 1)
        return;
    // For Date and Time the load already redraws; the second call is what shows the list for a
    // General row.
    LoadFormatList(row);
    FillFormatGrid(row);
    if (m_fieldGrid->mouseCol() == UseCol) {
        ClearFormatIfNotUsed(row);
        ClearFirstTickedFormat();
    }
}

// Works on m_formatList as last loaded, since nothing is reloaded here, and flips the Use box
// itself before the clearing steps read it.
void CCellFormatDlg::OnFieldGridDblClick()
{
    const int row = m_fieldGrid->mouseRow();
    if (row < 1)
        return;
    FillFormatGrid(row);
    if (m_fieldGrid->mouseCol() == UseCol) {
        m_fieldGrid->SetCellChecked(row, UseCol, m_fieldGrid->IsCellChecked(row, UseCol) ? FlexGrid::Unchecked
                                                                                        : FlexGrid::Checked);
        ClearFormatIfNotUsed(row);
        ClearFirstTickedFormat();
    }
}

// Only the type column matters. Switching a field from Date to Time drops its date sample and code
// before FillFormatGrid runs, because that method reads the code cell to decide on a tick.
void CCellFormatDlg::OnFieldGridComboClose(int row, int col)
{
    if (col != TypeCol)
        return;
    // A chosen sample of another kind no longer applies to the field.
    const CellFormatCodes::Decoded stored = CellFormatCodes::decode(m_fieldGrid->GetCellText(row, CodeCol).toInt());
    if (stored.kind != kindOfType(typeOf(row))) {
        m_fieldGrid->setTextMatrix(row, SampleCol, QString());
        m_fieldGrid->setTextMatrix(row, CodeCol, QString());
    }
    LoadFormatList(row);
    FillFormatGrid(row);
}

void CCellFormatDlg::OnFormatGridClick()
{
    if (m_formatGrid->mouseCol() == 1)
        SampleToggled(m_formatGrid->mouseRow());
}

// Expects the box to be in its new state already, so callers flip it first. A ticked sample is
// stored in the left grid's current row; an unticked one also clears that row's Use box, and with
// it the sample and code.
void CCellFormatDlg::SampleToggled(int sampleRow)
{
    if (sampleRow < 1)
        return;
    BusyState::instance().begin();
    const int fieldRow = m_fieldGrid->row();
    if (m_formatGrid->IsCellChecked(sampleRow, 1)) {
        StoreFormat(fieldRow, sampleRow);
    } else {
        m_fieldGrid->SetCellChecked(fieldRow, UseCol, FlexGrid::Unchecked);
        ClearFormatIfNotUsed(fieldRow);
    }
    BusyState::instance().end();
}

void CCellFormatDlg::OnFormatGridDblClick()
{
    const int sampleRow = m_formatGrid->mouseRow();
    if (m_formatGrid->mouseCol() != 1 || sampleRow < 1)
        return;
    m_formatGrid->SetCellChecked(sampleRow, 1, m_formatGrid->IsCellChecked(sampleRow, 1) ? FlexGrid::Unchecked
                                                                                         : FlexGrid::Checked);
    OnFormatGridClick();
}

// Keeps one sample per field by unticking all other rows. The code combines locale, kind and the
// sample row counted from 1, the same three values FillFormatGrid checks after decoding. A General
// row receives only the sample text.
void CCellFormatDlg::StoreFormat(int row, int sampleRow)
{
    if (row < 1)
        return;
    m_fieldGrid->setTextMatrix(row, SampleCol, m_formatGrid->GetCellText(sampleRow, 0));
    for (int other = 1; other < m_formatGrid->rows(); ++other) {
        if (other != sampleRow)
            m_formatGrid->SetCellChecked(other, 1, FlexGrid::Unchecked);
    }
    const Kind kind = kindOfType(typeOf(row));
    if (kind != Kind::General) {
        const int code = CellFormatCodes::code(m_locale->currentIndex(), kind, sampleRow);
        m_fieldGrid->setTextMatrix(row, CodeCol, QString::number(code));
    }
}

// A row whose Use box is ticked keeps its format; heading and invalid rows are ignored.
void CCellFormatDlg::ClearFormatIfNotUsed(int row)
{
    if (row < 1 || m_fieldGrid->IsCellChecked(row, UseCol))
        return;
    m_fieldGrid->setTextMatrix(row, SampleCol, QString());
    m_fieldGrid->setTextMatrix(row, CodeCol, QString());
}

// Stopping at the topmost tick suffices after a refill, since FillFormatGrid ticks one row at
// most.
void CCellFormatDlg::ClearFirstTickedFormat()
{
    for (int row = 1; row < m_formatGrid->rows(); ++row) {
        if (m_formatGrid->IsCellChecked(row, 1)) {
            m_formatGrid->SetCellChecked(row, 1, FlexGrid::Unchecked);
            return;
        }
    }
}

// Joins name and code of each used row: Birth with code 12 and Name without a code give
// "Birth:12|Name:0" and a count of 2. With no row in use the text is empty and the count 0, and
// the dialog is still accepted.
void CCellFormatDlg::OnBnClickedSet()
{
    m_fieldGrid->setCol(UseCol);
    QStringList entries;
    for (int row = 1; row < m_fieldGrid->rows(); ++row) {
        if (!m_fieldGrid->IsCellChecked(row, UseCol))
            continue;
        const int code = m_fieldGrid->GetCellText(row, CodeCol).toInt();
        entries.append(m_fieldGrid->GetCellText(row, NameCol) + u':' + QString::number(code));
    }
    m_result = entries.join(u'|');
    m_resultCount = int(entries.size());
    accept();
}
