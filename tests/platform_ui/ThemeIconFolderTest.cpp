/*
 * Checks that an icon name and a size lead to the right file of an icon theme folder, and that the
 * file is drawn at the right number of pixels. The fixture writes a small theme into a temporary
 * folder before each test. Its pictures have one flat colour each, so the centre pixel of a result
 * tells which file was drawn.
 */
#include "platform/ui/ThemeIconFolder.h"

#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A square SVG whose whole area is one colour, so the drawn file can be told apart.
QByteArray squareSvg(const char *colour)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
                      "<rect width=\"16\" height=\"16\" fill=\"")
        + colour + "\"/></svg>";
}

// A theme laid out as installed: contexts, design sizes, high-density copies.
class ThemeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_theme.write(QStringLiteral("actions/16/edit-cut.svg"), squareSvg("#ff0000"));
        m_theme.write(QStringLiteral("actions/32/edit-cut.svg"), squareSvg("#0000ff"));
        m_theme.write(QStringLiteral("actions/22/edit-copy.svg"), squareSvg("#00ff00"));
        // Drawings for denser screens and symbolic variants are not design sizes.
        m_theme.write(QStringLiteral("actions/16@2x/zoom-in.svg"), squareSvg("#000000"));
        m_theme.write(QStringLiteral("actions/symbolic/zoom-out.svg"), squareSvg("#000000"));
        // The name is found but the content cannot be drawn, which separates a failed drawing from
        // a failed lookup.
        m_theme.write(QStringLiteral("devices/22/printer.svg"), QByteArray("not a picture"));
        QImage png(48, 48, QImage::Format_ARGB32);
        png.fill(QColor(0xff, 0xff, 0x00));
        // QImage::save does not create folders, so the path has to exist first.
        QDir().mkpath(m_theme.file(QStringLiteral("apps/48")));
        png.save(m_theme.file(QStringLiteral("apps/48/card.png")));
    }
    TempFolder m_theme;
};

// Asked for 24, edit-cut passes over its 16 drawing and takes the 32 one. The card icon exists
// only at 48, which therefore serves 32 as well.
TEST_F(ThemeFixture, TheDesignSizeClosestAtOrAboveTheAskedSizeIsDrawn)
{
    const ThemeIconFolder theme(m_theme.path());
    ASSERT_TRUE(theme.isAvailable());
    const struct {
        const char *name;
        int size;
        const char *file; // relative, empty when the theme has no such icon
    } cases[] = {
        {"edit-cut", 16, "actions/16/edit-cut.svg"},
        {"edit-cut", 24, "actions/32/edit-cut.svg"},
        {"edit-cut", 64, "actions/32/edit-cut.svg"}, // none larger: the largest
        {"edit-copy", 16, "actions/22/edit-copy.svg"},
        {"card", 32, "apps/48/card.png"},
        {"zoom-in", 16, ""},
        {"zoom-out", 16, ""},
        {"not-there", 16, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        // An empty path is the answer for an unknown icon, and contains has to agree with it.
        const QString expected = *c.file ? m_theme.file(QString::fromLatin1(c.file)) : QString();
        EXPECT_EQ(theme.filePath(QString::fromLatin1(c.name), c.size), expected);
        EXPECT_EQ(theme.contains(QString::fromLatin1(c.name)), *c.file != 0);
    }
}

// The size is logical and the ratio turns it into pixels: 16 at 1.5 gives a pixmap 24 pixels wide
// that still reports 16 by 16.
TEST_F(ThemeFixture, PixmapsCoverTheAskedSizeAtTheScreensRatio)
{
    const ThemeIconFolder theme(m_theme.path());
    const struct {
        const char *name;
        int size;
        qreal ratio;
        QRgb centre;
    } cases[] = {
        {"edit-cut", 16, 1.0, qRgb(0xff, 0, 0)},
        {"edit-cut", 32, 2.0, qRgb(0, 0, 0xff)},
        {"edit-copy", 16, 1.5, qRgb(0, 0xff, 0)},
        {"card", 32, 1.0, qRgb(0xff, 0xff, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        const QPixmap pixmap = theme.pixmap(QString::fromLatin1(c.name), c.size, c.ratio);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(c.size, c.size));
        EXPECT_EQ(pixmap.width(), qRound(c.size * c.ratio));
        const QImage image = pixmap.toImage();
        // Setting the alpha bits makes the pixel comparable with qRgb, which yields fully opaque
        // colours.
        EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2) | 0xff000000u, c.centre);
    }
    // A damaged file or a missing name gives no picture rather than an empty square.
    EXPECT_TRUE(theme.pixmap(QStringLiteral("printer"), 22).isNull());
    EXPECT_TRUE(theme.pixmap(QStringLiteral("not-there"), 16).isNull());
    EXPECT_FALSE(ThemeIconFolder(m_theme.file(QStringLiteral("missing"))).isAvailable());
}

} // namespace
