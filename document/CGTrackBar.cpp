/*
 * Hands the drawing of a selection handle to HandlePainter.
 */
#include "CGTrackBar.h"

#include "HandlePainter.h"

void CGTrackBar::Draw(QPainter &painter) const
{
    HandlePainter::drawHandle(painter, *this);
}
