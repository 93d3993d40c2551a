#include "shell/ribbon/ui/RibbonIconPainter.h"

#include "platform/ui/RibbonIconSet.h"
#include "shell/ribbon/RibbonIconStrips.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <map>

namespace {

// Glyphs of the commands whose meaning a symbol says better than a letter.
const std::map<int, QString> &glyphs()
{
    static const std::map<int, QString> table{
        {57643, QStringLiteral("\u21B6")}, {57644, QStringLiteral("\u21B7")}, // undo, redo
        {57635, QStringLiteral("\u2702")}, {57634, QStringLiteral("\u2398")}, // cut, copy
        {57637, QStringLiteral("\u2399")}, {57607, QStringLiteral("\u2399")}, // paste, print
        {1276, QStringLiteral("B")},       {1277, QStringLiteral("I")},       {1278, QStringLiteral("U")},
        {1438, QStringLiteral("\u25AD")},  {1429, QStringLiteral("\u25A2")},  {1439, QStringLiteral("\u25EF")},
        {1431, QStringLiteral("\u2571")},  {1430, QStringLiteral("T")},       {1441, QStringLiteral("\u25A6")},
        {1425, QStringLiteral("\u2590")},  {1426, QStringLiteral("\u25A3")},
        {1461, QStringLiteral("\u2501")},  {1450, QStringLiteral("#")},
        {1002, QStringLiteral("\u2261")},  {1004, QStringLiteral("\u2263")},  {1003, QStringLiteral("\u2261")},
        {1485, QStringLiteral("\u2191")},  {1486, QStringLiteral("\u2193")},
        {57664, QStringLiteral("?")},      {1048, QStringLiteral("?")},
    };
    return table;
}

// One colour per strip, from a small palette of calm tones.
QColor stripColour(int stripId)
{
    static const QColor palette[] = {QColor(0x2b, 0x57, 0x9a), QColor(0x21, 0x73, 0x46), QColor(0xb7, 0x47, 0x2a),
                                     QColor(0x6b, 0x3f, 0xa0), QColor(0x00, 0x7a, 0x87), QColor(0x8a, 0x6d, 0x1f)};
    return palette[(stripId * 7) % 6];
}

} // namespace

namespace RibbonIconPainter {

QImage paintIcon(int commandId, int size, int stripId, const QString &caption)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size / 16.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 6.0, size / 6.0);
    painter.fillPath(tile, stripColour(stripId));
    const auto glyph = glyphs().find(commandId);
    const QString text = glyph != glyphs().end() ? glyph->second : caption.trimmed().left(1).toUpper();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(size * 0.62));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return image;
}

QImage paintStrip(int stripId, int size, const std::vector<int> &commands, const std::function<QString(int)> &caption)
{
    QImage strip(size * int(commands.size()), size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (size_t i = 0; i < commands.size(); ++i)
        painter.drawImage(int(i) * size, 0, paintIcon(commands[i], size, stripId, caption(commands[i])));
    return strip;
}

void registerAll(RibbonIconSet &icons, const std::function<QString(int)> &caption)
{
    for (const RibbonIconStrip &strip : RibbonIconStrips::strips()) {
        const QList<int> ids(strip.commands.begin(), strip.commands.end());
        icons.addStrip(paintStrip(strip.stripId, strip.size, strip.commands, caption), strip.size, ids);
    }
}

} // namespace RibbonIconPainter
