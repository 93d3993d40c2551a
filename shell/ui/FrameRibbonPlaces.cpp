/*
 * Builds the font combos and colour galleries that the ribbon asks for by place. It keeps no
 * colour itself: choices leave through one callback, and the colour to check is fetched through
 * the other whenever a popup opens.
 */
#include "FrameRibbonPlaces.h"

#include "platform/ui/RibbonControl.h"
#include "properties/ui/CFontFaceCombo.h"
#include "properties/ui/CFontSizeCombo.h"
#include "properties/ui/ColourPopups.h"

#include <QMenu>

FrameRibbonPlaces::FrameRibbonPlaces(std::function<void(int, int)> chosen, std::function<COLORREF(int)> colourOf)
    : m_chosen(std::move(chosen))
    , m_colourOf(std::move(colourOf))
{
}

FrameRibbonPlaces::~FrameRibbonPlaces() = default;

// Places not built here give nullptr. Face combos are also remembered through QPointer, so an
// entry turns null once its widget is deleted and readers must test for that.
QWidget *FrameRibbonPlaces::createPlace(RibbonPlace place, int)
{
    switch (place) {
    case RibbonPlace::FontFaceCombo: {
        auto *combo = new CFontFaceCombo;
        m_faceCombos.append(combo);
        return combo;
    }
    case RibbonPlace::FontSizeCombo:
        return new CFontSizeCombo;
    default:
        return nullptr;
    }
}

void FrameRibbonPlaces::fillPopup(RibbonPlace place, RibbonControl *popup)
{
    ColourPopupGallery *colours = nullptr;
    switch (place) {
    case RibbonPlace::FontColourPopup:
        colours = new CFontColorPopup(popup);
        break;
    case RibbonPlace::FillColourPopup:
        colours = new CObjectBackColorPopup(popup);
        break;
    case RibbonPlace::LinePopup:
        // Its style and width galleries report under 1264 and 1265.
        colours = new CObjectLinePopup(popup);
        break;
    default:
        return;
    }
    // The handler captures this object and is tied to the gallery's lifetime, so this object must
    // outlive the galleries it fills.
    QObject::connect(colours, &ColourPopupGallery::chosen, [this](int command, int item) { m_chosen(command, item); });
    // Filled each time it opens (in the current language), the colour the frame keeps checked.
    QObject::connect(popup->menu(), &QMenu::aboutToShow, colours, [this, colours] {
        // The items are refreshed before the colour is set, so the check is applied to the current
        // entries.
        colours->refresh();
        colours->setColor(m_colourOf(colours->command()));
    });
}
