/*
 * Lists the design's fields, one row each with a blank last row for a new one, and lets the user
 * add, rename, fill, delete, connect and disconnect them. A row holds no pointer to its field:
 * methods take the name from the row and look the field up in the design state, so the row text
 * must stay in step with the stored names. A finished edit goes from the delegate through a queued
 * call to EndInlineEdit, which checks it, changes the field and ends in fieldsChanged, where the
 * list is rebuilt and the design saved or redrawn. RefreshFieldList must be followed by
 * AddBlankField, because the last row is taken to be the blank one. The row last clicked or edited
 * is kept apart from the list's own selection, which the Connect and Disconnect buttons use.
 */
#include "CFieldDlg.h"

#include "view/FieldManagerRules.h"
#include "view/PictureFileCommands.h"

#include "document/CGBase.h"
#include "document/CGFld.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/ModelCodes.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ClipboardText.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/MenuBuilder.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace FieldManagerRules;

namespace {

constexpr int kFieldColumnText = 2281;
constexpr int kValueColumnText = 2280;
constexpr int kDisconnectQuestion = 2279;
constexpr int kFrontCommand = 1449;
constexpr int kBackCommand = 1444;
// Data role of column 0 that holds the row's usage mask, the sum of the legend bits that apply to
// the field.
constexpr int kUsageRole = Qt::UserRole + 1;
constexpr int kRowHeight = 18;

struct LegendEntry
{
    int bit;
    const char *caption;
};
// The order fixes an icon's slot in the rows and its cell in the legend box. The captions are only
// marked for translation here; the constructor passes them to tr().
const LegendEntry Legend[] = {
    {Front, QT_TRANSLATE_NOOP("CFieldDlg", "on Front Page")},
    {Back, QT_TRANSLATE_NOOP("CFieldDlg", "on Back Page")},
    {ColourPanel, QT_TRANSLATE_NOOP("CFieldDlg", "on Color Panel")},
    {BlackPanel, QT_TRANSLATE_NOOP("CFieldDlg", "on Black Panel")},
    {OverlayPanel, QT_TRANSLATE_NOOP("CFieldDlg", "on Overlay Panel")},
    {FluorescentPanel, QT_TRANSLATE_NOOP("CFieldDlg", "on Fluorescent Panel")},
    {TextElement, QT_TRANSLATE_NOOP("CFieldDlg", "Text Object")},
    {BarcodeElement, QT_TRANSLATE_NOOP("CFieldDlg", "Barcode Object")},
    {ImageElement, QT_TRANSLATE_NOOP("CFieldDlg", "Image Object")},
};

// Gives an empty name for a null item and for the blank row, which callers read as "no field". One
// marker is removed: "~NAME" gives "NAME".
QString nameOf(const QTreeWidgetItem *item)
{
    // Column 0 carries the "~" marker in front of the name.
    QString text = item ? item->text(0) : QString();
    return text.startsWith(u'~') ? text.mid(1) : text;
}

} // namespace

// A row: the legend icons of its usage mask, then the name, and the value in column 1.
class CFieldDlg::RowDelegate : public QStyledItemDelegate
{
public:
    RowDelegate(CFieldDlg &dialog) : QStyledItemDelegate(&dialog), m_dialog(dialog) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        // openEditor() finds the open editor by this object name, so the two must match.
        editor->setObjectName(QStringLiteral("FieldEditor"));
        if (index.column() == 0) {
            // Names are typed in upper case.
            QObject::connect(editor, &QLineEdit::textEdited, editor, [editor](const QString &typed) {
                // setText() moves the cursor to the end, so the position is put back for typing in
                // the middle of a name. With "AC" and a "b" typed between, the text becomes "ABC"
                // and the cursor stays at 2. setText() does not emit textEdited, so this does not
                // call itself.
                const int cursor = editor->cursorPosition();
                editor->setText(typed.toUpper());
                editor->setCursorPosition(cursor);
            });
        }
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QString text = index.data().toString();
        // The marker is not part of the name and is kept out of the editor. A value that starts
        // with "~" is shown whole.
        if (index.column() == 0 && text.startsWith(u'~'))
            text.remove(0, 1);
        static_cast<QLineEdit *>(editor)->setText(text);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The list is rebuilt by the end of the edit: after the editor has gone.
        const QString text = static_cast<QLineEdit *>(editor)->text();
        // Row and column are copied as numbers because the index may no longer be valid when the
        // queued call runs. The dialog is the context of that call, so the call is dropped if the
        // dialog is destroyed first. The cell itself is not written here; it keeps its old text
        // until EndInlineEdit accepts the new one.
        const int row = index.row();
        const int column = index.column();
        QMetaObject::invokeMethod(
            &m_dialog, [dialog = &m_dialog, row, column, text] { dialog->EndInlineEdit(row, column, text); },
            Qt::QueuedConnection);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QRect cell = option.rect.adjusted(0, 0, 2, 2);
        // The name editor starts to the right of the icons, near the 112 pixels where paint() puts
        // the name. A value editor gives up the width of the "..." button while that button
        // exists, so the button stays reachable.
        if (index.column() == 0)
            cell.setLeft(option.rect.left() + 110);
        else if (m_dialog.m_pickImage)
            cell.setRight(cell.right() - m_dialog.m_pickImage->width());
        editor->setGeometry(cell);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        QRect text = option.rect.adjusted(2, 0, 0, 0);
        if (index.column() == 0) {
            const int usage = index.data(kUsageRole).toInt();
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            // The stored ratio starts at 0, so the first paint draws the icons. They are drawn
            // again when the ratio changes, for example from 1 to 2 on another screen.
            if (ratio != m_iconRatio) {
                m_icons.clear();
                for (const LegendEntry &entry : Legend)
                    m_icons.append(legendIcon(entry.bit, ratio));
                m_iconRatio = ratio;
            }
            int k = 0;
            // The slot number also advances for bits that are not set, so each icon keeps its own
            // column down the list. A text field on the front page has icons in slots 0 and 6 and
            // a gap between them.
            for (const LegendEntry &entry : Legend) {
                if (usage & entry.bit)
                    painter->drawPixmap(option.rect.left() + kIconSize * k,
                                        option.rect.top() + (option.rect.height() - kIconSize) / 2, m_icons[k]);
                ++k;
            }
            text.setLeft(option.rect.left() + 112);
        }
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The list uses uniform row heights, so this one fixed height serves for all rows, and it
        // also becomes the side of the square "..." button.
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }

private:
    CFieldDlg &m_dialog;
    // The legend icons in the order of the legend, drawn once for the pixel ratio, not
    // for every row on every paint.
    mutable qreal m_iconRatio = 0;
    mutable QList<QPixmap> m_icons;
};

// Draws the icon for one usage bit in coordinates of about 12 by 12 units, whatever the pixel
// ratio. A bit with no case gives a fully transparent pixmap.
QPixmap CFieldDlg::legendIcon(int bit, qreal ratio)
{
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    // Must be set before the painter is opened: the painter then scales the same coordinates to
    // the larger pixmap. At ratio 2 the pixmap has twice the pixels each way and the icon keeps
    // its size on screen.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1.5, 1.5, 9, 9);
    const auto card = [&](const QColor &face) {
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(0.5, 2.5, 11, 7), 1.5, 1.5);
    };
    switch (bit) {
    case Front: // a card with a photo square at the left
        card(Qt::white);
        p.fillRect(QRectF(2, 4, 3, 4), QColor(0x30, 0x70, 0xC0));
        break;
    case Back: // a card with the magnetic stripe
        card(Qt::white);
        p.fillRect(QRectF(1, 4, 10, 2), QColor(0x30, 0x30, 0x30));
        break;
    case ColourPanel:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0x30, 0x30));
        p.drawEllipse(QRectF(1, 1, 6, 6));
        p.setBrush(QColor(0x30, 0xB0, 0x30));
        p.drawEllipse(QRectF(5, 1, 6, 6));
        p.setBrush(QColor(0x30, 0x60, 0xE0));
        p.drawEllipse(QRectF(3, 5, 6, 6));
        break;
    case BlackPanel:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(box);
        break;
    case OverlayPanel: // a clear layer over the card
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.setBrush(QColor(0xD8, 0xE8, 0xF8));
        p.drawRect(QRectF(2.5, 0.5, 9, 7));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 4.5, 9, 7));
        break;
    case FluorescentPanel: // a glowing star
        p.setPen(QColor(0xA0, 0x30, 0xC0));
        // Four lines through the centre, at 0, 45, 90 and 135 degrees, make eight rays. Each turn
        // is undone by restore(), or the angles would add up.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(6, 6);
            p.rotate(45 * i);
            p.drawLine(QPointF(-5, 0), QPointF(5, 0));
            p.restore();
        }
        break;
    case TextElement: // lines of a paragraph
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.2));
        // The last line stops at 7 instead of 11, like the short end of a paragraph.
        for (const qreal y : {2.5, 5.5, 8.5})
            p.drawLine(QPointF(1, y), QPointF(y > 8 ? 7 : 11, y));
        break;
    case BarcodeElement:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const qreal x : {1.0, 3.0, 4.5, 7.0, 9.0, 10.0})
            p.drawRect(QRectF(x, 1, x == 3.0 || x == 7.0 ? 1.0 : 0.6, 10));
        break;
    case ImageElement: // a landscape picture
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(QColor(0xC8, 0xE0, 0xF8));
        p.drawRect(QRectF(0.5, 1.5, 11, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0x90, 0x40));
        p.drawPolygon(QPolygonF({QPointF(1, 10), QPointF(5, 5), QPointF(8, 8), QPointF(11, 6), QPointF(11, 10)}));
        break;
    default:
        break;
    }
    return pixmap;
}

CFieldDlg::CFieldDlg(DesignViewModel &model, ViewCommand viewCommand, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_model(model), m_viewCommand(std::move(viewCommand))
{
    ControlIds::set(this, kDialogId);
    setObjectName(QStringLiteral("FieldManager"));
    setWindowTitle(tr("Field Manager"));
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    ControlIds::set(m_list, ListId);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({Utils::GetResString(kFieldColumnText), Utils::GetResString(kValueColumnText)});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setItemDelegate(new RowDelegate(*this));
    // The list opens no editor by itself. Editing starts through BeginInlineEdit, which can refuse
    // a cell.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setSectionsClickable(false);
    m_list->header()->resizeSection(0, 200);
    m_list->setMinimumSize(360, 200);
    layout->addWidget(m_list, 1);

    auto *legend = new QGroupBox(tr("Description : The object which is linked with the field is "), this);
    auto *grid = new QGridLayout(legend);
    int at = 0;
    for (const LegendEntry &entry : Legend) {
        auto *icon = new QLabel(legend);
        icon->setPixmap(legendIcon(entry.bit, devicePixelRatioF()));
        auto *caption = new QLabel(tr(entry.caption), legend);
        // Three icon and caption pairs to a row: entry 4 goes to row 1, with its icon in column 2
        // and its caption in column 3.
        grid->addWidget(icon, at / 3, (at % 3) * 2);
        grid->addWidget(caption, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    grid->setColumnStretch(5, 1);
    layout->addWidget(legend);

    auto *buttons = new QHBoxLayout;
    auto *print = new QPushButton(tr("&Print"), this);
    ControlIds::set(print, PrintId);
    m_print = print;
    m_connect = new QPushButton(tr("&Connect Field"), this);
    ControlIds::set(m_connect, ConnectId);
    m_disconnect = new QPushButton(tr("&Disconnect"), this);
    ControlIds::set(m_disconnect, DisconnectId);
    auto *close = new QPushButton(tr("Close(&C)"), this);
    ControlIds::set(close, CloseId);
    for (QPushButton *button : {print, m_connect, m_disconnect, close}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed while
        // editing a cell could then click one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->insertStretch(0, 1);
    layout->addLayout(buttons);

    connect(m_connect, &QPushButton::clicked, this, &CFieldDlg::OnConnectField);
    connect(m_disconnect, &QPushButton::clicked, this, &CFieldDlg::OnDisconnect);
    connect(print, &QPushButton::clicked, this, &CFieldDlg::OnPrint);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { OnListClick(m_list->indexOfTopLevelItem(item)); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A click below the rows finds no item and gives row -1, which OnListRClick ignores.
        OnListRClick(m_list->indexOfTopLevelItem(m_list->itemAt(at)), m_list->viewport()->mapToGlobal(at));
    });
    // The default runner returns the command number stored in the chosen action, or 0 when the
    // menu is dismissed.
    m_menuRunner = [](QMenu &menu, const QPoint &at) {
        const QAction *chosen = menu.exec(at);
        return chosen ? chosen->data().toInt() : 0;
    };
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int column) {
        BeginInlineEdit(m_list->indexOfTopLevelItem(item), column);
    });
    m_list->installEventFilter(this);
    // The buttons depend on the design's selection, which can change outside this dialog. The
    // timer reads it again at each tick.
    m_buttons.setInterval(kButtonTimerMs);
    connect(&m_buttons, &QTimer::timeout, this, &CFieldDlg::updateButtons);
    m_buttons.start();

    RefreshFieldList();
    AddBlankField();
    updateButtons();
    // The model learns of the dialog last, when the list is filled and the buttons are set.
    m_model.setFieldManager(this);
}

CFieldDlg::~CFieldDlg()
{
    m_buttons.stop();
    // The model must outlive the dialog: it is told here to forget it, so that it keeps no pointer
    // to a destroyed window.
    m_model.setFieldManager(nullptr);
}

void CFieldDlg::RefreshFieldList()
{
    // The "..." button lies over a cell of a row that is about to go, so it is removed with the
    // rows.
    delete m_pickImage;
    m_list->clear();
    // Null entries get no row, so a row number is not an index into the field list.
    for (const OwnedPtr<CGFld> &field : m_model.state().FieldList) {
        if (!field)
            continue;
        auto *item = new QTreeWidgetItem(m_list, {u'~' + field->name, field->value});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(0, kUsageRole, usageOf(m_model.state(), field->id));
    }
    // With no current row, the next click on a row counts as a first click in OnListClick.
    m_currentRow = -1;
}

// The row has no name and no marker, which is how EndInlineEdit knows to make a new field. Without
// this row after a refresh, the last real field would be treated as the blank one: no value
// editing and no context menu.
void CFieldDlg::AddBlankField()
{
    auto *item = new QTreeWidgetItem(m_list, {QString(), QString()});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(0, kUsageRole, 0);
}

// Works out the usage masks again in place, so the rows, the selection and the "..." button stay,
// which a full refresh would lose. A row whose name finds no field gets 0.
void CFieldDlg::UpdateFieldIcons()
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        const CGFld *field = findByName(m_model.state(), nameOf(item));
        item->setData(0, kUsageRole, field ? usageOf(m_model.state(), field->id) : 0);
    }
    m_list->viewport()->update();
}

int CFieldDlg::usageOfRow(int row) const
{
    const QTreeWidgetItem *item = m_list->topLevelItem(row);
    return item ? item->data(0, kUsageRole).toInt() : 0;
}

// Gives -1 when no row is selected; callers test for it before they ask for the item.
int CFieldDlg::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    return selected.size() == 1 ? m_list->indexOfTopLevelItem(selected.first()) : -1;
}

void CFieldDlg::updateButtons()
{
    const std::vector<CWObj *> &selection = m_model.state().SelectionList;
    const int row = selectedRow();
    const bool named = row >= 0 && !nameOf(m_list->topLevelItem(row)).isEmpty();
    // Connecting acts on the first selected element, so that element must be of a kind that can
    // take a field, shown by a usage bit other than 0.
    const bool target = !selection.empty() && selection.front() && selection.front()->fieldUsageBit() != 0;
    m_connect->setEnabled(named && target);
    // Disconnect also needs a field that is used somewhere. OnDisconnect then works from the row's
    // field, not from the selected elements.
    m_disconnect->setEnabled(named && !selection.empty() && usageOfRow(row) != 0);
}

void CFieldDlg::OnListClick(int row)
{
    // Kept before it is overwritten: a click on the same row again means "show the other side".
    const int previous = m_currentRow;
    m_currentRow = row;
    const CGFld *field = findByName(m_model.state(), nameOf(m_list->topLevelItem(row)));
    if (!field)
        return;
    const int usage = usageOfRow(row);
    const int side = m_model.currentSide();
    if (m_viewCommand) {
        // Take a field used on both sides while side 0 is shown: the first click sends the front
        // command, the second the back command. If the field is used on the back alone, the first
        // click sends nothing and the second goes to the back. Sides other than 0 and 1 send no
        // command.
        if (previous == row) {
            // The second click shows the other side of card 1 where the field is used.
            if (side == 1 && (usage & Front))
                m_viewCommand(kFrontCommand);
            else if (side == 0 && (usage & Back))
                m_viewCommand(kBackCommand);
        } else if ((side == 0 && (usage & Front)) || (side == 1 && (usage & Back))) {
            m_viewCommand(side == 0 ? kFrontCommand : kBackCommand);
        }
    }
    // A row not tied to an image element passes -1, which just removes the button left by an
    // earlier click.
    showPickImageButton((usage & ImageElement) ? row : -1);
    DesignState &state = m_model.state();
    // A field in use replaces the selection with its own elements. For an unused field the
    // selection is kept, because the user may be about to connect that field to it.
    if (usage != 0)
        state.SelectionList.clear();
    // Read again because the view command above may have changed the side.
    const int shown = m_model.currentSide();
    for (const CardObjectList &list : state.LayerObjectLists[size_t(shown)])
        for (const OwnedPtr<CWObj> &obj : list) {
            if (!obj || obj->isDeleted() || !obj->element() || obj->boundFieldId() != field->id)
                continue;
            // Elements on panels hidden in the side's mask are not selected, as the user could not
            // see them.
            if (!(m_model.SidePanelMask[size_t(shown)] & obj->element()->GetPanel()))
                continue;
            // Taken out before it is added, so an element is in the selection once.
            std::erase(state.SelectionList, obj.get());
            state.SelectionList.push_back(obj.get());
        }
    m_model.fullRedraw();
    // Sets the buttons for the new selection at once, without waiting for the next tick.
    updateButtons();
}

void CFieldDlg::OnConnectField()
{
    const int row = selectedRow();
    const std::vector<CWObj *> &selection = m_model.state().SelectionList;
    // Tested here as well as in updateButtons, since the selection can change between two ticks
    // while the button is still enabled.
    if (row < 0 || selection.empty() || !selection.front())
        return;
    const CGFld *field = findByName(m_model.state(), nameOf(m_list->topLevelItem(row)));
    if (!field)
        return;
    // The namespace is written out because a plain connect() would find QObject's member function.
    // The icons are brought up to date whether or not the connection was made.
    const bool connected = FieldManagerRules::connect(m_model, *selection.front(), *field);
    UpdateFieldIcons();
    if (!connected)
        return;
    // A set handler takes over what follows a connection; without one the design is only redrawn.
    if (m_connectSave)
        m_connectSave();
    else
        m_model.fullRedraw();
}

void CFieldDlg::OnPrint()
{
    constexpr int FilePrintCommand = 57607;
    if (m_viewCommand)
        m_viewCommand(FilePrintCommand);
}

// Removes the old button, then puts a new one in the value cell of the given row. Row -1 finds no
// item, so nothing is put in its place.
void CFieldDlg::showPickImageButton(int row)
{
    delete m_pickImage;
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item)
        return;
    const QRect cell = m_list->visualItemRect(item).intersected(
        QRect(m_list->header()->sectionViewportPosition(1), 0, m_list->header()->sectionSize(1), m_list->viewport()->height()));
    const int side = m_list->visualItemRect(item).height();
    m_pickImage = new QPushButton(QStringLiteral("..."), m_list->viewport());
    ControlIds::set(m_pickImage, PickImageId);
    m_pickImage->setFlat(true);
    m_pickImage->setAutoDefault(false);
    // The button is a square at the right end of the cell, held inside the viewport when the
    // column runs past it. As right() is the last pixel within the cell, 1 is added: with right
    // 359 and side 18 it starts at 342 and covers 342 to 359.
    m_pickImage->setGeometry(std::min(cell.right(), m_list->viewport()->width() - 1) - side + 1, cell.top(), side, side);
    connect(m_pickImage, &QPushButton::clicked, this, &CFieldDlg::OnPickImage);
    m_pickImage->show();
    m_pickImage->raise();
}

void CFieldDlg::OnPickImage()
{
    // Uses the row that was clicked to show the button, not the list's selection.
    QTreeWidgetItem *item = m_list->topLevelItem(m_currentRow);
    CGFld *field = item ? findByName(m_model.state(), nameOf(item)) : nullptr;
    if (!field)
        return;
    QString path;
    int length = CGFld::ValueUnits;
    if (!PictureFileCommands::OpenImageFileDialog(this, field->value, path, length))
        return;
    // The cell is changed in place and the list is not rebuilt, so the button stays for another
    // choice. A cancelled file dialog returns before this and leaves the field as it was.
    item->setText(1, path);
    field->setValue(path);
    refreshElements(m_model, field->id);
    if (m_save)
        m_save();
    else
        m_model.fullRedraw();
}

void CFieldDlg::OnDisconnect()
{
    const int row = selectedRow();
    const CGFld *field = row < 0 ? nullptr : findByName(m_model.state(), nameOf(m_list->topLevelItem(row)));
    // The question is asked only when the row has a field, and 1 is the answer that goes ahead.
    if (!field || Utils::ErrorBoxOkCancel(Utils::GetResString(kDisconnectQuestion)) != 1)
        return;
    // Removes the links between elements and the field; the field itself stays in the list.
    unbind(m_model, field->id);
    UpdateFieldIcons();
}

// Opens the editor on a name (column 0) or a value (column 1). Returns false, with no editor
// opened, for a missing row, another column or the value of the blank row.
bool CFieldDlg::BeginInlineEdit(int row, int column)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item || column < 0 || column > 1)
        return false;
    // The blank row takes a name first.
    if (column == 1 && row == m_list->topLevelItemCount() - 1)
        return false;
    m_currentRow = row;
    // The row is made current because OnControlKey acts on the current item.
    m_list->setCurrentItem(item, column);
    m_list->editItem(item, column);
    return true;
}

// Takes the new text of one cell; the other half of the field is read from the row. It serves
// finished editors and also Ctrl+X and Ctrl+V on a row, so those pass the same checks and are
// saved the same way.
void CFieldDlg::EndInlineEdit(int row, int column, const QString &text)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item)
        return;
    DesignState &state = m_model.state();
    const QString oldName = nameOf(item);
    // No old name means the blank row, and a null field from here on means "make a new one".
    CGFld *field = oldName.isEmpty() ? nullptr : findByName(state, oldName);
    QString name = column == 0 ? text : oldName;
    const QString value = column == 1 ? text : item->text(1);
    if (name.startsWith(u'~'))
        name.remove(0, 1);
    // The stored name is what the checks and the binding see.
    if (column == 0)
        name = filteredName(name.toUpper());
    if (name.isEmpty()) {
        // A blank row left without a name makes no field; a field keeps its name.
        RefreshFieldList();
        AddBlankField();
        return;
    }
    // The field's own id goes with the name because a value edit passes its unchanged name through
    // this check too. A new field passes -1.
    const int refusal = nameRefusal(state, name, field ? field->id : -1);
    // A result of 0 accepts the name, -1 has a message of its own, and other results are the
    // number of the text to show. A refused edit returns before anything is stored, so the row
    // keeps its old text.
    if (refusal == -1) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0071"));
        return;
    }
    if (refusal != 0) {
        Utils::ErrorBox(Utils::GetResString(refusal));
        // A taken name: the editor opens again on the same cell.
        if (refusal == 2275)
            QMetaObject::invokeMethod(this, [this, row, column] { BeginInlineEdit(row, column); }, Qt::QueuedConnection);
        return;
    }
    if (!field) {
        // The next id after every id the design has given out.
        int last = state.MaxFieldId;
        // The counter may lag behind the fields present: with MaxFieldId 5 and a field of id 7,
        // the new field gets 8.
        for (const OwnedPtr<CGFld> &existing : state.FieldList)
            last = std::max(last, int(existing->id));
        state.MaxFieldId = last + 1;
        FieldList::add(state, createOwned<CGFld>(state.MaxFieldId, name, value));
        // Ownership has passed to the list, so the field is fetched again by its id for the steps
        // below.
        field = FieldList::find(state, state.MaxFieldId);
    } else {
        // Copied before setName(), both to see whether the stored name changed and to restore it.
        // A value edit leaves the name the same, so the table is not asked to rename anything.
        const QString previous = field->name;
        field->setName(name);
        field->setValue(value);
        // The binding follows the stored name; if it cannot, the field keeps its old one.
        if (previous != field->name && m_table && !m_table->renameField(previous, field->name)) {
            // The refused rename ends here with no save; the rebuilt list shows the old name
            // again.
            field->setName(previous);
            RefreshFieldList();
            AddBlankField();
            return;
        }
    }
    // The elements take the new value before the save or redraw in fieldsChanged.
    refreshElements(m_model, field->id);
    fieldsChanged();
}

// Null when no cell is being edited. The search goes through nested children, as the editor is a
// child of the list's viewport.
QLineEdit *CFieldDlg::openEditor() const
{
    return m_list->findChild<QLineEdit *>(QStringLiteral("FieldEditor"));
}

bool CFieldDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl must be the only modifier. A key that OnControlKey does not take goes on to the
        // list.
        if (key->modifiers() == Qt::ControlModifier && OnControlKey(key->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// With an editor open the keys work on its text; otherwise they work on the value of the current
// row, never on its name. Returns true when the key has been used and must not reach the list.
bool CFieldDlg::OnControlKey(int key)
{
    QLineEdit *editor = openEditor();
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    QTreeWidgetItem *item = m_list->currentItem();
    switch (key) {
    case Qt::Key_A:
        if (editor)
            editor->selectAll();
        // Without an editor, Ctrl+A is left to the list.
        return editor != nullptr;
    case Qt::Key_C:
    case Qt::Key_X:
        if (editor)
            Utils::SetClipboardText(editor->selectedText());
        else if (item)
            Utils::SetClipboardText(item->text(1));
        // Cut is the copy above followed by a removal. On a row, the value is emptied through
        // EndInlineEdit; the blank row has no name and is left alone.
        if (key == Qt::Key_X) {
            if (editor)
                editor->del();
            else if (item && !nameOf(item).isEmpty())
                EndInlineEdit(row, 1, QString());
        }
        return true;
    case Qt::Key_V: {
        const QString text = Utils::GetClipboardText();
        if (editor)
            editor->insert(text);
        else if (item && !nameOf(item).isEmpty())
            EndInlineEdit(row, 1, text);
        return true;
    }
    default:
        return false;
    }
}

void CFieldDlg::OnListRClick(int row, const QPoint &globalPos)
{
    // Field rows only, not the blank row for a new field.
    if (row < 0 || row >= m_list->topLevelItemCount() - 1)
        return;
    m_currentRow = row;
    // Shows the user which row the menu will act on.
    m_list->setCurrentItem(m_list->topLevelItem(row));
    constexpr int DeleteFieldCommand = 1133;
    constexpr int EditFieldCommand = 1134;
    QMenu menu(this);
    Utils::AppendMenuText(&menu, DeleteFieldCommand);
    Utils::AppendMenuText(&menu, EditFieldCommand);
    const int chosen = m_menuRunner ? m_menuRunner(menu, globalPos) : 0;
    if (chosen == DeleteFieldCommand)
        OnDeleteField(row);
    else if (chosen == EditFieldCommand)
        BeginInlineEdit(row, m_list->currentColumn() < 0 ? 0 : m_list->currentColumn());
}

void CFieldDlg::OnDeleteField(int row)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    CGFld *field = item ? findByName(m_model.state(), nameOf(item)) : nullptr;
    // The field is looked up before the question, and any answer but OK leaves everything
    // unchanged.
    if (!field || Prompts::show(PromptKind::Question, QStringLiteral("M0037")) != PromptButton::Ok)
        return;
    // The table goes first because it can refuse, and at this point the design has not been
    // touched.
    if (m_table && !m_table->dropField(field->name))
        return;
    // Elements are unbound while the field still exists, since its id is read from it. After the
    // removal none of them should refer to that id, and the field must not be used again.
    unbind(m_model, field->id);
    FieldList::RemoveFromList(m_model.state(), *field);
    fieldsChanged();
}

// The common end of adding, editing and deleting a field. The rebuild drops the list's selection
// and current row, so row numbers held from before are no longer good. A set save handler runs in
// place of the plain redraw.
void CFieldDlg::fieldsChanged()
{
    m_model.SetModifiedFlag(true);
    RefreshFieldList();
    AddBlankField();
    if (m_save)
        m_save();
    else
        m_model.fullRedraw();
}
