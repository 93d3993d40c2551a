/*
 * Keeps a private copy of the fill and line values that the colour pickers edit, and gathers it
 * into the shared state. init() must run first to fill the copy; GetChanges() then combines it
 * with the control readings and marks which properties changed.
 */
#include "FillLinePage.h"

#include "ObjPropBits.h"

using namespace ObjPropBits;

void FillLinePage::init(ObjPropState &state)
{
    state.Values.fillLine.edited = state.Values.fillLine.read;
    m_edited = state.Values.fillLine.read;
    m_fillChanged = false;
    m_lineChanged = false;
}

void FillLinePage::takeFillChoice(const ColorChoice &choice, bool ok)
{
    m_edited.fill = choice.hasColor ? 1 : 0;
    m_edited.fillColor = choice.color;
    if (ok)
        m_fillChanged = true;
}

void FillLinePage::takeLineChoice(const ColorChoice &choice, bool ok)
{
    m_edited.lineColor = choice.color;
    // Removing the colour overwrites the style; giving one back replaces only LineStyleNone, so
    // another style survives a colour change.
    if (!choice.hasColor)
        m_edited.lineStyle = LineStyleNone;
    else if (m_edited.lineStyle == LineStyleNone)
        m_edited.lineStyle = 0;
    if (ok)
        m_lineChanged = true;
}

void FillLinePage::GetChanges(ObjPropState &state, const SpinReading &transparency, int styleIndex,
                              const SpinReading &width) const
{
    ObjPropMask &change = state.ObjPropChangeMask;
    FillLineBlock &edited = state.Values.fillLine.edited;
    // Starting again from the read block keeps results of an earlier gather from lingering.
    clear(change, W1, FillLine);
    edited = state.Values.fillLine.read;

    set(change, W1, PropW1::Fill | PropW1::FillColor, m_fillChanged);
    edited.fill = m_edited.fill;
    edited.fillColor = m_edited.fillColor;

    set(change, W1, PropW1::FillTransparency, transparency.changed);
    if (transparency.changed)
        edited.transparency = std::uint8_t(transparency.position);

    if (styleIndex >= 0) {
        set(change, W1, PropW1::LineStyle);
        // A line switched off through the colour button outranks the style box's selection.
        edited.lineStyle = m_edited.lineStyle != LineStyleNone ? styleIndex : LineStyleNone;
    }

    set(change, W1, PropW1::LineColor, m_lineChanged);
    edited.lineColor = m_edited.lineColor;

    set(change, W1, PropW1::LineWidth, width.changed);
    if (width.changed)
        edited.lineWidth = width.position;
}
