/*
 * Lays out a popup of colour cells and two command buttons, and turns a mouse release over one of
 * them into the dialog's result. The caller sets position, color and hasColor; exec() then builds
 * the children through prepare() and runs the dialog, and on acceptance the same color and
 * hasColor carry the answer. The dialog handles the mouse for its children: trackMouse() marks the
 * one under the pointer as pushed, and the release acts on that mark. m_cells holds the theme
 * cells column by column, then the standard ones, and the lookups by place depend on that order.
 */
#include "CDlgGalleryColor.h"

#include "CXTPColorButton.h"
#include "CXTPMenuButton.h"

#include "properties/ColorTables.h"
#include "properties/ObjPropIds.h"

#include "foundation/controls/ColorDialogService.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int Left = 2;
constexpr int CellWidth = 17;
constexpr int LabelWidth = 170;
constexpr int LabelHeight = 16;
constexpr int MenuHeight = 22;
// Row 0 stands apart with gaps on both sides; rows 1-5 form one block.
constexpr int RowHeights[ColorTables::ThemeRows] = {17, 15, 13, 13, 13, 15};

} // namespace

CDlgGalleryColor::CDlgGalleryColor(const RibbonIconSet *icons, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_icons(icons)
{
    setObjectName(QString::number(ObjPropIds::DialogColorPicker));
    // Without tracking, move events would come only while a button is held, and the highlight
    // would not follow a free pointer.
    setMouseTracking(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

QLabel *CDlgGalleryColor::addLabel(const QString &text, int top)
{
    auto *label = new QLabel(text, this);
    // Lets mouse events over a label reach the dialog, so trackMouse() also clears the highlight
    // there.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(Left, top, LabelWidth, LabelHeight);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    label->setFont(f);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(240, 242, 245));
    p.setColor(QPalette::WindowText, QColor(30, 57, 91));
    label->setPalette(p);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(3);
    // The line lies one pixel below the label: a label at 1 with height 16 gives 18. prepare()
    // reads this entry back to place the cells two pixels further down, at 20.
    m_separators.push_back(top + LabelHeight + 1);
    return label;
}

void CDlgGalleryColor::prepare()
{
    // The children are built once, so color, hasColor and position must be set before the first
    // call; later changes do not alter the marked cells or move the popup.
    if (m_prepared)
        return;
    m_prepared = true;
    using namespace ColorTables;
    addLabel(tr("Theme Colors"), 1);
    int top = m_separators.back() + 2;
    for (int column = 0; column < ThemeColumns; ++column) {
        int y = top;
        for (int row = 0; row < ThemeRows; ++row) {
            // The rows with a gap are the taller ones in RowHeights. Starting at 20, the rows of a
            // column begin at 20, 37, 52, 65, 78 and 91 and end before 106.
            const bool topGap = row == 0 || row == 1;
            const bool bottomGap = row == 0 || row == ThemeRows - 1;
            auto *cell = new CXTPColorButton(themeColor(column, row), themeCaption(column, row), topGap, bottomGap, this);
            cell->setObjectName(QString::number(ObjPropIds::Ctrl::FirstThemeCell + 10 * column + row));
            cell->setGeometry(Left + CellWidth * column, y, CellWidth, RowHeights[row]);
            m_cells.push_back(cell);
            y += RowHeights[row];
        }
    }
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first free one.
    int bottom = m_cells.back()->geometry().bottom() + 1;
    addLabel(tr("Standard Colors"), bottom + 1);
    top = m_separators.back() + 2;
    const auto &standard = pickerStandardColors();
    for (int i = 0; i < int(standard.size()); ++i) {
        auto *cell = new CXTPColorButton(standard[std::size_t(i)].color, QString::fromLatin1(standard[std::size_t(i)].name),
                                         true, true, this);
        cell->setObjectName(QString::number(ObjPropIds::Ctrl::FirstStandardCell + i));
        cell->setGeometry(Left + CellWidth * i, top, CellWidth, CellWidth);
        m_cells.push_back(cell);
    }
    // Each cell with the current colour is marked, so a colour found in both groups is marked in
    // both.
    for (CXTPColorButton *cell : m_cells)
        cell->setCurrent(hasColor && cell->color() == color);

    bottom = m_cells.back()->geometry().bottom() + 1;
    // The width must be known before either button is placed, hence two loops: the first finds the
    // widest button, with LabelWidth as the minimum, and the second gives both that width.
    int width = LabelWidth;
    for (const int id : {ObjPropIds::ID_NO_COLOR, ObjPropIds::ID_MORE_COLORS}) {
        auto *button = new CXTPMenuButton(id, m_icons, this);
        button->setObjectName(QString::number(id));
        width = std::max(width, button->sizeHint().width());
        m_menuButtons.push_back(button);
    }
    for (CXTPMenuButton *button : m_menuButtons) {
        button->setGeometry(Left, bottom + 1, width, MenuHeight);
        bottom = button->geometry().bottom() + 1;
    }
    // The front button is the one for ID_NO_COLOR, as the list above starts with it.
    m_menuButtons.front()->setChecked(!hasColor);
    resize(Left + width + 3, bottom + 2);
    move(position);
}

int CDlgGalleryColor::exec()
{
    prepare();
    return QDialog::exec();
}

CXTPColorButton *CDlgGalleryColor::themeCell(int column, int row) const
{
    // Column 2, row 3 is cell 2 * 6 + 3 = 15. The row must stay below ThemeRows, or the index runs
    // into the next column. Before prepare() the list is empty and the result is null.
    const std::size_t index = std::size_t(column * ColorTables::ThemeRows + row);
    return index < m_cells.size() ? m_cells[index] : nullptr;
}

CXTPColorButton *CDlgGalleryColor::standardCell(int index) const
{
    // The standard cells start right after the last theme cell.
    const std::size_t at = std::size_t(ColorTables::ThemeColumns * ColorTables::ThemeRows + index);
    return at < m_cells.size() ? m_cells[at] : nullptr;
}

CXTPMenuButton *CDlgGalleryColor::menuButton(int commandId) const
{
    return findChild<CXTPMenuButton *>(QString::number(commandId));
}

void CDlgGalleryColor::trackMouse(const QPoint &pos)
{
    for (CXTPColorButton *cell : m_cells)
        cell->setPushed(cell->geometry().contains(pos));
    for (CXTPMenuButton *button : m_menuButtons)
        button->setPushed(button->geometry().contains(pos));
}

void CDlgGalleryColor::mouseMoveEvent(QMouseEvent *event)
{
    trackMouse(event->position().toPoint());
}

void CDlgGalleryColor::mousePressEvent(QMouseEvent *event)
{
    // A popup window also receives presses made outside it, with positions that lie beyond its own
    // rectangle.
    if (!rect().contains(event->position().toPoint()))
        reject();
}

void CDlgGalleryColor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Brings the marks up to date with the release position, so the choice does not depend on an
    // earlier move event.
    trackMouse(event->position().toPoint());
    for (CXTPMenuButton *button : m_menuButtons) {
        if (button->isPushed()) {
            runCommand(button->commandId());
            return;
        }
    }
    for (CXTPColorButton *cell : m_cells) {
        if (cell->isPushed()) {
            color = cell->color();
            hasColor = true;
            accept();
            return;
        }
    }
    // Over a gap or a label: nothing happens.
}

void CDlgGalleryColor::runCommand(int commandId)
{
    if (commandId == ObjPropIds::ID_NO_COLOR) {
        // color keeps its old value here, so a caller has to look at hasColor first.
        hasColor = false;
        accept();
        return;
    }
    m_inColorDialog = true;
    const std::optional<COLORREF> chosen = ColorDialogs::choose(parentWidget(), color);
    m_inColorDialog = false;
    // Cancelling the colour dialog closes the popup as well, with color and hasColor as they were.
    if (!chosen) {
        reject();
        return;
    }
    color = *chosen;
    hasColor = true;
    accept();
}

void CDlgGalleryColor::keyPressEvent(QKeyEvent *event)
{
    // Alt pressed alone arrives as Key_Alt, and together with another key as a modifier; both
    // close the popup. Other keys go to QDialog, which rejects on Escape.
    if (event->key() == Qt::Key_Alt || (event->modifiers() & Qt::AltModifier)) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgGalleryColor::changeEvent(QEvent *event)
{
    // Switching away closes the popup, but not while it shows the colour dialog.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !m_inColorDialog)
        reject();
    QDialog::changeEvent(event);
}

void CDlgGalleryColor::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The thin border and the etched line under each label.
    painter.setPen(QColor(160, 160, 160));
    // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so without the adjustment the right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (const int y : m_separators) {
        painter.setPen(QColor(160, 160, 160));
        painter.drawLine(Left, y, Left + LabelWidth - 1, y);
        painter.setPen(Qt::white);
        painter.drawLine(Left, y + 1, Left + LabelWidth - 1, y + 1);
    }
}
