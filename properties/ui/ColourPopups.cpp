/*
 * Puts item galleries into ribbon popup menus in place of the plain items with the same command
 * id. Each gallery reports a choice through the chosen signal with its command and the entry's id,
 * after the menus have closed. The line popup adds style and width galleries to the colour one,
 * and the command tells the three apart.
 */
#include "ColourPopups.h"

#include "GalleryItems.h"

#include "platform/ui/ItemGallery.h"
#include "platform/ui/RibbonControl.h"

#include <QAction>
#include <QMenu>
#include <QWidgetAction>

namespace {

// The control with the id in the popup's menus, and the control whose menu holds it.
RibbonControl *findItem(RibbonControl *popup, int id, RibbonControl **owner)
{
    // Leaves *owner untouched when nothing matches, so the caller's default stands.
    for (RibbonControl *control : popup->allControls())
        for (RibbonControl *child : control->menuControls())
            if (child->id() == id && !child->menu()) { // an item, not a sub-menu of the same id
                *owner = control;
                return child;
            }
    return nullptr;
}

void closeMenus(QWidget *widget)
{
    // The popup's menu and any open sub-menu close, as after a menu command.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *menu = qobject_cast<QMenu *>(w))
            menu->close();
}

} // namespace

ColourPopupGallery::ColourPopupGallery(RibbonControl *popup, int galleryCommand)
    : QObject(popup)
    , m_command(galleryCommand)
    , m_gallery(placeGallery(popup, galleryCommand))
{
    refresh();
}

void ColourPopupGallery::refresh()
{
    GalleryItems::fillColours(*m_gallery);
    // The size hint is taken after filling, so that it reflects the new entries.
    m_gallery->resize(m_gallery->sizeHint());
}

void ColourPopupGallery::setColor(COLORREF color)
{
    // Colour entries are addressed by their colour value as id.
    m_gallery->setCheckedId(int(color));
}

ItemGallery *ColourPopupGallery::placeGallery(RibbonControl *popup, int command)
{
    // Without a matching item the popup itself is the owner, and the gallery goes to the top of
    // its menu.
    RibbonControl *owner = popup;
    RibbonControl *item = findItem(popup, command, &owner);
    QMenu *menu = owner->menu();
    auto *gallery = new ItemGallery;
    gallery->setObjectName(QString::number(command));
    auto *action = new QWidgetAction(menu);
    // The action takes ownership of the gallery, and the menu owns the action.
    action->setDefaultWidget(gallery);
    // A null action makes insertAction append, which covers an empty menu.
    QAction *before = item ? item->action() : (menu->actions().isEmpty() ? nullptr : menu->actions().first());
    menu->insertAction(before, action);
    // The replaced item is hidden, not removed, so it can still be found by its id.
    if (item)
        item->action()->setVisible(false);
    connect(gallery, &ItemGallery::itemChosen, this, [this, gallery, command](int index) {
        // The id is read before the menus close, and the signal follows last, so a receiver runs
        // with the popup already shut.
        const int id = gallery->entry(index).id;
        closeMenus(gallery);
        Q_EMIT chosen(command, id);
    });
    return gallery;
}

CFontColorPopup::CFontColorPopup(RibbonControl *popup) : ColourPopupGallery(popup, 1279) {}

CObjectBackColorPopup::CObjectBackColorPopup(RibbonControl *popup) : ColourPopupGallery(popup, 1253) {}

CObjectLinePopup::CObjectLinePopup(RibbonControl *popup)
    : ColourPopupGallery(popup, 1261)
    , m_styles(placeGallery(popup, 1264))
    , m_widths(placeGallery(popup, 1265))
{
    // The base constructor fills only the colour gallery, and refresh and setColor likewise leave
    // these two alone.
    GalleryItems::fillLineStyles(*m_styles);
    GalleryItems::fillLineWidths(*m_widths);
    m_styles->resize(m_styles->sizeHint());
    m_widths->resize(m_widths->sizeHint());
}
