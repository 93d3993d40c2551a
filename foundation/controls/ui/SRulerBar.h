#pragma once

// A ruler of the design workspace, along the top (horizontal) or the left edge of the
// design view: millimetre ticks of the card at the view's zoom, the selection's extent
// as a white band, and a marker that follows the mouse. The frame writes zoom,
// resolutions, scroll origin and marked range directly, then calls update().

#include "platform/win/WinTypes.h"

#include <QWidget>

class SRulerBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kThickness = 21;
    static constexpr int kNoMarker = -3000;

    SRulerBar(bool horizontal, QWidget *parent = nullptr, int controlId = 0);

    int zoom = 0;             // percent; below 1 nothing is drawn
    int resolutionX = 300;    // dots per inch of the design's printer
    int resolutionY = 300;
    int scrollOriginX = 0;    // the design view's drawing origin, device pixels
    int scrollOriginY = 0;
    RECT markedRange{0, 0, 0, 0}; // card dots; the selection's bounding box

    bool isHorizontal() const { return m_horizontal; }
    void setHorizontal(bool horizontal);

    // Moves the mouse marker to (x, y): device pixels from the view's drawing origin.
    // Ignored while hidden, at zoom 0 and when the position is unchanged.
    void SetMarkerPos(int x, int y);
    int markerX() const { return m_markerX; }
    int markerY() const { return m_markerY; }

    // Dots per millimetre along this ruler, and the tick spacing actually drawn (five
    // times that where 1 mm ticks would crowd).
    float dotsPerMillimetre() const;
    float tickSpacing() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect markerRect(int x, int y) const;
    void drawMarker(class QPainter &painter) const;

    bool m_horizontal;
    int m_markerX = kNoMarker;
    int m_markerY = kNoMarker;
};
