/*
 * Places ribbon controls by computed rectangles instead of a Qt layout. Each add method builds a
 * control and its widget, attaches the control to the bar and ends in place, which records it and
 * lays the group out again. computeLayout only calculates, so widthFor can measure a mode the
 * group is not in, while applyLayout moves the widgets. Controls and caption sit on one body
 * widget, which setMode and showPopup move between the group and its popup.
 */
#include "platform/ui/RibbonGroup.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace {

constexpr int SmallPerColumn = 3;
constexpr int Spacing = 2;   // between columns and between controls of a row
constexpr int RowGap = 1;    // between stacked small controls
constexpr int MarginX = 4;   // left and right of the group
constexpr int MarginTop = 2;
constexpr int MarginBottom = 1;

// Heights in pixels that follow from the font: one small control, the whole content area, and the
// caption strip.
struct Metrics
{
    int small;
    int content;
    int caption;
};

Metrics metricsOf(const QFontMetrics &fm)
{
    // With font height and line spacing 16 and a large icon of 32, small is 22 and large is 4 + 32
    // + 2 + 32 + 4 = 74. Three small controls with their gaps need 68, so the content is 74 high.
    const int small = qMax(22, fm.height() + 6);
    const int large = 4 + Ribbon::LargeIconSize + 2 + 2 * fm.lineSpacing() + 4;
    return {small, qMax(large, SmallPerColumn * small + (SmallPerColumn - 1) * RowGap), fm.height() + 2};
}

// A widget's size as the layout gives it: its hint within its own limits.
QSize itemSize(const QWidget *widget)
{
    // The maximum is applied last and wins over the hint. A fixed width sets both limits, so it
    // replaces the hinted width.
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

} // namespace

RibbonGroup::RibbonGroup(int id, const QString &caption, RibbonBar *bar, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_bar(bar)
    , m_body(new QWidget(this))
    , m_captionLabel(new QLabel(m_body))
    , m_collapsedButton(new RibbonButton(this))
    , m_popup(new QFrame(this, Qt::Popup))
{
    setObjectName(QStringLiteral("RibbonGroup"));
    m_body->setObjectName(QStringLiteral("RibbonGroupBody"));
    m_captionLabel->setAlignment(Qt::AlignCenter);
    m_captionLabel->setObjectName(QStringLiteral("RibbonGroupCaption"));
    m_collapsedButton->setObjectName(QStringLiteral("RibbonGroupCollapsed"));
    m_collapsedButton->setLarge(true);
    m_collapsedButton->setArrowShown(true);
    m_collapsedButton->hide();
    connect(m_collapsedButton, &QToolButton::clicked, this, &RibbonGroup::showPopup);
    m_popup->setObjectName(QStringLiteral("RibbonGroupPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popup->hide();
    // Comes last because it writes to the caption label and the collapsed button, which must exist
    // by then.
    setCaption(caption);
}

void RibbonGroup::setCaption(const QString &caption)
{
    m_caption = caption;
    m_captionLabel->setText(caption);
    updateCollapsedButton();
    updateGeometry();
}

void RibbonGroup::updateCollapsedButton()
{
    // The group's caption with the icon of its first control that has one, and an arrow.
    auto *action = m_collapsedButton->defaultAction();
    // The button gets its action on the first call; later calls update the same one.
    if (!action) {
        action = new QAction(this);
        m_collapsedButton->setDefaultAction(action);
    }
    // A copy, since replace changes the string in place. Doubling the ampersand shows it as a
    // character instead of marking a mnemonic: "R&D" becomes "R&&D".
    QString text = m_caption;
    action->setText(text.replace(u'&', QStringLiteral("&&")));
    action->setToolTip(m_caption);
    // When no control has an icon, the action keeps the one it had.
    for (const RibbonControl *control : std::as_const(m_controls))
        if (!control->action()->icon().isNull()) {
            action->setIcon(control->action()->icon());
            break;
        }
}

RibbonControl *RibbonGroup::findControl(int id) const
{
    for (RibbonControl *control : m_controls)
        if (control->id() == id)
            return control;
    return nullptr;
}

RibbonGallery *RibbonGroup::gallery(int id) const
{
    const RibbonControl *control = findControl(id);
    if (!control || control->type() != Ribbon::ControlType::Gallery)
        return nullptr;
    // Also null when the gallery widget has been destroyed, since the control holds it through a
    // QPointer.
    return qobject_cast<RibbonGallery *>(control->widget());
}

RibbonControl *RibbonGroup::addControl(int id, Ribbon::ControlType type, Ribbon::ButtonStyle style,
                                       bool beginGroup, int iconId)
{
    auto *control = new RibbonControl(id, type, style, this);
    control->setIconId(iconId < 0 ? id : iconId);
    control->setBeginGroup(beginGroup);
    // The control is attached before its button is made, because createButton looks at the icon
    // already on the action.
    m_bar->attachControl(control);
    place(control, createButton(control));
    return control;
}

QWidget *RibbonGroup::createButton(RibbonControl *control)
{
    auto *button = new RibbonButton(m_body);
    button->setDefaultAction(control->action());
    // The style and the rows setting are read once, when the button is made. setRowsMode must
    // therefore be called before controls are added; it neither revisits existing buttons nor lays
    // out again.
    switch (control->style()) {
    case Ribbon::ButtonStyle::IconOnly:
        button->setCaptionShown(false);
        break;
    case Ribbon::ButtonStyle::Automatic:
        // In rows (formatting groups) a button with an icon shows the icon alone.
        button->setCaptionShown(!(m_rows && !control->action()->icon().isNull()));
        break;
    default:
        break;
    }
    if (control->style() == Ribbon::ButtonStyle::CaptionOnly)
        button->setIcon(QIcon()); // a caption-only control never shows its icon
    button->setLarge(control->isLarge());
    // InstantPopup opens the menu on a press without triggering the button's own action.
    if (control->type() == Ribbon::ControlType::Popup)
        button->setPopupMode(QToolButton::InstantPopup);
    else if (control->type() == Ribbon::ControlType::SplitButton) {
        button->setPopupMode(QToolButton::DelayedPopup);
        button->setSplit(true);
    }
    // A new icon or caption may change the size the button needs.
    connect(control, &RibbonControl::textsChanged, this, [this] {
        updateCollapsedButton();
        updateGeometry();
        applyLayout(m_mode);
    });
    return button;
}

RibbonControl *RibbonGroup::addEdit(int id, int width, bool beginGroup)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Edit, Ribbon::ButtonStyle::Automatic, this);
    control->setBeginGroup(beginGroup);
    auto *box = new QWidget(m_body);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(box);
    auto *edit = new QLineEdit(box);
    edit->setFixedWidth(width);
    row->addWidget(label);
    row->addWidget(edit);
    // The label is the context object, so the connection ends with it. Showing or hiding the label
    // changes the width the box asks for, hence the new layout.
    connect(control, &RibbonControl::textsChanged, label, [this, label, control] {
        label->setText(control->caption());
        label->setVisible(!control->caption().isEmpty());
        applyLayout(m_mode);
    });
    // There is no caption yet; the handler above shows the label once a text arrives.
    label->hide();
    // Enter in the field runs the command.
    connect(edit, &QLineEdit::returnPressed, control->action(), &QAction::trigger);
    control->setEditWidgets(edit, nullptr);
    m_bar->attachControl(control);
    place(control, box);
    return control;
}

RibbonControl *RibbonGroup::addCombo(int id, int width, bool beginGroup)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Combo, Ribbon::ButtonStyle::Automatic, this);
    control->setBeginGroup(beginGroup);
    auto *combo = new QComboBox(m_body);
    // Must precede the lineEdit call below, as a combo box has a line edit only while it is
    // editable.
    combo->setEditable(true);
    // Pressing Enter on typed text does not add it to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFixedWidth(width);
    // activated is emitted for a choice by the user, not when code changes the current index, so
    // filling or setting the combo runs no command.
    connect(combo, &QComboBox::activated, control->action(), &QAction::trigger);
    control->setEditWidgets(combo->lineEdit(), combo);
    m_bar->attachControl(control);
    place(control, combo);
    return control;
}

RibbonControl *RibbonGroup::addGallery(int id, QSize controlSize, QSize itemSize, int columns)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Gallery, Ribbon::ButtonStyle::IconCaptionBelow, this);
    auto *gallery = new RibbonGallery(m_body);
    gallery->setItemSize(itemSize);
    gallery->setColumns(columns);
    // A lower limit only: a grid whose size hint is larger still gets the larger size.
    gallery->setMinimumSize(controlSize);
    // A gallery item runs its own command.
    connect(gallery, &RibbonGallery::itemTriggered, m_bar, &RibbonBar::runCommand);
    m_bar->attachControl(control);
    place(control, gallery);
    return control;
}

RibbonControl *RibbonGroup::addCustom(int id, QWidget *widget, bool large, bool beginGroup)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Custom,
                                      large ? Ribbon::ButtonStyle::IconCaptionBelow : Ribbon::ButtonStyle::Automatic, this);
    control->setBeginGroup(beginGroup);
    // The body becomes the owner of the widget. Changing the parent also hides it, and place shows
    // it again.
    widget->setParent(m_body);
    // A combo of the owner's reads, shows and runs its command like the kit's own.
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        connect(combo, &QComboBox::activated, control->action(), &QAction::trigger);
        // For a combo that is not editable, the line edit passed here is null.
        control->setEditWidgets(combo->lineEdit(), combo);
    }
    m_bar->attachControl(control);
    place(control, widget);
    return control;
}

// The last step of every add method. The widget must be set and the control appended before
// applyLayout, which reads both from m_controls.
void RibbonGroup::place(RibbonControl *control, QWidget *widget)
{
    control->setWidget(widget);
    m_controls.append(control);
    // A command run from the popup closes it, as a menu closes.
    connect(control, &RibbonControl::triggered, this, &RibbonGroup::hidePopup);
    if (auto *items = qobject_cast<RibbonGallery *>(widget))
        connect(items, &RibbonGallery::itemTriggered, this, &RibbonGroup::hidePopup);
    // A child created after its parent is visible stays hidden until it is shown explicitly.
    widget->show();
    updateCollapsedButton();
    updateGeometry();
    applyLayout(m_mode);
}

// Collapsed counts as full size here, like Large, since the popup shows the controls that way.
bool RibbonGroup::showsLarge(const RibbonControl *control, Mode mode) const
{
    if (!control->isLarge())
        return false;
    // Only buttons shrink; galleries and the host's large widgets keep their size.
    return mode != Mode::Small || !qobject_cast<RibbonButton *>(control->widget());
}

int RibbonGroup::groupHeight(const QFontMetrics &metrics)
{
    const Metrics m = metricsOf(metrics);
    // With a content of 74 and a caption of 18 this gives 2 + 74 + 1 + 18 + 1 = 96.
    return MarginTop + m.content + 1 + m.caption + MarginBottom;
}

// Rectangles are built from x = 0 towards the right, then shifted as a whole; mirroring for
// right-to-left is left to applyLayout. Each control must have a live widget, as the sizes are
// read from it.
RibbonGroup::Layout RibbonGroup::computeLayout(Mode mode) const
{
    const Metrics m = metricsOf(fontMetrics());
    Layout layout;
    int contentWidth = 0;
    // This branch does not read the mode, and each control gets the small height.
    if (m_rows) {
        // Small groups as rows, spread evenly over the content height.
        QList<QList<int>> rows;
        for (int i = 0; i < m_controls.size(); ++i) {
            // The first control opens a row whatever its flag says, so rows.last() below has a row
            // to return.
            if (rows.isEmpty() || m_controls[i]->beginsGroup())
                rows.append(QList<int>());
            rows.last().append(i);
        }
        layout.controls.resize(m_controls.size());
        const int count = int(rows.size());
        // The free height is shared among the gaps above, between and below the rows. With content
        // 74 and two rows of 22, the gap is (74 - 44) / 3 = 10, so the rows start at y = 12 and
        // 44.
        const int gap = count > 0 ? qMax(RowGap, (m.content - count * m.small) / (count + 1)) : 0;
        for (int r = 0; r < count; ++r) {
            int x = 0;
            const int y = MarginTop + gap + r * (m.small + gap);
            for (int i : rows[r]) {
                const QSize size = itemSize(m_controls[i]->widget());
                layout.controls[i] = QRect(x, y, size.width(), m.small);
                x += size.width() + Spacing;
            }
            // Takes off the spacing added after the last control of the row.
            contentWidth = qMax(contentWidth, x - Spacing);
        }
    } else {
        int x = 0;
        int columnX = -1, columnWidth = 0, inColumn = 0;
        // Moves x past the open column, as wide as its widest control, and marks that none is
        // open. Without an open column x stays where it is.
        const auto closeColumn = [&] {
            if (columnX >= 0)
                x = columnX + columnWidth + Spacing;
            columnX = -1;
            columnWidth = 0;
            inColumn = 0;
        };
        for (const RibbonControl *control : m_controls) {
            QWidget *widget = control->widget();
            const bool large = showsLarge(control, mode);
            // A button is asked for its size in the given state, not its current one, so other
            // modes can be measured without changing it.
            QSize size;
            if (auto *button = qobject_cast<RibbonButton *>(widget))
                size = button->sizeHintFor(large);
            else
                size = itemSize(widget);
            if (large) {
                // A large control takes a column of its own, and a small control after it starts a
                // new one.
                closeColumn();
                layout.controls.append(QRect(x, MarginTop, size.width(), m.content));
                x += size.width() + Spacing;
                continue;
            }
            // Four small controls 30, 50, 40 and 60 wide, none beginning a group: the first three
            // stack at x = 0 in a column 50 wide, the fourth goes to x = 52, and the content is
            // 112 wide.
            if (columnX < 0 || control->beginsGroup() || inColumn >= SmallPerColumn) {
                closeColumn();
                columnX = x;
            }
            layout.controls.append(QRect(columnX, MarginTop + inColumn * (m.small + RowGap), size.width(), m.small));
            columnWidth = qMax(columnWidth, size.width());
            ++inColumn;
        }
        closeColumn();
        // x still includes a trailing spacing; for an empty group the difference would be
        // negative, hence the lower limit of 0.
        contentWidth = qMax(0, x - Spacing);
    }
    const int captionWidth = fontMetrics().horizontalAdvance(m_caption) + 4;
    const int width = qMax(contentWidth, captionWidth);
    // Content narrower than the caption stands in the middle.
    const int shift = MarginX + (width - contentWidth) / 2;
    for (QRect &rect : layout.controls)
        rect.translate(shift, 0);
    layout.caption = QRect(MarginX, MarginTop + m.content + 1, width, m.caption);
    layout.size = QSize(width + 2 * MarginX, groupHeight(fontMetrics()));
    return layout;
}

int RibbonGroup::widthFor(Mode mode) const
{
    if (mode == Mode::Collapsed)
        return m_collapsedButton->sizeHintFor(true).width() + 2 * MarginX;
    return computeLayout(mode).size.width();
}

QSize RibbonGroup::sizeHint() const
{
    return QSize(widthFor(m_mode), groupHeight(fontMetrics()));
}

// The mode is a parameter because the popup needs the Large layout while m_mode stays Collapsed.
// Only the body and its children are resized, never the group itself, so resizeEvent can call this
// without causing another resize.
void RibbonGroup::applyLayout(Mode mode)
{
    const Layout layout = computeLayout(mode);
    const Qt::LayoutDirection direction = layoutDirection();
    const QRect bounds(QPoint(0, 0), layout.size);
    for (int i = 0; i < m_controls.size(); ++i) {
        QWidget *widget = m_controls[i]->widget();
        if (auto *button = qobject_cast<RibbonButton *>(widget)) {
            button->setLarge(showsLarge(m_controls[i], mode));
            button->setLargeHeight(metricsOf(fontMetrics()).content);
        }
        // Mirrors the rectangle within the body for right-to-left: in a body 100 wide, a control
        // 20 wide at x = 14 moves to x = 66.
        widget->setGeometry(QStyle::visualRect(direction, bounds, layout.controls.value(i)));
    }
    m_captionLabel->setGeometry(QStyle::visualRect(direction, bounds, layout.caption));
    m_body->resize(layout.size);
}

void RibbonGroup::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    // Leaving Collapsed: the body may still sit in the popup from the last time it was opened, so
    // the popup is closed and the body taken back before it is laid out.
    if (m_mode == Mode::Collapsed) {
        hidePopup();
        m_body->setParent(this);
        m_collapsedButton->hide();
    }
    m_mode = mode;
    if (mode == Mode::Collapsed) {
        m_body->hide();
        updateCollapsedButton();
        m_collapsedButton->show();
    } else {
        applyLayout(mode);
        m_body->move(0, 0);
        // Needed because collapsing hid the body, and a change of parent hides it too.
        m_body->show();
    }
    // sizeHint depends on m_mode, so the parent's layout has to ask again.
    updateGeometry();
}

void RibbonGroup::resizeEvent(QResizeEvent *)
{
    if (m_mode == Mode::Collapsed) {
        // The button fills the group inside its margins; the body is not touched while collapsed.
        m_collapsedButton->setLargeHeight(height() - MarginTop - MarginBottom);
        m_collapsedButton->setGeometry(MarginX, MarginTop, width() - 2 * MarginX, height() - MarginTop - MarginBottom);
    } else {
        applyLayout(m_mode);
    }
}

bool RibbonGroup::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        // Sizes depend on the font and positions on the direction. A collapsed group skips the
        // layout, because showPopup does it on each opening.
        if (m_mode != Mode::Collapsed)
            applyLayout(m_mode);
        updateGeometry();
    }
    return QWidget::event(event);
}

void RibbonGroup::showPopup()
{
    if (m_mode != Mode::Collapsed)
        return;
    // The controls at their full size, under the group's button.
    m_body->setParent(m_popup);
    // Set from the group so that the popup runs the same way as applyLayout, which reads the
    // group's direction.
    m_popup->setLayoutDirection(layoutDirection());
    applyLayout(Mode::Large);
    const int frame = m_popup->frameWidth();
    m_body->move(frame, frame);
    m_body->show();
    // Room for the frame on both sides of the body, which was moved in by one frame width.
    m_popup->resize(m_body->size() + QSize(2 * frame, 2 * frame));
    QPoint at = mapToGlobal(QPoint(0, height()));
    // Lines up the right edges instead of the left: a popup 200 wide under a group 80 wide moves
    // 120 to the left.
    if (layoutDirection() == Qt::RightToLeft)
        at.rx() += width() - m_popup->width();
    m_popup->move(at);
    m_popup->show();
}

// Runs after every command of the group's controls, in whatever mode; hiding a hidden popup
// changes nothing. The body stays in the popup until setMode leaves Collapsed.
void RibbonGroup::hidePopup()
{
    m_popup->hide();
}

bool RibbonGroup::isPopupShown() const
{
    return m_popup->isVisible();
}
