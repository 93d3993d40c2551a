/*
 * Paints the handles of a selected element into a small image and reads single pixels back. An
 * Owner supplies the element, CGTrack places its handles around it, and the test then overrides
 * their visibility and look before drawing. The painter scales by one half, which separates the
 * two coordinate systems: positions follow the card, while the box size stays in device pixels.
 * The element needs its bounds and the track its owner before UpdateHandles.
 */
#include "document/CGRRect.h"
#include "document/CGRect.h"
#include "document/CGTrack.h"
#include "document/CGTrackOwner.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A green that none of the handle colours uses, so an unpainted pixel cannot be mistaken for a
// painted one.
const QRgb Untouched = qRgb(0, 128, 0);

// Owns the element and hands out the same one as tracked and as reference element. It must outlive
// the track that points to it, which is why it is declared first in the loop.
struct Owner : CGTrackOwner {
    std::unique_ptr<CGBase> element;
    CGBase *trackElement() const override { return element.get(); }
    int trackObjectType() const override { return ObjectType::RoundRect; }
    const CGBase *trackReferenceElement() const override { return element.get(); }
};

} // namespace

TEST(HandlePaint, HandlesAreDrawnInDevicePixelsAtTheirCardPosition)
{
    struct Case {
        const char *name;
        int panel;
        int look;
        bool shown;
        QRgb centre;
    };
    const Case cases[] = {
        {"primary on the colour panel: blue", 1, 0, true, qRgb(0x32, 0x32, 0xFF)},
        {"primary on the black panel: black", 2, 0, true, qRgb(0, 0, 0)},
        {"primary on the overlay panel: grey", 4, 0, true, qRgb(0x90, 0x90, 0x90)},
        {"primary on the fluorescent panel: white", 8, 0, true, qRgb(255, 255, 255)},
        {"secondary: white", 1, 1, true, qRgb(255, 255, 255)},
        {"not shown: nothing", 1, 0, false, Untouched},
        {"disabled: nothing", 1, -1, true, Untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        owner.element = std::make_unique<CGRRect>();
        owner.element->SetBounds(100, 100, 300, 200, true);
        owner.element->panel = std::uint8_t(c.panel);
        CGTrack track(0x3FF); // squares, centre and corner-radius handle
        track.setOwner(&owner);
        track.UpdateHandles();
        for (int i = 0; i < CGTrack::HandleCount; ++i) {
            track.handle(i).shown = c.shown ? 1 : 0;
            // Only the eight squares take the look under test. The centre and corner-radius
            // handles keep theirs, so they are still expected in yellow when the squares are
            // disabled with -1.
            if (i < 8)
                track.handle(i).look = c.look;
        }
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Untouched);
        QPainter painter(&image);
        painter.setTransform(QTransform::fromScale(0.5, 0.5));
        track.Draw(painter);
        // Painting has to be finished before the pixels are read.
        painter.end();
        // Top-left handle at card (100, 100), device (50, 50): a 9-pixel box.
        EXPECT_EQ(image.pixel(50, 50) | 0xFF000000, c.centre);
        // A 9-pixel box around 50 covers 46 to 54, so 46 is its outline and 56 lies outside. Had
        // the box been scaled with the card, 46 would not be its edge.
        EXPECT_EQ(image.pixel(56, 50) | 0xFF000000, Untouched) << "beyond the box";
        if (c.shown && c.look != -1) {
            EXPECT_EQ(image.pixel(46, 50) | 0xFF000000, qRgb(0, 0, 0)) << "box outline, black pen";
        }
        if (c.shown) {
            // Centre handle (card 200, 150) and corner-radius handle (card 110, 85).
            EXPECT_EQ(image.pixel(100, 75) | 0xFF000000, qRgb(255, 255, 0)) << "centre circle";
            EXPECT_EQ(image.pixel(55, 42) | 0xFF000000, qRgb(255, 255, 0)) << "radius diamond";
        }
    }
}
