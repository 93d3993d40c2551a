/*
 * Turns a QPainterPath into a single line of text, so that tests can compare whole paths as
 * strings. Each move, line or curve becomes one part, and the parts are joined with spaces.
 */
#pragma once

// A path as readable text ("M0,0 L6,0 C..."), so a failing test shows the whole walk.

#include <QPainterPath>
#include <QString>

inline QString pathText(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = QStringLiteral("%1,%2").arg(e.x).arg(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts << QStringLiteral("M") + xy;
            break;
        case QPainterPath::LineToElement:
            parts << QStringLiteral("L") + xy;
            break;
        case QPainterPath::CurveToElement:
            parts << QStringLiteral("C") + xy;
            break;
        case QPainterPath::CurveToDataElement:
            // Qt stores a cubic curve as one CurveToElement followed by two CurveToDataElement
            // entries. These extend the part just added, so last() always has a curve to append
            // to.
            parts.last() += QStringLiteral(" ") + xy;
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}
