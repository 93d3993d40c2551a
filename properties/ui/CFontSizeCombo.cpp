/*
 * Sets up a narrow combo holding a list of font sizes and extracts the number at the start of a
 * text.
 */
#include "CFontSizeCombo.h"

#include "GalleryItems.h"

#include <QRegularExpression>

CFontSizeCombo::CFontSizeCombo(QWidget *parent) : GalleryComboBox(parent)
{
    setObjectName(QStringLiteral("1274"));
    setFixedWidth(55);
    // Wide enough for the sizes beside the scroll bar.
    setPopupSize(QSize(std::max(42, fontMetrics().horizontalAdvance(QStringLiteral("888")) + 30), 400));
    setPopupResizable(Qt::Vertical);
    if (gallery()->entryCount() == 0)
        GalleryItems::fillFontSizes(*gallery());
}

int CFontSizeCombo::leadingNumber(const QString &text, int fallback)
{
    // Taking nine digits at most keeps toInt() within range: "1234567890" gives 123456789, and
    // "-7.5" gives -7.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d{1,9})"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : fallback;
}
