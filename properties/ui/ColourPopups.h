#pragma once

// The ribbon's colour popups: a colour gallery (and, for the line popup, the line style
// and width galleries) placed in the popup's menu where the gallery's command stands.
// A choice reports the gallery's command and the chosen item's id (the colour, the pen
// style or the width) and closes the menu.

#include "platform/win/WinTypes.h"

#include <QObject>

class ItemGallery;
class QMenu;
class RibbonControl;

class ColourPopupGallery : public QObject
{
    Q_OBJECT

public:
    // The gallery takes the place of the popup's menu item with the command's id.
    ColourPopupGallery(RibbonControl *popup, int galleryCommand);

    ItemGallery *gallery() const { return m_gallery; }
    int command() const { return m_command; }
    // The current colour, shown checked.
    void setColor(COLORREF color);
    // Fills the colours again (captions in the current language).
    void refresh();

Q_SIGNALS:
    void chosen(int galleryCommand, int itemId);

protected:
    // Puts a gallery in the menu of the control that holds the command, before its item,
    // which is hidden; the gallery's choices are reported under the command.
    ItemGallery *placeGallery(RibbonControl *popup, int command);

private:
    int m_command;
    ItemGallery *m_gallery;
};

// The font colour popup (command 1279, button 1273).
class CFontColorPopup : public ColourPopupGallery
{
    Q_OBJECT
public:
    explicit CFontColorPopup(RibbonControl *popup);
};

// The fill colour popup (gallery 1253, buttons 1255 and 1256).
class CObjectBackColorPopup : public ColourPopupGallery
{
    Q_OBJECT
public:
    explicit CObjectBackColorPopup(RibbonControl *popup);
};

// The line popup: colour gallery 1261, buttons 1262 and 1263, the line style gallery
// (1264) and the line width gallery (1265) in its two sub-menus.
class CObjectLinePopup : public ColourPopupGallery
{
    Q_OBJECT
public:
    explicit CObjectLinePopup(RibbonControl *popup);
    ItemGallery *styleGallery() const { return m_styles; }
    ItemGallery *widthGallery() const { return m_widths; }

private:
    ItemGallery *m_styles;
    ItemGallery *m_widths;
};
