/*
 * Keeps a spin edit's number in two forms, the text and an integer position, with m_textMode
 * telling which one value() reads. Typing, setValue and change notifications make the text the
 * source; setPos makes the position the source. Steps and focus loss read the value, snap it to
 * the grid and write it back through setValue. Each write calls onTextWritten, in which the widget
 * may call back into the model, so state the callback relies on is set before the write and state
 * it could overwrite is set after it.
 */
#include "SpinValueModel.h"

#include <cmath>
#include <cstdio>

namespace {

struct UnitRow
{
    int code;
    const char16_t *text;
};

constexpr UnitRow kUnits[] = {
    {SpinValueModel::Millimetre, u"mm"},
    {SpinValueModel::Percent, u"%"},
    {SpinValueModel::Degree, u"\u00B0"},
    {SpinValueModel::MillimetrePerSecond, u"mm/s"},
    {SpinValueModel::Kilohertz, u"khz"},
};

// Digits beyond this are read but no longer added, so typing never overflows.
constexpr long long kDigitCap = 100000000000000000LL; // 1e17

} // namespace

QString SpinValueModel::unitText(int unitCode)
{
    for (const UnitRow &row : kUnits) {
        if (row.code == unitCode)
            return QString::fromUtf16(row.text);
    }
    return {};
}

float SpinValueModel::scale() const
{
    return std::pow(10.0f, float(decimals));
}

float SpinValueModel::positionValue() const
{
    return float(m_position) / scale();
}

void SpinValueModel::setValue(float value)
{
    // The format is itself printed first: two display decimals give "%.02f", so 12.5 in
    // millimetres becomes "12.50 mm". The cap of 30 decimals keeps both buffers large enough.
    char format[16];
    if (displayDecimals <= 0)
        std::snprintf(format, sizeof format, "%%1.0f");
    else
        std::snprintf(format, sizeof format, "%%.0%df", displayDecimals > 30 ? 30 : displayDecimals);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, double(value));
    m_textMode = true;
    m_valueSet = true;
    m_text = QString::fromLatin1(buffer) + u' ' + unit();
    if (onTextWritten)
        onTextWritten();
}

void SpinValueModel::setPos(int position)
{
    m_position = position;
    setValue(positionValue());
    // Cleared only after the write, because setValue and a notification raised from its callback
    // both switch to text mode. With 3 decimals and 1 display decimal, position 1234 shows "1.2"
    // while value() still gives 1.234.
    m_textMode = false;
}

float SpinValueModel::value() const
{
    return m_textMode ? parse(m_text) : positionValue();
}

void SpinValueModel::setText(const QString &text)
{
    m_text = text;
    m_textMode = true;
}

float SpinValueModel::parse(const QString &text) const
{
    if (text.isEmpty())
        return 0.0f;

    // Characters before the first sign or digit are skipped; after that, the first character that
    // does not fit ends the number, which is how the unit is left out.
    enum class State { Start, Integer, Fraction } state = State::Start;
    bool negative = false;
    long long digits = 0;
    int fractionDigits = 0;
    auto addDigit = [&digits](QChar c) {
        if (digits < kDigitCap)
            digits = digits * 10 + (c.unicode() - u'0');
    };
    for (QChar c : text) {
        const bool isDigit = c >= u'0' && c <= u'9';
        if (state == State::Start) {
            if (c == u'-' || c == u'+') {
                negative = c == u'-';
                state = State::Integer;
            } else if (isDigit) {
                addDigit(c);
                state = State::Integer;
            }
        } else if (state == State::Integer) {
            if (isDigit)
                addDigit(c);
            else if (c == u'.')
                state = State::Fraction;
            else
                break;
        } else {
            // Surplus fraction digits are cut off, not rounded: with 2 decimals "1.239" reads as
            // 1.23.
            if (!isDigit || fractionDigits >= decimals)
                break;
            addDigit(c);
            ++fractionDigits;
        }
    }

    // The digits were gathered as one integer without the point, so missing fraction digits are
    // filled with zeros before scaling. With 2 decimals "12.5" gives 125, then 1250, then 12.5.
    double number = double(negative ? -digits : digits);
    for (int i = fractionDigits; i < decimals; ++i)
        number *= 10.0;
    float result = float(number) / scale();
    if (result <= minimum)
        result = minimum;
    if (result >= maximum)
        result = maximum;
    return result;
}

float SpinValueModel::snap(float value) const
{
    // Without a usable step there is no grid to snap to.
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(value))
        return value;

    const float anchor = minimum > 0.0f ? minimum : 0.0f;
    float grid = anchor;
    if (value >= 0.0f) {
        for (;;) {
            const float next = grid + step;
            if (!(next <= value) || next == grid) // a step lost in precision ends the walk
                break;
            grid = next;
        }
    } else {
        for (;;) {
            const float next = grid - step;
            if (!(next >= value) || next == grid)
                break;
            grid = next;
        }
    }
    // With step 0.5 from 0, the value 1.3 stops at 1.0 and goes up to 1.5, as 0.3 is more than
    // half a step; 1.25 stays at 1.0.
    return value - grid > step / 2.0f ? grid + step : grid;
}

void SpinValueModel::stepBy(bool up)
{
    // Set before the write, so that a notification raised from its callback reaches the owner even
    // with the focus inside; notifyChange clears it.
    m_stepping = true;
    float result = snap(value());
    result = up ? result + step : result - step;
    if (up) {
        // Wrapping starts only past the limit, so the limit itself is shown first. From 0 to 100
        // in steps of 10, 95 snaps to 90 and goes to 100, and the next step gives 0.
        if (wrap) {
            if (result > maximum)
                result = minimum;
        } else if (result >= maximum) {
            result = maximum;
        }
    } else {
        if (wrap) {
            if (result < minimum)
                result = maximum;
        } else if (result <= minimum) {
            result = minimum;
        }
    }
    setValue(result);
}

void SpinValueModel::stepUp()
{
    stepBy(true);
}

void SpinValueModel::stepDown()
{
    stepBy(false);
}

void SpinValueModel::focusLost()
{
    if (!m_text.isEmpty()) {
        setValue(snap(value()));
    } else {
        // The blank and unit are written directly, not through setValue, so no number appears and
        // m_valueSet stays as it was.
        const bool textMode = m_textMode;
        m_text = u' ' + unit();
        m_textMode = textMode;
        if (onTextWritten)
            onTextWritten();
    }
}

int SpinValueModel::numberSelectionLength() const
{
    const int unitLength = int(unit().size());
    if (unitLength == 0 || unitLength >= m_text.size())
        return 0;
    // The extra 1 is the blank before the unit: "12.50 mm" has 8 characters, less 2 and 1 leaves
    // 5.
    return int(m_text.size()) - unitLength - 1;
}

bool SpinValueModel::notifyChange(bool focusInside)
{
    m_textMode = true;
    // Both flags serve for one reported change only. Later typing with the focus inside is held
    // back until Tab, a step or a change from outside.
    if (!m_tabPressed && !m_stepping && focusInside)
        return false;
    m_tabPressed = false;
    m_stepping = false;
    return true;
}
