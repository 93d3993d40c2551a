// The image edit model against a scripted SDK: the preview layout at screen scale,
// the resets and what Apply stores after them, Auto Effect and Auto Portrait through
// the round trip, and dragging into free placement.

#include "FakeImageEditSdk.h"

#include "properties/ImageEditModel.h"

#include <gtest/gtest.h>

namespace {

// A 300 x 400 frame that stretches its picture; the picture is 600 x 800, so the
// design shows it at half size.
class ImageEditModelTest : public ::testing::Test
{
protected:
    // What the field pane passes for a record without settings: the design's own.
    static ImageEditSettings designs()
    {
        // Both values equal those the fake SDK gives its design unit, so loading them changes
        // neither placement nor zoom method.
        ImageEditSettings s;
        s.alignment = 0x11;
        s.zoomMethod = 2;
        return s;
    }
    // Runs the model's three opening steps in order. The picture size has to be known before start
    // lays out the preview, because the scale is worked out from it. A refused load returns before
    // either later step.
    bool load(const ImageEditSettings &settings = designs(), QSize picture = QSize(600, 800),
              QRect area = QRect(0, 0, 1000, 1000))
    {
        if (!model.load(u"card.vdz"_qs, u"PHOTO"_qs, u"photo.png"_qs, settings))
            return false;
        model.setSourcePictureSize(picture);
        model.start(area);
        return true;
    }

    // Declared before the model, which is built with a pointer to it.
    FakeImageEditSdk sdk;
    ImageEditModel model{&sdk};
};

} // namespace

TEST_F(ImageEditModelTest, LoadsTheFieldsUnitOrClosesTheDeviceAgain)
{
    ASSERT_TRUE(load());
    EXPECT_EQ(sdk.calls.mid(0, 5), (QStringList{u"openDevice"_qs, u"openDocument card.vdz"_qs,
                                               u"setFieldValue PHOTO photo.png"_qs, u"linkedUnit PHOTO"_qs,
                                               u"unitDirect"_qs}));
    EXPECT_FALSE(sdk.calls.contains(u"closeDevice"_qs)) << "the device stays open for later SDK work";
    // The fake's unit starts with all flags clear, so bit 0 here was set by the model.
    EXPECT_EQ(model.designUnit().flags & 1, 1);

    FakeImageEditSdk other;
    // The fake now knows only SIGN and answers the request for PHOTO with -5. The model must then
    // close the device it had opened.
    other.fieldName = u"SIGN"_qs;
    ImageEditModel missing(&other);
    EXPECT_FALSE(missing.load(u"card.vdz"_qs, u"PHOTO"_qs, u"photo.png"_qs, {}));
    EXPECT_EQ(other.calls.last(), u"closeDevice");
    ImageEditModel noSdk(nullptr);
    EXPECT_FALSE(noSdk.load(u"card.vdz"_qs, u"PHOTO"_qs, u"photo.png"_qs, {}));
    EXPECT_FALSE(model.load(u""_qs, u"PHOTO"_qs, u"photo.png"_qs, {})) << "every argument is needed";
}

TEST_F(ImageEditModelTest, LaysOutTheFrameScaledDownOrAtOneToOne)
{
    struct Case {
        const char *name;
        QRect area;
        int scale;
        QRect frame;
    };
    // Scaling leaves 64 pixels free: 264 x 364 becomes 200 x 300, and of 200/300 and 300/400 the
    // smaller wins, giving 6666. The frame is then 199 x 266 with fractions dropped, and centring
    // puts it at (264 - 199) / 2 = 32 and (364 - 266) / 2 = 49. In the last case the area's top of
    // 20 is added to the centred 300.
    const Case cases[] = {
        {"room to spare: 1:1, centred", QRect(0, 0, 1000, 1000), 10000, QRect(350, 300, 300, 400)},
        {"frame larger than the area less 64: scaled down by the tighter side", QRect(0, 0, 264, 364), 6666,
         QRect(32, 49, 199, 266)},
        {"an area that starts lower", QRect(0, 20, 1000, 1000), 10000, QRect(350, 320, 300, 400)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(designs(), QSize(600, 800), c.area));
        EXPECT_EQ(model.displayScale(), c.scale);
        EXPECT_EQ(model.frameRect(), c.frame);
        // Stretched to the frame by the design scale (5000 of a 600-pixel picture).
        EXPECT_EQ(model.designUnit().scaleX, 5000);
        EXPECT_EQ(model.pictureRect().size(), c.frame.size());
        EXPECT_EQ(model.pictureRect().topLeft(), c.frame.topLeft());
    }
}

TEST_F(ImageEditModelTest, DivisionsByZeroAreGuarded)
{
    sdk.design.width = 0;
    ASSERT_TRUE(load());
    EXPECT_TRUE(model.frameRect().isEmpty());
    EXPECT_TRUE(model.pictureRect().isEmpty()) << "a frame without area draws no picture";

    // The frame gets its width back, so that only the picture size is zero in this load.
    sdk.design.width = 300;
    ASSERT_TRUE(load(designs(), QSize(0, 0)));
    EXPECT_EQ(model.designUnit().scaleX, 10000) << "a picture without pixels keeps the scale neutral";

    // A stored zoom of 0 (never parsed) as the old scale: the offsets stay.
    ImageEditSettings zeroZoom;
    zeroZoom.zoom = 0;
    zeroZoom.alignment = 0x34;
    zeroZoom.offsetX = 12;
    zeroZoom.offsetY = 8;
    ASSERT_TRUE(load(zeroZoom));
    // Keeping the centre while zooming scales the offsets by new zoom over old zoom, and the old
    // one is 0 here. The new scale must still be taken over.
    model.setZoomFromSlider(20000);
    EXPECT_EQ(QPoint(model.workingUnit().offsetX, model.workingUnit().offsetY), QPoint(12, 8));
    EXPECT_EQ(model.workingUnit().scaleX, 20000);
}

TEST_F(ImageEditModelTest, ZoomKeepsTheFramesCentre)
{
    ASSERT_TRUE(load());
    // Centred at half size: the picture's corner sits on the frame's.
    EXPECT_EQ(model.workingUnit().offsetX, 0);
    model.setZoomFromSlider(20000);
    // The frame's centre is 150 from its left edge and 200 from its top. Doubling the zoom doubles
    // the centre's distance from the picture's corner, so the corner moves out to -150 and -200.
    EXPECT_EQ(model.workingUnit().offsetX, 150 - 2 * 150);
    EXPECT_EQ(model.workingUnit().offsetY, 200 - 2 * 200);
    EXPECT_EQ(model.controls().zoom, 20000);
    // Twice the design's scale: the picture is twice the frame, centred on it.
    EXPECT_EQ(model.pictureRect(), QRect(350 - 150, 300 - 200, 600, 800));
}

TEST_F(ImageEditModelTest, SetAsDefaultStoresTheNeutralRecordUntilALaterEdit)
{
    // Every value differs from the neutral one, so a setting the reset forgets would show up in
    // the stored text.
    ImageEditSettings saved;
    saved.brightness = 40;
    saved.contrast = -20;
    saved.rotation = 90;
    saved.zoom = 15000;
    saved.offsetX = 33;
    saved.offsetY = 44;
    saved.alignment = 0x34;
    saved.zoomMethod = 3;
    ASSERT_TRUE(load(saved));
    model.setAsDefault();
    EXPECT_EQ(model.resetMode(), ImageEditModel::Default);

    // Neutral still means the design's own alignment and zoom method, not zeros; the saved 0x34
    // and 3 must be gone.
    ImageEditSettings neutral;
    neutral.alignment = 0x11;
    neutral.zoomMethod = 2;
    EXPECT_EQ(ImageSettingsText::format(model.storedSettings()), ImageSettingsText::format(neutral));

    // A later edit is kept; the offsets still read 0 in reset mode 2.
    model.setBrightness(30);
    ImageEditSettings edited = neutral;
    edited.brightness = 30;
    EXPECT_EQ(ImageSettingsText::format(model.storedSettings()), ImageSettingsText::format(edited));

    // Going back to the saved values also drops the brightness of 30 set after the reset.
    model.setAsSaved();
    EXPECT_EQ(model.resetMode(), ImageEditModel::Saved);
    const ImageEditSettings back = model.storedSettings();
    EXPECT_EQ(back.brightness, 40);
    EXPECT_EQ(back.rotation, 90);
    EXPECT_EQ(back.zoom, 15000);
    EXPECT_EQ(QPoint(back.offsetX, back.offsetY), QPoint(33, 44));
}

TEST_F(ImageEditModelTest, AutoEffectStoresNoBrightnessOrContrast)
{
    SdkImageUnit corrected{};
    corrected.brightness = 40;
    corrected.contrast = 20;
    // The fake fills in these values only for a unit with autoEffect on, and only after a setUnit
    // call.
    sdk.effect = corrected;
    ASSERT_TRUE(load());
    // A brightness set by hand beforehand must give way to the corrected 40, and neither value may
    // reach the stored text.
    model.setBrightness(70);
    model.setAutoEffect(true);
    EXPECT_EQ(model.controls().brightness, 40) << "the SDK's corrected values show in the controls";
    EXPECT_EQ(model.controls().contrast, 20);
    EXPECT_EQ(model.shownUnit().brightness, 40);
    const ImageEditSettings stored = model.storedSettings();
    EXPECT_EQ(stored.autoEffect, 1);
    EXPECT_EQ(stored.brightness, 0);
    EXPECT_EQ(stored.contrast, 0);
    // The fake notes the version at both setUnit and unitDirect, so the loop covers the first read
    // and the later round trips.
    for (int version : sdk.versions)
        EXPECT_EQ(version, 2) << "word 0 is 2 before every call";
}

TEST_F(ImageEditModelTest, ZoomSliderKeepsAutoPortraitATypedZoomEndsIt)
{
    SdkImageUnit face{};
    face.scaleX = 7500; // one and a half times the design's scale
    face.offsetX = -60;
    face.offsetY = -90;
    sdk.portrait = face;
    ASSERT_TRUE(load());
    model.setAutoPortrait(true);
    EXPECT_TRUE(model.autoPortrait());
    // The SDK answers with an absolute scale. Against the design's 5000, its 7500 is 1.5 times,
    // shown as 15000.
    EXPECT_EQ(model.controls().zoom, 15000) << "the zoom relative to the design's scale";
    EXPECT_EQ(model.storedSettings().zoom, 15000);

    model.setZoomFromSlider(16000);
    EXPECT_TRUE(model.autoPortrait());
    EXPECT_EQ(model.controls().zoom, 16000);

    model.setZoomFromBox(12500);
    EXPECT_FALSE(model.autoPortrait());
    // Leaving Auto Portrait through the box also switches to zoom method 3, and the typed 12500 is
    // what gets stored.
    EXPECT_EQ(model.workingUnit().zoomMethod, 3);
    const ImageEditSettings stored = model.storedSettings();
    EXPECT_EQ(stored.autoPortrait, 0);
    EXPECT_EQ(stored.zoom, 12500);
}

TEST_F(ImageEditModelTest, DraggingSwitchesToFreePlacement)
{
    // Offsets other than zero in the design make the subtraction in the stored values visible.
    sdk.design.offsetX = 7;
    sdk.design.offsetY = 3;
    ASSERT_TRUE(load());
    ASSERT_TRUE(model.beginDrag(QPoint(500, 500)));
    // The first move only changes the alignment to free placement; the picture does not move yet.
    model.dragTo(QPoint(505, 505));
    EXPECT_EQ(model.workingUnit().alignment, 0x34);
    EXPECT_EQ(model.pictureRect().topLeft(), QPoint(350, 300)) << "the picture follows from the next move";
    model.dragTo(QPoint(520, 510));
    model.endDrag();
    // The shift is measured from the press at (500, 500), so the first move's 5 pixels are not
    // lost: 20 and 10 are added to (350, 300).
    EXPECT_EQ(model.pictureRect().topLeft(), QPoint(370, 310));
    const ImageEditSettings stored = model.storedSettings();
    EXPECT_EQ(stored.alignment, 0x34);
    // Stored are 13 and 7: the drag's 20 and 10 less the design's 7 and 3.
    EXPECT_EQ(QPoint(stored.offsetX, stored.offsetY), QPoint(20 - 7, 10 - 3))
        << "the picture's place less the design's offsets";
    EXPECT_FALSE(model.beginDrag(QPoint(-5, 500))) << "outside the preview nothing is dragged";
}
