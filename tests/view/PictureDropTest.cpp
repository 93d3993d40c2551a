// Pictures dropped on the design view: the placement rule at the sizes that show its
// edges, and a drop of a picture, a file of another kind and a damaged picture.

#include "EditFixture.h"

#include "view/PictureDrop.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

// A picture that fits keeps its size: 500 x 300 leaves (1012 - 500) / 2 = 256 at the left and (636
// - 300) / 2 = 168 above. A larger one shrinks by the tighter direction: 3000 x 1000 is scaled by
// 1012 / 3000 to a height of 337, and (636 - 337) / 2 truncates to 149, so the bottom is 486.
TEST(PictureDropTest, PlacementScalesDownAndCentres)
{
    const struct
    {
        int width, height;
        RECT frame;
    } cases[] = {
        {500, 300, {256, 168, 756, 468}},   // fits: own size, centred
        {2024, 1272, {0, 0, 1012, 636}},    // twice the card
        {3000, 1000, {0, 149, 1011, 486}},  // single precision truncates to 1011
        {1200, 1200, {188, 0, 824, 636}},   // the height decides
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const RECT frame = PictureDrop::placement(c.width, c.height, QSize(1012, 636));
        EXPECT_EQ(frame.left, c.frame.left);
        EXPECT_EQ(frame.top, c.frame.top);
        EXPECT_EQ(frame.right, c.frame.right);
        EXPECT_EQ(frame.bottom, c.frame.bottom);
    }
    for (const char *name : {"a.JPG", "b.jpeg", "c.jpe", "d.Bmp", "e.png", "f.gif"})
        EXPECT_TRUE(PictureDrop::isPictureName(QString::fromLatin1(name))) << name;
    // No ending, an empty ending after the dot and a picture format outside the accepted list are
    // all turned down.
    for (const char *name : {"card.vdz", "noext", "trailing.", "x.tif"})
        EXPECT_FALSE(PictureDrop::isPictureName(QString::fromLatin1(name))) << name;
}

class PictureDropOnView : public EditFixture
{
};

TEST_F(PictureDropOnView, ThreeFilesPlaceThePictureOnlyAndSelectIt)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    TempFolder folder;
    QImage picture(2024, 1272, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 30));
    const QString good = folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(picture.save(good));
    // The name passes as a picture, so the fault only appears on reading. Such a file gives a
    // message and is not handed back with the other files.
    const QString damaged = folder.write(QStringLiteral("broken.jpg"), "not a picture");
    const QString other = folder.write(QStringLiteral("card.vdz"), "design");

    // The damaged file comes last, so the checks below also show that its failure leaves the
    // placed picture and the selection alone.
    const QStringList others = PictureDrop::drop(model(), {good, other, damaged});
    EXPECT_EQ(others, QStringList{other}) << "other files go to the frame's open";
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("2268")});
    const auto &list = design().LayerObjectLists[0][0];
    ASSERT_EQ(list.size(), 1u);
    const CGBase &placed = *list[0]->element();
    // 2024 x 1272 is twice the card in both directions, so the scaled picture covers it from edge
    // to edge.
    EXPECT_EQ(placed.rect().left, 0);
    EXPECT_EQ(placed.rect().right, 1012);
    EXPECT_EQ(placed.rect().bottom, 636);
    EXPECT_EQ(design().SelectionList.size(), 1u);
    EXPECT_EQ(design().SelectionList.back(), list[0].get());
    EXPECT_TRUE(model().isModified());
}
