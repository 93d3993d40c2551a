#pragma once

// The frame's formatting controls in the ribbon: the font face and size combos with
// their galleries, and the colour galleries of the font colour, fill and line popups.
// Gallery choices go to the frame, which keeps the colours and runs the commands.

#include "shell/ribbon/ui/RibbonPlaceFactory.h"

#include "platform/win/WinTypes.h"

#include <QList>
#include <QPointer>

#include <functional>

class CFontFaceCombo;
class ColourPopupGallery;

class FrameRibbonPlaces : public RibbonPlaceFactory
{
public:
    // chosen: a gallery's command and the chosen item's id; colourOf: the colour the
    // frame keeps for a colour gallery's command (shown checked when the popup opens).
    FrameRibbonPlaces(std::function<void(int command, int item)> chosen, std::function<COLORREF(int command)> colourOf);
    ~FrameRibbonPlaces() override;

    QWidget *createPlace(RibbonPlace place, int id) override;
    void fillPopup(RibbonPlace place, RibbonControl *popup) override;

    const QList<QPointer<CFontFaceCombo>> &faceCombos() const { return m_faceCombos; }

private:
    std::function<void(int, int)> m_chosen;
    std::function<COLORREF(int)> m_colourOf;
    QList<QPointer<CFontFaceCombo>> m_faceCombos;
};
