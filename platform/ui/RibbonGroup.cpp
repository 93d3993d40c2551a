#include "platform/ui/RibbonGroup.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int SmallPerColumn = 3;
constexpr int SmallHeight = 22;

} // namespace

RibbonGroup::RibbonGroup(int id, const QString &caption, RibbonBar *bar, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_bar(bar)
    , m_captionLabel(new QLabel(this))
    , m_content(new QHBoxLayout)
{
    setObjectName(QStringLiteral("RibbonGroup"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 2, 3, 1);
    outer->setSpacing(1);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(2);
    outer->addLayout(m_content, 1);
    m_captionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_captionLabel->setObjectName(QStringLiteral("RibbonGroupCaption"));
    outer->addWidget(m_captionLabel);
    setCaption(caption);
}

void RibbonGroup::setCaption(const QString &caption)
{
    m_caption = caption;
    m_captionLabel->setText(caption);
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
    return qobject_cast<RibbonGallery *>(control->widget());
}

RibbonControl *RibbonGroup::addControl(int id, Ribbon::ControlType type, Ribbon::ButtonStyle style,
                                       bool beginGroup, int iconId)
{
    auto *control = new RibbonControl(id, type, style, this);
    control->setIconId(iconId < 0 ? id : iconId);
    control->setBeginGroup(beginGroup);
    m_bar->attachControl(control);
    place(control, createButton(control));
    return control;
}

QWidget *RibbonGroup::createButton(RibbonControl *control)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(control->action());
    button->setAutoRaise(true);
    const bool hasIcon = !control->action()->icon().isNull();
    switch (control->style()) {
    case Ribbon::ButtonStyle::IconCaptionBelow:
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(Ribbon::LargeIconSize, Ribbon::LargeIconSize));
        button->setMinimumHeight(SmallHeight * SmallPerColumn);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        break;
    case Ribbon::ButtonStyle::CaptionOnly:
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        break;
    case Ribbon::ButtonStyle::IconOnly:
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case Ribbon::ButtonStyle::Automatic:
        // In rows (formatting groups) a button with an icon shows the icon alone.
        button->setToolButtonStyle(m_rows && hasIcon ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        break;
    case Ribbon::ButtonStyle::IconAndCaption:
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        break;
    }
    if (!control->isLarge()) {
        button->setIconSize(QSize(Ribbon::SmallIconSize, Ribbon::SmallIconSize));
        button->setFixedHeight(SmallHeight);
    }
    if (control->type() == Ribbon::ControlType::Popup)
        button->setPopupMode(QToolButton::InstantPopup);
    else if (control->type() == Ribbon::ControlType::SplitButton)
        button->setPopupMode(QToolButton::MenuButtonPopup);
    return button;
}

RibbonControl *RibbonGroup::addEdit(int id, int width, bool beginGroup)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Edit, Ribbon::ButtonStyle::Automatic, this);
    control->setBeginGroup(beginGroup);
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(box);
    auto *edit = new QLineEdit(box);
    edit->setFixedWidth(width);
    row->addWidget(label);
    row->addWidget(edit);
    box->setFixedHeight(SmallHeight);
    connect(control, &RibbonControl::textsChanged, label, [label, control] {
        label->setText(control->caption());
        label->setVisible(!control->caption().isEmpty());
    });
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
    auto *combo = new QComboBox(this);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFixedWidth(width);
    combo->setFixedHeight(SmallHeight);
    connect(combo, &QComboBox::activated, control->action(), &QAction::trigger);
    control->setEditWidgets(combo->lineEdit(), combo);
    m_bar->attachControl(control);
    place(control, combo);
    return control;
}

RibbonControl *RibbonGroup::addGallery(int id, QSize controlSize, QSize itemSize, int columns)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Gallery, Ribbon::ButtonStyle::IconCaptionBelow, this);
    auto *gallery = new RibbonGallery(this);
    gallery->setItemSize(itemSize);
    gallery->setColumns(columns);
    gallery->setMinimumSize(controlSize);
    gallery->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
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
    widget->setParent(this);
    m_bar->attachControl(control);
    place(control, widget);
    return control;
}

void RibbonGroup::place(RibbonControl *control, QWidget *widget)
{
    control->setWidget(widget);
    m_controls.append(control);
    if (m_rows) {
        if (!m_rowStack) {
            m_rowStack = new QVBoxLayout;
            m_rowStack->setSpacing(1);
            m_content->addLayout(m_rowStack);
        }
        if (!m_current || control->beginsGroup()) {
            m_current = new QHBoxLayout;
            m_current->setSpacing(1);
            m_rowStack->addLayout(m_current);
        }
        m_current->addWidget(widget, 0, Qt::AlignLeft);
        return;
    }
    if (control->isLarge()) {
        m_content->addWidget(widget);
        m_current = nullptr;
        return;
    }
    if (!m_current || control->beginsGroup() || m_current->count() >= SmallPerColumn) {
        m_current = new QVBoxLayout;
        m_current->setSpacing(1);
        m_current->setAlignment(Qt::AlignTop);
        m_content->addLayout(m_current);
    }
    m_current->addWidget(widget, 0, Qt::AlignLeft);
}
