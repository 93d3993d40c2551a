// The thumbnail grid: pictures that cannot be read add no cell, the cells fill rows of
// the client width, the bars appear only for a real excess, the wheel and the bars
// reach every row, and faces are decoded only for cells in view.

#include "properties/ui/CImageViewer.h"

#include "foundation/controls/ui/CImageButton.h"

#include "TempFolder.h"
#include "WidgetShot.h"

#include <QBuffer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Gives each test a shown 1000 x 600 grid and a folder with three readable faces and one file that
// is a picture by name only. The folder is declared before the viewer, so the viewer is destroyed
// first.
class ImageViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QColor colours[] = {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 90, 200)};
        for (int i = 0; i < 3; ++i) {
            QImage face(200, 300, QImage::Format_RGB32);
            face.fill(colours[i]);
            ASSERT_TRUE(face.save(m_folder.file(u"face%1.png"_qs.arg(i))));
        }
        m_folder.write(u"text.png"_qs, "no picture in here");
        viewer.resize(1000, 600);
        viewer.show();
    }

    // Repeats the three faces for any count. The assertion returns from this helper alone, so a
    // test that depends on the number of cells has to check that itself.
    void add(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString face = u"face%1.png"_qs.arg(i % 3);
            ASSERT_TRUE(viewer.AddImage(m_folder.path() + u'/', face, face, i + 1));
        }
    }
    // Runs the event loop until no face is pending, or gives up after 10 seconds. It is also true
    // when nothing was ever requested, so callers check hasPicture() afterwards.
    bool facesArrived()
    {
        return QTest::qWaitFor([this] { return viewer.pendingFaces() == 0; }, 10000);
    }

    TempFolder m_folder;
    CImageViewer viewer;
};

} // namespace

TEST_F(ImageViewerTest, AnUnreadablePictureAddsNoCell)
{
    viewer.SetItemSize(238, 350);
    const QString folder = m_folder.path() + u'/';
    EXPECT_FALSE(viewer.AddImage(folder, u"text.png"_qs, u"text.png"_qs, 1));
    EXPECT_FALSE(viewer.AddImage(folder, u"missing.png"_qs, u"missing.png"_qs, 2));
    EXPECT_TRUE(viewer.buttons().isEmpty());
    EXPECT_TRUE(viewer.findChildren<CImageButton *>().isEmpty()) << "no button window is left behind";
}

TEST_F(ImageViewerTest, CellsFillRowsOfTheClientWidth)
{
    viewer.SetItemSize(238, 350);
    // A cell takes 238 + 4 = 242 pixels, so four need 968 of the 1000 and a fifth does not fit.
    // The count holds before any button exists.
    EXPECT_EQ(viewer.columnCount(), 4);
    add(5);
    const QList<CImageButton *> &buttons = viewer.buttons();
    EXPECT_EQ(buttons[0]->pos(), QPoint(4, 4));
    EXPECT_EQ(buttons[3]->pos(), QPoint(4 + 3 * 242, 4));
    EXPECT_EQ(buttons[4]->pos(), QPoint(4, 4 + 354)) << "the fifth starts the second row";
    EXPECT_EQ(viewer.rowCount(), 2);
    // The picture area is 12 pixels narrower and 18 lower than the cell of 238 x 350.
    EXPECT_EQ(buttons[0]->pictureSize, QSize(226, 332));
}

TEST_F(ImageViewerTest, BarsOnlyForARealExcess)
{
    struct Case {
        const char *name;
        QSize client;
        int buttons;
        bool vertical;
    };
    // Cells 238 x 350: one row needs 354 + 8 - 4 = 358 pixels of height to show no bar.
    const Case cases[] = {
        {"one row that fits", QSize(1000, 600), 4, false},
        {"a vertical excess of 4", QSize(1000, 358), 4, false},
        {"a vertical excess of 5", QSize(1000, 357), 4, true},
        {"two rows in 600 pixels", QSize(1000, 600), 8, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case, so no bar policy carries over. It is never shown, which is
        // why the policies are compared and not the visibility of the bars.
        CImageViewer grid;
        grid.resize(c.client);
        grid.SetItemSize(238, 350);
        const QString face = u"face0.png"_qs;
        for (int i = 0; i < c.buttons; ++i)
            ASSERT_TRUE(grid.AddImage(m_folder.path() + u'/', face, face, i));
        EXPECT_EQ(grid.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.vertical);
        EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "four columns fit 1000 pixels";
    }
}

TEST_F(ImageViewerTest, TheWheelAndTheBarReachTheLastRow)
{
    viewer.SetItemSize(238, 350);
    add(40); // ten rows
    ASSERT_EQ(viewer.rowCount(), 10);
    QScrollBar *bar = viewer.verticalScrollBar();
    bar->setValue(10);
    const QPoint before = viewer.buttons()[0]->pos();
    // An angle delta of 120 is one wheel notch away from the user, which lowers the bar's value.
    // The bar starts at 10 so that the 5 pixels fit without reaching the end of the range.
    QWheelEvent notch(QPointF(50, 50), viewer.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.viewport(), &notch);
    EXPECT_EQ(bar->value(), 5);
    EXPECT_EQ(viewer.buttons()[0]->pos(), before + QPoint(0, 5)) << "the buttons move 5 pixels down";

    // Ten notches in one event, far more than the 5 pixels that are left above.
    QWheelEvent far(QPointF(50, 50), viewer.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120 * 10),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.viewport(), &far);
    EXPECT_EQ(bar->value(), 0) << "the wheel stays within the bar's range";

    bar->setValue(bar->maximum());
    const QRect last = viewer.buttons().last()->geometry();
    EXPECT_LE(last.bottom(), viewer.viewport()->height()) << "the last row can be scrolled into view";
    // The offset is the bar's value negated: scrolling down moves the buttons up.
    EXPECT_EQ(viewer.scrollOffset().y(), -bar->maximum());
}

TEST_F(ImageViewerTest, FacesAreDecodedOnlyForCellsInView)
{
    CImageViewer hidden;
    hidden.resize(1000, 600);
    hidden.SetItemSize(238, 350);
    const QString face = u"face1.png"_qs;
    ASSERT_TRUE(hidden.AddImage(m_folder.path() + u'/', face, face, 1));
    EXPECT_EQ(hidden.pendingFaces(), 0) << "nothing is decoded before the grid shows";
    hidden.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidden.pendingFaces() == 0; }, 10000));
    // This is what shows that the face was decoded after show(); a pending count of 0 alone was
    // already true before it.
    EXPECT_TRUE(hidden.buttons()[0]->hasPicture());

    viewer.SetItemSize(238, 350);
    // Twelve cells make three rows starting at y = 4, 358 and 712. In a height of 600 the second
    // row is cut and the third lies wholly below, so cells 0 to 7 are wanted and 8 to 11 are not.
    add(12);
    ASSERT_TRUE(facesArrived());
    const QList<CImageButton *> &buttons = viewer.buttons();
    EXPECT_TRUE(buttons[0]->hasPicture());
    EXPECT_TRUE(buttons[7]->hasPicture()) << "the second row shows in part";
    EXPECT_FALSE(buttons[8]->hasPicture()) << "the third row is out of view";
    EXPECT_EQ(buttons[0]->facePath(), m_folder.file(u"face0.png"_qs));

    // Scrolling to the end must request the faces of the third row, which were skipped so far.
    viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->maximum());
    ASSERT_TRUE(facesArrived());
    EXPECT_TRUE(buttons[11]->hasPicture());

    buttons[2]->setSelectedState(1);
    buttons[5]->setSelectedState(1);
    // The button whose key is passed keeps its selection; the other selected one loses it.
    viewer.DeselectOthers(buttons[5]->key);
    EXPECT_EQ(buttons[2]->selectedState(), 0);
    EXPECT_EQ(buttons[5]->selectedState(), 1);

    viewer.verticalScrollBar()->setValue(0);
    EXPECT_FALSE(WidgetShot::save(&viewer, u"image_viewer"_qs).isNull());
}

TEST_F(ImageViewerTest, APictureThatFailsAfterItsHeaderKeepsAnEmptyCell)
{
    // The header (and the picture's size) reads; the pixels are cut off halfway.
    QImage noise(200, 300, QImage::Format_RGB32);
    // Noise compresses badly, so the file stays long and half of it ends well inside the pixel
    // data, after the header.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && noise.save(&buffer, "PNG"));
    m_folder.write(u"cut.png"_qs, bytes.left(bytes.size() / 2));
    viewer.SetItemSize(238, 350);
    // Adding succeeds here, unlike with text.png, because the picture's size can still be read.
    // The failure comes only when the face is decoded.
    ASSERT_TRUE(viewer.AddImage(m_folder.path() + u'/', u"cut.png"_qs, u"cut.png"_qs, 1));
    add(1);
    // A failed face must leave the pending count as well, or this wait would run into its time
    // limit.
    ASSERT_TRUE(facesArrived());
    EXPECT_FALSE(viewer.buttons()[0]->hasPicture());
    EXPECT_TRUE(viewer.buttons()[1]->hasPicture()) << "the next cell is not held up";
}
