#pragma once

// What the design view asks of the main frame: rulers, status panes, the ribbon's zoom
// box, panel terms, drawing-tool gallery, font and colour controls, the busy pair, the
// database view and the frame window. The main frame implements it; tests use a fake.

#include "platform/win/WinTypes.h"

#include <QRect>
#include <QString>
#include <QStringList>

class FrameServices
{
public:
    virtual ~FrameServices() = default;

    // Rulers: zoom, origin and selection copied from the view, both repainted, the
    // position and size panes refreshed.
    virtual void updateRulers() = 0;
    // The mouse markers of both rulers, device pixels from the card's corner.
    virtual void setRulerMarkers(POINT position) = 0;
    virtual bool rulersVisible() const = 0;
    virtual void showRulers(bool show) = 0;
    // The cursor pane (1218), from a client point of the view.
    virtual void updateCursorPane(POINT client) = 0;

    virtual QString zoomBoxText() const = 0;
    virtual void setZoomBoxText(const QString &text) = 0;

    // The ribbon's panel commands take the term the current page's ribbon type asks for.
    virtual void updatePanelTerms() = 0;
    // Marks the draw tool's shape kind in the drawing-tool gallery; -1 for none.
    virtual void updateDrawingToolGallery(int shapeKind) = 0;

    virtual void setFontFaceText(const QString &text) = 0;
    virtual void setFontSizeText(int size) = 0;
    virtual void setFillColor(COLORREF color) = 0;
    virtual void setLineColor(COLORREF color) = 0;

    // The format controls the formatting commands read: the colour controls, the
    // font face and size combos of the current tab.
    virtual COLORREF fillColor() const = 0;
    virtual COLORREF lineColor() const = 0;
    // The font colour control of the current tab; setting it sets both.
    virtual COLORREF fontColor() const = 0;
    virtual void setFontColor(COLORREF color) = 0;
    virtual QString fontFaceText() const = 0;
    // The font size combo's number; 0 or less when it holds none.
    virtual int comboFontSize() const = 0;
    // What the font face combo lists: 0 nothing, 1 font faces, 2 one-dimensional and
    // 3 two-dimensional barcode types.
    virtual void setFontListKind(int kind) = 0;
    // A font face (or font size) combo has the keyboard focus: the operator is typing.
    virtual bool fontFaceFocused() const = 0;
    virtual bool fontSizeFocused() const = 0;
    // Relabels the ribbon controls that show the setting of the given command.
    virtual void updateTabForId(int id) = 0;

    virtual void beginWait() = 0;
    virtual void endWait() = 0;

    // Saves the open project (the frame's Save Project); 0 when it was not saved.
    virtual int saveProject() { return 0; }

    // Files dropped on the view that are not pictures: the frame opens them.
    virtual void openDroppedFiles(const QStringList &paths) { (void)paths; }
    // True when a drop must wait because other work is under way (an open, a save, a
    // search, ...): the operator has been told, and nothing of the drop is taken.
    virtual bool refuseDropWhileBusy(const QStringList &paths) { (void)paths; return false; }

    // The database view, made once.
    virtual bool hasDatabaseView() const = 0;
    virtual void createDBView() = 0;

    // Window placement after a design opened without a project: the one-shot skip flag
    // (read and cleared), the saved placement, and the placement fitted to the screen.
    virtual bool takeSkipPlacement() = 0;
    virtual QRect savedPlacementRect() const = 0;
    // The frame was maximised when the placement was saved.
    virtual bool savedPlacementMaximised() const = 0;
    // A fit that calls for maximising shows the frame maximised when it is not shown
    // yet; otherwise the frame is moved to the rectangle, unless the operator has
    // maximised it. The saved placement becomes where the frame then is.
    virtual void placeFrame(const QRect &rect, bool maximised) = 0;
    // The frame stays where it is: the saved placement becomes where it is, so what the
    // program did (or left) is not taken for a move of the operator's.
    virtual void keepFramePlacement() {}
    virtual void activateFrame() = 0;
};
