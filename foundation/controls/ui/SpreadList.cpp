/*
 * Adds the dialogs' shared row, colour, button and check-box operations on top of the flex grid.
 * Texts, colours and pictures live in the base grid; the one state kept here is the map of button
 * kinds by cell, which SetCellButton() fills, GetCellButtonKind() reads, and SetRowCount() and
 * ClearAll() prune. Most methods check their row and column and leave the grid alone when these
 * are out of range.
 */
#include "SpreadList.h"

#include "foundation/FontSubstitution.h"
#include "foundation/images/ImageUtils.h"
#include "platform/ui/FlexGridModel.h"

#include <QIcon>
#include <QItemSelectionModel>

#include <algorithm>

// The button pictures live in this static library; they are registered with the first grid.
static void registerButtonPictures()
{
    // Q_INIT_RESOURCE does not work inside a namespace, so this function stands outside the
    // unnamed one below.
    Q_INIT_RESOURCE(SpreadList);
}

namespace {

const QString FileKind = QStringLiteral("...");
const QString SequenceKind = QStringLiteral("seq");

} // namespace

SpreadList::SpreadList(QWidget *parent) : CVSFlexGrid(parent)
{
    // A function-local static runs its initialiser once, so later grids skip the registration.
    static const bool registered = (registerButtonPictures(), true);
    Q_UNUSED(registered);
    setSelectionMode(FlexGrid::SelectionListBox);
    setEditable(FlexGrid::EditKeyboardMouse);
    QFont dialogFont(FontSubstitution::familyFor(QStringLiteral("MS Shell Dlg")));
    dialogFont.setPointSizeF(8);
    setFont(dialogFont);
    setBackColor(kBackColor);
}

QPixmap SpreadList::buttonPicture(int kind)
{
    const int icon = kind == SequenceButton ? kSequenceButtonIcon : kFileButtonIcon;
    return QIcon(QStringLiteral(":/spreadlist/%1.svg").arg(icon)).pixmap(16, 16);
}

QList<int> SpreadList::GetSelectedRows() const
{
    return selectedRowList();
}

void SpreadList::SelectRow(int row)
{
    if (row < 0 || row >= rows())
        return;
    // Spans the scrollable columns; fixed columns stay outside the range.
    select(row, fixedCols(), row, cols() - 1);
}

void SpreadList::SetRowBackColor(int row, COLORREF colour)
{
    if (row < 0 || row >= rows() || fixedCols() >= cols())
        return;
    // PaintRow() repeats the same range check, but the selection calls below need it here as well.
    PaintRow(row, colour);
    // Painting works through the selection: the row's last cell stays selected.
    select(row, cols() - 1, row, cols() - 1);
    if (colour != kBackColor)
        dropSelection();
}

void SpreadList::PaintRow(int row, COLORREF colour)
{
    if (row < 0 || row >= rows() || fixedCols() >= cols())
        return;
    setCellBackColor(row, fixedCols(), row, cols() - 1, colour);
}

// The first scrollable cell stands for the whole row, as PaintRow() gives every scrollable cell
// the same colour.
COLORREF SpreadList::GetRowBackColor(int row) const
{
    return cellBackColor(row, fixedCols());
}

void SpreadList::RestoreSelectedRows(const QList<int> &listed)
{
    // One change of the selection for the whole list, each run of rows one range: row by
    // row, a thousand rows cost the selection model a thousand merges and the view as
    // many updates. Cleared first, so the model need not compare the old ranges with the
    // new ones.
    dropSelection();
    // Read after the old selection is dropped, so an empty grid still ends with nothing selected.
    const int count = rows();
    if (count == 0 || cols() == 0)
        return;
    QList<int> chosen;
    chosen.reserve(listed.size());
    for (const int row : listed) {
        // Negative rows are left out; rows past the end are pulled to the last one, which can
        // create duplicates that the next step removes.
        if (row >= 0)
            chosen.append(std::min(row, count - 1));
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    QItemSelection selection;
    // With 6 rows, the list 7, 3, 4, 3, -1 has become 3, 4, 5 here and makes one range; 1, 2, 5
    // would make two.
    for (qsizetype i = 0; i < chosen.size();) {
        qsizetype last = i;
        while (last + 1 < chosen.size() && chosen[last + 1] == chosen[last] + 1)
            ++last;
        selection.append(
            QItemSelectionRange(gridModel()->index(chosen[i], 0), gridModel()->index(chosen[last], cols() - 1)));
        i = last + 1;
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
}

void SpreadList::SelectAllCells()
{
    select(fixedRows(), fixedCols(), rows() - 1, cols() - 1);
}

void SpreadList::SetRowCount(int rows)
{
    if (rows < 0)
        return;
    // Keys sort by row first, so everything from (rows, 0) onwards belongs to rows that are about
    // to go. Without this, rows added later would inherit old buttons.
    if (rows == 0)
        m_cellKinds.clear();
    else
        m_cellKinds.erase(m_cellKinds.lower_bound({rows, 0}), m_cellKinds.end());
    if (!setRows(rows) || fixedCols() == 0)
        return;
    if (!gridModel()->numbersRows()) {
        // With one fixed row, row 1 gets "1" and row 2 gets "2".
        for (int row = fixedRows(); row < rows; ++row)
            setTextMatrix(row, 0, QString::number(row - fixedRows() + 1));
    }
    setColAlignment(0, FlexGrid::AlignCenterCenter);
}

void SpreadList::ClearAll()
{
    m_cellKinds.clear();
    clear();
}

int SpreadList::GetTotalColWidth() const
{
    int total = 0;
    // Each width is cut before it is added: two columns of 1230 twips give 61 + 61 = 122, not 123.
    for (int col = 0; col < cols(); ++col)
        total += colWidth(col) / 20;
    return total;
}

void SpreadList::AutoSizeColumn(int col)
{
    autoSize(col, col);
}

QString SpreadList::GetCellText(int row, int col) const
{
    return textMatrix(row, col);
}

void SpreadList::SetCellComboIndex(int row, int col, int n)
{
    // Empty parts are skipped before counting, so in "|A|B" item 0 is A.
    const QStringList items = GetColComboList(col).split(u'|', Qt::SkipEmptyParts);
    if (n >= 0 && n < items.size())
        setTextMatrix(row, col, items[n]);
}

void SpreadList::CommitEditText(int row, int col)
{
    // A check-box cell holds a state rather than text, so the editor's text must not overwrite it.
    if (colDataType(col) != FlexGrid::DataBoolean)
        setTextMatrix(row, col, editText());
}

void SpreadList::SetCellPicture(const QString &imagePath)
{
    const QImage thumbnail = Utils::GetImageDispatch(imagePath);
    // A null thumbnail is passed on as well, which takes away the picture the cell had before.
    setCellPicture(row(), col(), thumbnail);
    if (!thumbnail.isNull())
        setCellPictureAlignment(row(), col(), FlexGrid::AlignCenterCenter);
}

void SpreadList::SetCheckColumn(int col)
{
    if (col < 0 || col >= cols())
        return;
    // Every row below the fixed ones is reset, so check marks already set in the column are lost.
    for (int row = fixedRows(); row < rows(); ++row) {
        setCellChecked(row, col, FlexGrid::Unchecked);
        setCellPictureAlignment(row, col, FlexGrid::AlignCenterCenter);
    }
}

void SpreadList::SetCellChecked(int row, int col, int state)
{
    setCellChecked(row, col, state);
}

bool SpreadList::IsCellChecked(int row, int col) const
{
    return cellChecked(row, col) == FlexGrid::Checked;
}

void SpreadList::SetCellButton(int row, int col, int kind)
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return;
    // Removing a button undoes all three parts: the column's list, the remembered kind and the
    // picture.
    if (kind == NoButton) {
        setColComboList(col, QString());
        m_cellKinds.erase({row, col});
        setCellButtonPicture(row, col, {});
        return;
    }
    if (kind != FileButton && kind != SequenceButton)
        return;
    // Both kinds give the column the same "..." list; m_cellKinds and the picture are what tell a
    // file button from a sequence button.
    setColComboList(col, FileKind);
    m_cellKinds[{row, col}] = kind == FileButton ? FileKind : SequenceKind;
    setCellButtonPicture(row, col, buttonPicture(kind));
}

int SpreadList::GetCellButtonKind(int row, int col) const
{
    // A drop-down list on the cell being edited wins over a remembered button, whatever row and
    // col were passed.
    if (!editComboList().isEmpty())
        return ListButton;
    const auto found = m_cellKinds.find({row, col});
    if (found != m_cellKinds.end()) {
        if (found->second == FileKind)
            return FileButton;
        return found->second == SequenceKind ? SequenceButton : NoButton;
    }
    // Asked last, so a cell with a remembered button is not reported as a check box. A state other
    // than checked or unchecked means no check box.
    const int check = cellChecked(row, col);
    return check == FlexGrid::Checked || check == FlexGrid::Unchecked ? CheckBoxCell : NoButton;
}

void SpreadList::SetHeaderRowText(const QString &text)
{
    // Merging joins neighbours with equal text, so the same text goes into every scrollable column
    // of row 0.
    for (int col = fixedCols(); col < cols(); ++col)
        setTextMatrix(0, col, text);
    setMergeCells(true);
    setMergeRow(0, true);
}

void SpreadList::SetHeaderColumnText(const QString &text)
{
    // Rows 0 and 1 of column 0 get equal text so that they merge into one tall header cell.
    setTextMatrix(0, 0, text);
    setTextMatrix(1, 0, text);
    setMergeCells(true);
    setMergeCol(0, true);
}
