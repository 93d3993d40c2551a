/*
 * Integer conversions between what the dialog's sliders and boxes hold and the values behind them,
 * with nothing kept between calls. Divisions truncate, so a value sent to its slider and back can
 * come out different. Zoom counts hundredths of a percent, and zoomOfText reads back what zoomText
 * writes.
 */
#include "ImageEditValues.h"

#include "database/ImageEditSettings.h"

#include <algorithm>
#include <cstdint>

namespace ImageEditValues {

int brightnessOfSlider(int position)
{
    return 5 * position - 256;
}

int sliderOfBrightness(int value)
{
    // Truncation toward zero keeps -256 at position 0 (-100 / 510). Value 0 gives 50, which
    // brightnessOfSlider turns into -6.
    return (value * 100 + 25500) / 510;
}

int contrastOfSlider(int position)
{
    return 2 * position - 100;
}

int sliderOfContrast(int value)
{
    return (value + 100) / 2;
}

int steppedPosition(int position, int step, int direction, int minimum, int maximum)
{
    if (step <= 0)
        return std::clamp(position, minimum, maximum);
    // With step 10, position 23 rounds up to 30, then moves to 40 or back to 20.
    const int rounded = (position + step - 1) / step * step;
    return std::clamp(rounded + (direction < 0 ? -step : step), minimum, maximum);
}

int snappedPosition(int position, int step, int minimum, int maximum)
{
    if (step <= 0)
        return std::clamp(position, minimum, maximum);
    return std::clamp(position / step * step, minimum, maximum);
}

QString zoomText(int value)
{
    const int whole = value / 100, hundredths = value % 100;
    if (hundredths == 0)
        return QString::number(whole);
    if (hundredths % 10 == 0)
        return QStringLiteral("%1.%2").arg(whole).arg(hundredths / 10);
    return QStringLiteral("%1.%2").arg(whole).arg(hundredths, 2, 10, QLatin1Char('0'));
}

int zoomOfText(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::int64_t whole = 0;
    // The cap at each digit keeps a long number from overflowing.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        whole = std::min<std::int64_t>(whole * 10 + (text[i].unicode() - u'0'), kZoomMax);
    int decimals = 0, fraction = 0;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && decimals < 2 && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
            fraction = fraction * 10 + (text[i].unicode() - u'0');
            ++decimals;
        }
    }
    std::int64_t value = whole * 100;
    // A single decimal counts as tenths: "12.5" gives 1200 + 50. A third decimal is dropped, not
    // rounded.
    value += decimals == 1 ? fraction * 10 : fraction;
    return int(std::clamp<std::int64_t>(value, kZoomMin, kZoomMax));
}

int snappedRotation(int typed)
{
    int angle = typed % 360;
    // The remainder keeps the sign of the typed number: -90 becomes 270 here.
    while (angle < 0)
        angle += 360;
    if (angle >= 45 && angle <= 135)
        return 90;
    if (angle >= 136 && angle <= 225)
        return 180;
    if (angle >= 226 && angle <= 270)
        return 270;
    return 0;
}

int integerOfText(QStringView text)
{
    return ImageSettingsText::decimalOf(text);
}

} // namespace ImageEditValues
