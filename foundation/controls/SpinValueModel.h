#pragma once

// The value behind a spin edit: a decimal number followed by a unit ("12.50 mm").
// Holds the edit's text and reads the value from it, keeps it between a minimum and a
// maximum, steps it on the grid of the step size and formats it. The widget (ui/CSpinEdit)
// mirrors the text; everything else happens here so it can be tested without a window.

#include <QString>

#include <functional>

class SpinValueModel
{
public:
    enum UnitCode { NoUnit = 0, Millimetre = 1, Percent = 2, Degree = 3, MillimetrePerSecond = 4, Kilohertz = 5 };

    // Settings the owner writes after creating the control.
    int decimals = 0;        // fraction digits read from the text; scale of positions
    int displayDecimals = 0; // fraction digits written by setValue
    int unitCode = NoUnit;
    bool wrap = false;       // stepping past one end continues at the other
    float minimum = -65536.0f;
    float maximum = 65535.0f;
    float step = 1.0f;       // step size and grid spacing

    static QString unitText(int unitCode);
    QString unit() const { return unitText(unitCode); }

    const QString &text() const { return m_text; }
    bool textMode() const { return m_textMode; }
    // The changed state: a value was shown (setValue) or the owner set it.
    bool valueSet() const { return m_valueSet; }
    void setValueSet(bool set) { m_valueSet = set; }
    int position() const { return m_position; }

    // Writes the formatted value and the unit ("3.14 mm"; a blank even without unit).
    void setValue(float value);
    // setValue of position / 10^decimals; value() then returns exactly that until the
    // text changes again.
    void setPos(int position);
    // The parsed text (clamped) in text mode, else position / 10^decimals.
    float value() const;

    // The text as the edit now holds it (typed, pasted or written). Switches to text mode.
    void setText(const QString &text);

    // Reads a text: the number before the unit, at most `decimals` fraction digits,
    // clamped to the limits; an empty text reads 0 without clamping.
    float parse(const QString &text) const;
    // The nearest grid point at or below v (above when v is more than half a step past
    // it). The grid starts at the minimum when that is above 0, else at 0.
    float snap(float value) const;

    // One step up or down from the snapped value, kept in the limits (or wrapped).
    void stepUp();
    void stepDown();
    // Focus leaves the edit: the value is snapped (not clamped again); an empty text
    // becomes a blank and the unit.
    void focusLost();

    // The characters of the number part that a step selects: [0, length); 0 when the
    // text has no unit to leave out.
    int numberSelectionLength() const;

    // Change notification of the edit. Returns whether the owner hears of it: not while
    // the user types (focus inside and neither Tab nor a step caused it).
    bool notifyChange(bool focusInside);
    // Tab was pressed: the next change notification reaches the owner.
    void tabPressed() { m_tabPressed = true; }
    bool isStepping() const { return m_stepping; }

    // Called each time the model writes its text (setValue, steps, focus loss), before
    // the write's own bookkeeping ends: the widget mirrors the text and raises the
    // edit's change notification there, as writing an edit's text does.
    std::function<void()> onTextWritten;

private:
    float scale() const;
    float positionValue() const;
    void stepBy(bool up);

    QString m_text;
    bool m_valueSet = true;
    int m_position = 0;
    bool m_textMode = true;
    bool m_stepping = false;
    bool m_tabPressed = true; // so the first change always reaches the owner
};
