/*
 * Runs a panel that covers a window, with entries at the left and a stack of pages at the right.
 * Each entry is a RibbonControl shown by a tool button: commands close the panel and go to the
 * bar, page entries go to setCurrentPage. Pages that implement BackstagePage are asked before they
 * are shown and told when another page or close replaces them. m_currentPage and m_defaultPage
 * hold page ids with 0 for none, so a page needs an id other than 0.
 */
#include "platform/ui/RibbonBackstage.h"

#include "platform/ui/BackstagePage.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

RibbonBackstage::RibbonBackstage(RibbonBar *bar, QWidget *parent)
    : QWidget(parent)
    , m_bar(bar)
    , m_entryLayout(new QVBoxLayout)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("RibbonBackstage"));
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("RibbonBackstageEntries"));
    side->setAutoFillBackground(true);
    QPalette palette = side->palette();
    // A light column, so the theme's dark command icons read on it.
    palette.setColor(QPalette::Window, QColor(0xe3, 0xea, 0xf3));
    palette.setColor(QPalette::ButtonText, QColor(0x23, 0x26, 0x29));
    side->setPalette(palette);
    // As wide as the longest caption in the language shown, never narrower than 160.
    side->setMinimumWidth(160);
    side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 4, 0, 4);
    auto *back = new QToolButton(side);
    back->setObjectName(QStringLiteral("RibbonBackstageBack"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &RibbonBackstage::close);
    auto *top = new QHBoxLayout;
    top->addWidget(back);
    top->addStretch(1);
    m_programIcon = new QLabel(side);
    m_programIcon->setObjectName(QStringLiteral("RibbonBackstageProgramIcon"));
    // Stays hidden until setProgramIcon gets a pixmap that is not null.
    m_programIcon->hide();
    top->addWidget(m_programIcon);
    sideLayout->addLayout(top);
    sideLayout->addLayout(m_entryLayout);
    // Takes up the spare height, so the entries stay together at the top.
    sideLayout->addStretch(1);
    layout->addWidget(side);
    layout->addWidget(m_stack, 1);
    hide();
}

QToolButton *RibbonBackstage::addEntryButton(RibbonControl *control)
{
    auto *button = new QToolButton(this);
    // The button takes its caption, icon and checked state from the control's action and triggers
    // it when clicked, so later changes to the action show here too.
    button->setDefaultAction(control->action());
    // The entry's icon beside its caption, as on the ribbon.
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    // Entries without an icon keep their caption in line with the others.
    if (control->action()->icon().isNull()) {
        QPixmap blank(24, 24);
        blank.fill(Qt::transparent);
        control->setIcon(QIcon(blank));
    }
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(32);
    control->setWidget(button);
    m_entryLayout->addWidget(button);
    m_buttons.append(button);
    return button;
}

void RibbonBackstage::setProgramIcon(const QPixmap &icon)
{
    m_programIcon->setPixmap(icon);
    m_programIcon->setVisible(!icon.isNull());
}

RibbonControl *RibbonBackstage::addCommand(int id)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Button, Ribbon::ButtonStyle::CaptionOnly, this);
    m_bar->attachControl(control, false);
    // A command closes the backstage before it runs, so what it opens is not hidden.
    connect(control, &RibbonControl::triggered, this, [this](int command) {
        close();
        m_bar->runCommand(command);
    });
    m_entries.append(control);
    addEntryButton(control);
    return control;
}

RibbonControl *RibbonBackstage::addPage(int id, QWidget *page, bool isDefault)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Button, Ribbon::ButtonStyle::CaptionOnly, this);
    // Set before addEntryButton, which puts in a blank icon when the action has none.
    control->setIcon(m_bar->icons().icon(id));
    control->setFlags(Ribbon::ManualUpdate);
    control->setCheckable(true);
    // Page entries switch the page directly and do not go through the bar's runCommand.
    connect(control->action(), &QAction::triggered, this, [this, control] { setCurrentPage(control->id()); });
    m_entries.append(control);
    addEntryButton(control);
    page->setParent(m_stack);
    m_stack->addWidget(page);
    m_pages.insert(id, page);
    // The first page is the default until one is added with isDefault, and the last such page
    // wins. For pages 5, 6 and 7 with only 6 marked, the default goes 5, 6, 6.
    if (isDefault || m_defaultPage == 0)
        m_defaultPage = id;
    return control;
}

RibbonControl *RibbonBackstage::findEntry(int id) const
{
    for (RibbonControl *control : m_entries)
        if (control->id() == id)
            return control;
    return nullptr;
}

QWidget *RibbonBackstage::page(int id) const
{
    return m_pages.value(id, nullptr);
}

namespace {

// Gives null for a plain widget and for a null page, so callers can pass page(0) when nothing is
// shown.
BackstagePage *pageInterface(QWidget *page)
{
    return dynamic_cast<BackstagePage *>(page);
}

} // namespace

void RibbonBackstage::setCurrentPage(int id)
{
    QWidget *shown = page(id);
    if (!shown)
        return;
    // A page that refuses leaves the previous one shown and its entry checked.
    BackstagePage *next = pageInterface(shown);
    // The new page is asked before the old one is told, so a refusal leaves the old page active
    // and untouched. The click has already toggled the refused entry, hence the checks are put
    // back.
    if (next && !next->activatePage()) {
        checkPageEntry(m_currentPage);
        return;
    }
    // Choosing the current page again activates it once more without deactivating it.
    if (m_currentPage != 0 && m_currentPage != id) {
        if (BackstagePage *left = pageInterface(page(m_currentPage)))
            left->deactivatePage();
    }
    m_currentPage = id;
    m_stack->setCurrentWidget(shown);
    // A click on the entry of the current page unchecks it, and this checks it again.
    checkPageEntry(id);
    Q_EMIT pageShown(id);
}

void RibbonBackstage::checkPageEntry(int id)
{
    // Command entries are left alone, as their ids are not in m_pages.
    for (RibbonControl *control : std::as_const(m_entries))
        if (m_pages.contains(control->id()))
            control->setChecked(control->id() == id);
}

void RibbonBackstage::clear()
{
    // Buttons go before the controls whose actions they show. With the default id back at 0, the
    // next page added becomes the default again.
    for (QToolButton *button : std::as_const(m_buttons))
        delete button;
    m_buttons.clear();
    qDeleteAll(m_entries);
    m_entries.clear();
    for (QWidget *page : std::as_const(m_pages))
        delete page;
    m_pages.clear();
    m_currentPage = 0;
    m_defaultPage = 0;
}

void RibbonBackstage::showOver(QWidget *window)
{
    if (window && parentWidget() != window) {
        // The filter moves with the parent, so the former window's resizes no longer reach this
        // panel.
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(window);
        window->installEventFilter(this);
    }
    // Sized here because the filter reports only later resizes.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    setLayoutDirection(m_bar->layoutDirection());
    // Each opening starts at the default page, not at the one last visited.
    if (m_defaultPage != 0)
        setCurrentPage(m_defaultPage);
    show();
    raise();
    // With the focus here, Escape reaches keyPressEvent.
    setFocus();
}

// Replaces QWidget::close for callers that hold this type; the base function is not virtual. When
// the panel is not visible it does nothing, so closed is not emitted twice for one showing. The
// page is told and the id reset before the signal, so a handler reads 0 from currentPage.
void RibbonBackstage::close()
{
    if (!isVisible())
        return;
    hide();
    if (BackstagePage *left = pageInterface(page(m_currentPage)))
        left->deactivatePage();
    m_currentPage = 0;
    Q_EMIT closed();
}

void RibbonBackstage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool RibbonBackstage::eventFilter(QObject *watched, QEvent *event)
{
    // Follows the window it covers.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is watched, not consumed, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}
