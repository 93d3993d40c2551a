/*
 * Runs the two field grids of a card dialog: text values in one, pictures in the other. InitSpread
 * builds the rows from the database's bindings and must come first, because pasting, Tab and
 * handFieldValues rely on the row counts it stores. Text values live in the string grid until
 * handFieldValues reads them, while a picture's path goes straight into the table fields and the
 * image grid only shows it. Clicks arrive as grid signals, and keys through an application-wide
 * event filter that sees them before the focused control. Both a chosen file and a captured
 * picture pass through resizedCopy, showPicture and SetImageItem.
 */
#include "CardForm.h"

#include "foundation/TempImages.h"

#include "CardCapture.h"
#include "CardPrintHandOver.h"

#include "database/CVantaDB.h"

#include "foundation/controls/ClipboardText.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/OffGuiThread.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/texts/BusyState.h"
#include "foundation/controls/ui/SpreadList.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

const QString kPrintMark = QStringLiteral("PRTMARK");
const QString kPrintInfo = QStringLiteral("PRTINFO");
const QString kConfigSuffix = QStringLiteral("_CONFIG");
constexpr int kInitialRows = 100;
// Column widths are in twips. These two fixed columns take 600 together, the same 30 units of 20
// that fitColumns sets aside.
constexpr int kNumberColTwips = 360;
constexpr int kButtonColTwips = 240;

// Splitting at either character with empty parts skipped makes CR LF count as one break, but blank
// lines vanish too: "A", an empty line and "B" give two pieces, not three.
QStringList lines(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
}

} // namespace

CardForm::CardForm(QDialog &dialog, SpreadList &stringGrid, SpreadList &imageGrid, CVantaDB &database)
    : QObject(&dialog), m_dialog(dialog), m_string(stringGrid), m_image(imageGrid), m_database(database)
{
    // The filter sits on the application, so it sees the events of other windows as well;
    // eventFilter has to check the window before it acts. The destructor removes it.
    qApp->installEventFilter(this);
    auto refuseFixedColumns = [](int, int col, bool *cancel) {
        if (col == NumberCol || col == LabelCol)
            *cancel = true;
    };
    connect(&m_string, &CVSFlexGrid::beforeEdit, this, refuseFixedColumns);
    connect(&m_image, &CVSFlexGrid::beforeEdit, this, refuseFixedColumns);
    connect(&m_string, &CVSFlexGrid::afterEdit, this,
            [this](int row, int col) { m_string.CommitEditText(row, col); });
    connect(&m_image, &CVSFlexGrid::afterEdit, this, [this](int row, int col) {
        // Nothing typed stays in a picture row.
        m_image.CommitEditText(row, col);
        if (!m_image.textMatrix(row, col).isEmpty())
            m_image.setTextMatrix(row, col, QString());
    });
    connect(&m_string, &CVSFlexGrid::click, this, &CardForm::onStringClick);
    connect(&m_image, &CVSFlexGrid::click, this, &CardForm::onImageClick);
    connect(&m_image, &CVSFlexGrid::dblClick, this, [this] {
        if (m_image.col() == ValueCol && m_image.row() >= kFirstRow && openImage)
            openImage(m_image.row());
    });
    connect(&m_string, &CVSFlexGrid::cellButtonClick, this,
            [this](int row, int col) { onButtonClick(m_string, row, col); });
    connect(&m_image, &CVSFlexGrid::cellButtonClick, this,
            [this](int row, int col) { onButtonClick(m_image, row, col); });
}

CardForm::~CardForm()
{
    qApp->removeEventFilter(this);
}

// Resets both grids, then lays out one row per binding of kind 10 (text) or 11 (image); other
// kinds get no row. With two text fields and one image field "Photo", the string grid holds two
// visible rows, then hidden rows for PRTMARK, PRTINFO and Photo_CONFIG, so it has kFirstRow + 5
// rows, and the image grid has kFirstRow + 1.
void CardForm::InitSpread(bool clickOpensEditor)
{
    m_clickOpensEditor = clickOpensEditor;
    const struct
    {
        SpreadList *grid;
        QString caption;
    } grids[] = {{&m_string, tr("String Field")}, {&m_image, tr("Image Field")}};
    for (const auto &g : grids) {
        SpreadList &grid = *g.grid;
        grid.dropSelection();
        grid.SetRowCount(0);
        grid.setCols(4);
        // An interim size, so that the headers and widths can be set; the real row counts follow
        // once the bindings have been sorted by kind.
        grid.setRows(kInitialRows);
        grid.setFixedRows(2);
        grid.setFixedCols(1);
        grid.clear();
        for (int col = 0; col < 4; ++col)
            grid.setColDataType(col, FlexGrid::DataString);
        grid.setColWidth(NumberCol, kNumberColTwips);
        grid.setColWidth(ButtonCol, kButtonColTwips);
        grid.SetHeaderRowText(g.caption);
        grid.SetHeaderColumnText(QString());
        grid.setTextMatrix(1, LabelCol, tr("Name"));
        grid.setTextMatrix(1, ValueCol, tr("Value"));
        grid.setTextMatrix(1, ButtonCol, QString());
        grid.setRowHeight(-1, kRowTwips);
        grid.setEditable(FlexGrid::EditKeyboardMouse);
    }

    QStringList textLabels;
    QStringList imageLabels;
    for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
        if (binding.kind == 10)
            textLabels.append(binding.designField);
        else if (binding.kind == 11)
            imageLabels.append(binding.designField);
    }
    QStringList hidden{kPrintMark, kPrintInfo};
    for (const QString &image : std::as_const(imageLabels))
        hidden.append(image + kConfigSuffix);
    m_textRows = int(textLabels.size());
    m_imageRows = int(imageLabels.size());

    m_string.SetRowCount(kFirstRow + m_textRows + int(hidden.size()));
    for (int i = 0; i < m_textRows; ++i) {
        const int row = kFirstRow + i;
        m_string.setTextMatrix(row, LabelCol, textLabels[i]);
        m_string.SetCellButton(row, ButtonCol, SpreadList::SequenceButton);
    }
    // The hidden rows come after the text rows, so that kFirstRow to kFirstRow + m_textRows - 1 is
    // exactly the range a user may edit. clearCells, paste, cut and Tab all depend on this order.
    for (int i = 0; i < hidden.size(); ++i) {
        const int row = kFirstRow + m_textRows + i;
        m_string.setTextMatrix(row, LabelCol, hidden[i]);
        m_string.SetRowBackColor(row, kHiddenRowColor);
        m_string.setRowHidden(row, true);
    }
    m_image.SetRowCount(kFirstRow + m_imageRows);
    for (int i = 0; i < m_imageRows; ++i) {
        const int row = kFirstRow + i;
        m_image.setTextMatrix(row, LabelCol, imageLabels[i]);
        m_image.SetCellButton(row, ButtonCol, SpreadList::FileButton);
        m_image.setRowHeight(row, kImageRowTwips);
    }
    fitColumns();
    m_string.dropSelection();
    m_image.dropSelection();
    if (m_imageRows == 0) {
        m_string.setFocus();
        m_string.SelectRow(kFirstRow);
    } else {
        m_image.SelectRow(kFirstRow);
    }
    m_string.setCol(ValueCol);
}

void CardForm::fitColumns()
{
    // The label and value columns share what the string grid has room for.
    const int width = std::max(600, int((m_string.clientWidth() / 20 - 30) * 0.5) * 20);
    for (SpreadList *grid : {&m_string, &m_image}) {
        grid->setColWidth(LabelCol, width);
        grid->setColWidth(ValueCol, width);
    }
}

QString CardForm::label(int row) const
{
    return m_string.textMatrix(row, LabelCol);
}

QString CardForm::value(int row) const
{
    return m_string.textMatrix(row, ValueCol);
}

// Empties the visible text values and all pictures. The hidden rows keep their values, and the
// paths in the table fields are not touched.
void CardForm::clearCells()
{
    for (int row = kFirstRow; row < kFirstRow + m_textRows; ++row)
        m_string.setTextMatrix(row, ValueCol, QString());
    for (int row = kFirstRow; row < m_image.rows(); ++row) {
        m_image.setCellPicture(row, ValueCol, QImage());
        m_image.setCellPictureAlignment(row, ValueCol, FlexGrid::AlignCenterCenter);
    }
}

void CardForm::showPicture(int row, const QString &path)
{
    if (row < kFirstRow || row >= m_image.rows())
        return;
    // SetCellPicture takes no row or column, so the target cell has to be made current before the
    // call.
    m_image.setCurrentCell(row, ValueCol);
    m_image.SetCellPicture(path);
    m_image.setCellPictureAlignment(row, ValueCol, FlexGrid::AlignCenterCenter);
    m_image.setRowHeight(row, kImageRowTwips);
}

void CardForm::clearSelection(SpreadList &grid)
{
    grid.SetIsSelected(-1, false);
}

void CardForm::onStringClick()
{
    clearSelection(m_image);
    if (setCaptureEnabled)
        setCaptureEnabled(false);
    // The row under the mouse is checked, not only the current cell, so that a click on a header
    // opens no editor while a value cell is current.
    if (m_clickOpensEditor && m_string.col() == ValueCol && m_string.mouseRow() >= kFirstRow)
        m_string.editCell();
}

void CardForm::onImageClick()
{
    clearSelection(m_string);
    // In the mode where a click opens the editor, the row under the mouse counts, so a header
    // click opens nothing; otherwise it is the current row.
    const int row = m_clickOpensEditor ? m_image.mouseRow() : m_image.row();
    if (m_image.col() == ValueCol) {
        if (setCaptureEnabled)
            setCaptureEnabled(true);
        if (row >= kFirstRow && openImage)
            openImage(row);
        return;
    }
    if (setCaptureEnabled)
        setCaptureEnabled(false);
    if (m_image.col() == ButtonCol && m_image.mouseRow() >= kFirstRow)
        m_image.editCell();
}

// The button kind is checked along with the grid, so a cell without the expected button does
// nothing. A cancelled sequence dialog returns an empty formula, and the old value stays.
void CardForm::onButtonClick(SpreadList &grid, int row, int col)
{
    if (&grid == &m_string && grid.GetCellButtonKind(row, col) == SpreadList::SequenceButton) {
        if (setCaptureEnabled)
            setCaptureEnabled(false);
        const QString formula = runSequenceDialog ? runSequenceDialog() : QString();
        if (!formula.isEmpty())
            m_string.setTextMatrix(row, ValueCol, formula);
    } else if (&grid == &m_image && grid.GetCellButtonKind(row, col) == SpreadList::FileButton && openImage) {
        openImage(row);
    }
}

// An open editor takes only the first line at its selection. Otherwise the lines run downwards
// from the current row and stop at the last text row: with three text rows, pasting "A", "B", "C"
// on the second fills the second and third, and "C" is dropped.
void CardForm::paste(const QString &text)
{
    const QStringList pieces = lines(text);
    if (m_string.isEditing()) {
        m_string.setEditSelText(pieces.value(0));
        return;
    }
    const int row = m_string.row();
    const int col = m_string.col();
    // Only value cells of text rows take pasted text: labels and the hidden rows never do.
    const int lastTextRow = kFirstRow + m_textRows - 1;
    if (col != ValueCol || row < kFirstRow || row > lastTextRow)
        return;
    if (!text.contains(u'\r') && !text.contains(u'\n')) {
        m_string.setTextMatrix(row, col, text);
        return;
    }
    for (int i = 0; i < pieces.size() && row + i <= lastTextRow; ++i)
        m_string.setTextMatrix(row + i, col, pieces[i]);
}

// With an open editor only its selected text is copied. Without one the current cell is copied,
// whichever column it is in, but cutting empties it only if it is a value cell of a text row, so
// labels and hidden rows survive.
void CardForm::copyCurrent(bool cut)
{
    if (m_string.isEditing()) {
        const QString editorText = m_string.editText();
        const int start = m_string.editSelStart();
        const int length = m_string.editSelLength();
        Utils::SetClipboardText(editorText.mid(start, length));
        if (cut)
            m_string.setEditSelText(QString());
        return;
    }
    const int row = m_string.row();
    const int col = m_string.col();
    Utils::SetClipboardText(m_string.textMatrix(row, col));
    if (cut && col == ValueCol && row >= kFirstRow && row < kFirstRow + m_textRows)
        m_string.setTextMatrix(row, col, QString());
}

// Walks up the parents, because the widget with the focus may be a child of the grid, such as a
// cell editor, and not the grid itself.
bool CardForm::inside(const QObject *object, const SpreadList &grid) const
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == &grid)
            return true;
    }
    return false;
}

void CardForm::dropQueuedClicks()
{
    m_droppingClicks = true;
    // Runs after the events queued now: from then on clicks count again.
    QMetaObject::invokeMethod(this, [this] { m_droppingClicks = false; }, Qt::QueuedConnection);
}

bool CardForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse button events of this dialog's window are swallowed; painting, keys and other
    // windows carry on while the flag is set.
    if (m_droppingClicks && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == &m_dialog) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Keys of this dialog only, before the focused control sees them.
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != &m_dialog)
        return false;
    return handleKey(widget, static_cast<QKeyEvent *>(event));
}

// Returns true when the key has been dealt with, which keeps it from the focused control; false
// lets Qt deliver it as usual. The order of the tests matters: the Ctrl combinations come before
// plain keys.
bool CardForm::handleKey(QWidget *focus, QKeyEvent *event)
{
    const bool inString = inside(focus, m_string);
    const bool inImage = inside(focus, m_image);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();

    if (ctrl && key == Qt::Key_A) {
        if (m_string.isEditing())
            m_string.setEditSel(0, int(m_string.editText().size()));
        // Ctrl+A is taken even when no text editor is open, so a grid never gets to act on it.
        return true;
    }
    if (ctrl && (key == Qt::Key_C || key == Qt::Key_X || key == Qt::Key_V)) {
        // Outside the string grid the clipboard keys go on to the control that has the focus.
        if (!inString)
            return false;
        if (key == Qt::Key_V)
            paste(Utils::GetClipboardText());
        else
            copyCurrent(key == Qt::Key_X);
        return true;
    }
    if (key == Qt::Key_Tab && !ctrl) {
        if (inImage && m_imageRows > 0) {
            if (setCaptureEnabled)
                setCaptureEnabled(true);
            // A current row above the first field, or none at all, counts as kFirstRow - 1, so Tab
            // starts at kFirstRow. With three pictures, Tab on row kFirstRow + 2 gives kFirstRow +
            // 3, which is past the end and wraps to kFirstRow.
            int next = std::max(m_image.row(), kFirstRow - 1) + 1;
            if (next >= kFirstRow + m_imageRows)
                next = kFirstRow;
            m_image.setCurrentCell(next, LabelCol);
            m_image.SelectRow(next);
            m_image.editCell();
            return true;
        }
        if (setCaptureEnabled)
            setCaptureEnabled(false);
        if (inString && m_textRows > 0) {
            // The open editor is closed before the current cell moves, so that it is finished on
            // the row it belongs to.
            if (m_string.isEditing())
                m_string.finishEditing(true);
            int next = std::max(m_string.row(), kFirstRow - 1) + 1;
            // The hidden rows are passed over.
            if (next >= kFirstRow + m_textRows)
                next = kFirstRow;
            m_string.setCurrentCell(next, ValueCol);
            m_string.editCell();
            return true;
        }
        // From any other control, or from an image grid without rows, Tab enters the first text
        // value. If there are no text rows either, the key falls through to Qt's normal focus
        // change.
        if (m_textRows > 0) {
            m_string.setFocus();
            m_string.setCurrentCell(kFirstRow, ValueCol);
            m_string.editCell();
            return true;
        }
        return false;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && inImage && m_imageRows > 0
        && m_image.row() >= kFirstRow && !m_image.isEditing()) {
        if (openImage)
            openImage(m_image.row());
        return true;
    }
    // Escape ends one thing at a time: an edit in the image grid, then one in the string grid, and
    // only with neither open does it reject the dialog.
    if (key == Qt::Key_Escape) {
        if (m_image.isEditing()) {
            m_image.finishEditing(true);
            return true;
        }
        if (m_string.isEditing()) {
            m_string.finishEditing(true);
            return true;
        }
        m_dialog.reject();
        return true;
    }
    return false;
}

// Making the cell current before the file dialog opens means a cancel only has to select the row
// again. The picture is shown first and its path stored after it; both use the copy, not the
// chosen file.
void CardForm::OpenImageDlg(int row)
{
    if (setCaptureEnabled)
        setCaptureEnabled(true);
    FileOpenRequest request;
    request.filter = tr("Image Files (*.jpg *.jpeg *.jpe *.gif *.bmp *.png);;All Files (*)");
    m_image.setCurrentCell(row, ValueCol);
    const QString chosen = FileDialogs::openFile(&m_dialog, request);
    if (chosen.isEmpty()) {
        m_image.SelectRow(row);
        return;
    }
    // A file that is no picture, or one that cannot be copied, changes nothing.
    const QString copy = resizedCopy(chosen);
    if (copy.isEmpty())
        return;
    showPicture(row, copy);
    SetImageItem(row, copy);
    m_image.SelectRow(row);
}

QString CardForm::resizedCopy(const QString &picture)
{
    // A camera's photo is decoded whole to be shrunk: on a worker, while the window keeps
    // its events.
    QString copy;
    // The worker writes to and reads from locals by reference, so this call must not return before
    // the work is done.
    RunOffGuiThread([&copy, &picture] { copy = Utils::ImageResize(picture, 0); });
    return copy;
}

// Follows the row's label to the first binding with that design field, and from there to the table
// field of the bound name, whose value becomes the path, cut to 1023 characters. If either step
// finds nothing, no value changes; the result is 1 in both cases.
int CardForm::SetImageItem(int row, const QString &path)
{
    const QString label = m_image.textMatrix(row, LabelCol);
    for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
        if (binding.designField != label)
            continue;
        for (TableFieldEntry &field : m_database.m_tableFields) {
            if (field.name == binding.tableField) {
                field.value = path.left(1023);
                break;
            }
        }
        break;
    }
    return 1;
}

// Without a chosen plug-in a non-camera capture returns before the running flag or the busy state
// is touched. After that point there is no early return, so begin and end stay paired and the flag
// is cleared again; a new exit in between would have to do both.
void CardForm::runCapture(CardCapture &capture, bool camera, bool &running)
{
    const QString name = camera ? QString() : capture.capturePluginName();
    if (!camera && name.isEmpty())
        return;
    running = true;
    // The row is remembered before the job starts, so the picture goes to the row that was current
    // then, even if the selection moves meanwhile.
    const int row = m_image.row();
    BusyState::instance().begin();
    // The folder name is appended without a separator, so m_projectFolder has to end with one.
    const QString folder = m_database.m_projectFolder + QStringLiteral("CaptureFiles/");
    Utils::MakeProjectFolder(folder);
    const QString picture = capture.capture(camera, name, folder);
    if (!picture.isEmpty() && row >= kFirstRow) {
        const QString copy = resizedCopy(picture);
        if (!copy.isEmpty()) {
            showPicture(row, copy);
            SetImageItem(row, copy);
        }
    }
    BusyState::instance().end();
    running = false;
}

// Fills the bindings from the form and then hands them to printing. Text values come from the
// string grid's visible rows, each going to the first binding with that label and cut to 1023
// characters.
void CardForm::handFieldValues(CardPrintHandOver &print)
{
    QList<BindingEntry> &bindings = m_database.m_bindings;
    for (int row = kFirstRow; row < kFirstRow + m_textRows; ++row) {
        for (BindingEntry &binding : bindings) {
            if (binding.designField == label(row)) {
                binding.value = value(row).left(1023);
                break;
            }
        }
    }
    // The image grid holds only pictures, so the paths are read from the table fields where
    // SetImageItem put them. A binding whose table field is not found keeps its old value, and the
    // search goes on to the next binding with the same label.
    for (int row = kFirstRow; row < m_image.rows(); ++row) {
        const QString imageLabel = m_image.textMatrix(row, LabelCol);
        for (BindingEntry &binding : bindings) {
            if (binding.designField != imageLabel)
                continue;
            const auto field = std::find_if(m_database.m_tableFields.cbegin(), m_database.m_tableFields.cend(),
                                            [&](const TableFieldEntry &f) { return f.name == binding.tableField; });
            if (field != m_database.m_tableFields.cend()) {
                binding.value = field->value.left(1023);
                break;
            }
        }
    }
    // All bindings are handed over, including those without a row in either grid, which carry the
    // value they already had.
    for (const BindingEntry &binding : std::as_const(bindings))
        print.setFieldValue(binding.designField, binding.value);
}
