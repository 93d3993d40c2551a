#include "foundation/texts/LanguageTable.h"
#include "platform/ui/ThemeIconFolder.h"
#include "shell/ribbon/RibbonIconNames.h"
#include "shell/ribbon/RibbonIconStrips.h"
#include "shell/ribbon/ui/RibbonIconPainter.h"

#include "WidgetShot.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A letter tile: most of the square covered, mostly by one colour (the tile's fill,
// with a glyph on it). Theme icons and our pictograms are line drawings.
bool looksLikeLetterTile(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> colours;
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            ++covered;
            ++colours[pixel | 0xff000000u];
        }
    int dominant = 0;
    for (const auto &entry : colours)
        dominant = std::max(dominant, entry.second);
    const int area = image.width() * image.height();
    return covered > area * 6 / 10 && dominant > covered / 2;
}

// What the ribbon showed before it had real icons: a rounded tile with a letter.
QImage letterTile(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    painter.fillPath(tile, QColor(0x2b, 0x57, 0x9a));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(size * 0.62));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("S"));
    return image;
}

TEST(RibbonIcons, TheTileCheckRecognisesALetterTile)
{
    EXPECT_TRUE(looksLikeLetterTile(letterTile(16)));
    EXPECT_TRUE(looksLikeLetterTile(letterTile(32)));
}

// Every command of the strips table, at its strip's size and at a doubled screen
// ratio: a picture that is there, fills its size and is no letter tile.
TEST(RibbonIcons, EveryStripCommandHasARealIcon)
{
    const ThemeIconFolder &theme = ThemeIconFolder::standard();
    ASSERT_TRUE(theme.isAvailable()) << "the icon theme is installed at " << theme.folder().toStdString();
    // A sheet of every strip, one row each, kept to look at.
    QImage sheet(18 * 36, int(RibbonIconStrips::strips().size()) * 36, QImage::Format_ARGB32);
    sheet.fill(QColor(0xef, 0xf0, 0xf1));
    QPainter sheetPainter(&sheet);
    int row = 0;
    for (const RibbonIconStrip &strip : RibbonIconStrips::strips()) {
        int column = 0;
        for (int id : strip.commands)
            sheetPainter.drawPixmap(2 + 36 * column++, 2 + 36 * row,
                                    RibbonIconPainter::commandIcon(theme, id, strip.size));
        ++row;
    }
    sheetPainter.end();
    QDir().mkpath(WidgetShot::folder());
    sheet.save(WidgetShot::folder() + QStringLiteral("/ribbon_icon_strips.png"));
    for (const RibbonIconStrip &strip : RibbonIconStrips::strips())
        for (int id : strip.commands)
            for (qreal ratio : {1.0, 2.0}) {
                SCOPED_TRACE("command " + std::to_string(id) + " size " + std::to_string(strip.size) + " ratio "
                             + std::to_string(ratio));
                const RibbonIconChoice choice = RibbonIconNames::choiceFor(id);
                if (!choice.themeName.isEmpty())
                    EXPECT_TRUE(theme.contains(choice.themeName)) << choice.themeName.toStdString();
                const QPixmap icon = RibbonIconPainter::commandIcon(theme, id, strip.size, ratio);
                ASSERT_FALSE(icon.isNull());
                EXPECT_EQ(icon.width(), qRound(strip.size * ratio));
                EXPECT_EQ(icon.deviceIndependentSize().toSize(), QSize(strip.size, strip.size));
                EXPECT_FALSE(looksLikeLetterTile(icon.toImage()));
                const QImage image = icon.toImage();
                bool drawn = false;
                for (int y = 0; y < image.height() && !drawn; ++y)
                    for (int x = 0; x < image.width() && !drawn; ++x)
                        drawn = qAlpha(image.pixel(x, y)) > 0;
                EXPECT_TRUE(drawn) << "the icon is not empty";
            }
}

// The language commands show their language's own short name, each a different badge,
// the large icon (command + 1) the same name as the command.
TEST(RibbonIcons, EachLanguageHasItsOwnBadge)
{
    std::set<QString> names;
    std::set<QByteArray> pictures;
    for (const LanguageRow &row : LanguageTable::rows()) {
        SCOPED_TRACE(row.commandId);
        const QString badge = RibbonIconNames::languageBadge(row.commandId);
        EXPECT_FALSE(badge.isEmpty());
        EXPECT_EQ(RibbonIconNames::languageBadge(row.commandId + 1), badge);
        names.insert(badge);
        const QImage image = RibbonIconPainter::commandIcon(ThemeIconFolder::standard(), row.commandId, 32).toImage();
        pictures.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(names.size(), LanguageTable::rows().size());
    EXPECT_EQ(pictures.size(), LanguageTable::rows().size());
    EXPECT_EQ(RibbonIconNames::languageBadge(1228), QStringLiteral("EN"));
    EXPECT_TRUE(RibbonIconNames::languageBadge(1177).isEmpty());
}

} // namespace
