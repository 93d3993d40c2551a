// The simulator's designs: a vdz file read with the program's reader, its fields and
// their unit records, field values and unit settings shown on the rendered sides.

#include "simulators/printersdk/SimDesignLoader.h"

#include "foundation/PromptService.h"

#include "FakeFaceFinder.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "TestCardDesign.h"

#include <gtest/gtest.h>

namespace {

// A RECT's right and bottom lie one past the area, while QRect takes a width and height. Left 10
// and right 110 give a width of 100, and QRect::right() is then 109.
QRect rectOf(const RECT &r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The loops run up to and including right() and bottom(), which in a QRect are the last pixels
// inside. The area must lie within the image.
int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

// Everything but the version starts at zero, so a byte that a call leaves alone reads back as 0;
// the reserved byte check further down relies on this.
SdkImageUnit freshUnit()
{
    SdkImageUnit unit{};
    unit.version = SdkUnitKind::RecordVersion;
    return unit;
}

// Each test gets its own folder, design file and opened document, so settings made in one test do
// not reach another.
class SimDesignDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so the tests can use m_document without
        // checking it.
        ASSERT_TRUE(TestCardDesign::write(m_path));
        auto opened = m_loader.open(m_path);
        ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
        m_document = opened.takeValue();
    }

    // Must be declared before m_path, which is initialised from it. Members are destroyed in
    // reverse order, so the document and the loader are gone before the folder.
    TempFolder m_folder;
    QString m_path = m_folder.file(QStringLiteral("card.vdz"));
    SimDesignLoader m_loader;
    std::shared_ptr<SimDocument> m_document;
};

} // namespace

TEST_F(SimDesignDocumentTest, FieldsAndTheirLinkedUnits)
{
    // TITLE is listed although no element shows it: the names come from the design's fields, not
    // from its elements.
    EXPECT_EQ(m_document->fieldNames(), (QStringList{u"NAME"_qs, u"PHOTO"_qs, u"TITLE"_qs}));

    SdkImageUnit name = freshUnit();
    // The index counts, from 0, the elements that show the field.
    ASSERT_TRUE(m_document->linkedUnit(u"NAME"_qs, 0, name));
    EXPECT_EQ(name.version, 2);
    EXPECT_EQ(name.kind, SdkUnitKind::Text);
    EXPECT_EQ(name.side, 0);
    EXPECT_EQ(QRect(name.x, name.y, name.width, name.height), rectOf(TestCardDesign::NameFrame));
    // An element's unit number is positive; -1 stands for a field without an element, as TITLE
    // shows below.
    EXPECT_GT(name.unitNumber, 0);
    SdkImageUnit none = freshUnit();
    EXPECT_FALSE(m_document->linkedUnit(u"NAME"_qs, 1, none)) << "one element shows NAME";

    // PHOTO is shown twice: the front one first, then the back one, then no more.
    SdkImageUnit front = freshUnit(), back = freshUnit(), after = freshUnit();
    ASSERT_TRUE(m_document->linkedUnit(u"PHOTO"_qs, 0, front));
    ASSERT_TRUE(m_document->linkedUnit(u"PHOTO"_qs, 1, back));
    EXPECT_FALSE(m_document->linkedUnit(u"PHOTO"_qs, 1, after));
    EXPECT_EQ(front.kind, SdkUnitKind::Image);
    EXPECT_EQ(back.kind, SdkUnitKind::Image);
    EXPECT_EQ(front.side, 0);
    EXPECT_EQ(back.side, 1);
    // The numbers must differ because setUnit and unitDirect find a unit by its number, without a
    // field name or index.
    EXPECT_NE(front.unitNumber, back.unitNumber);
    EXPECT_EQ(front.zoomMethod, 2);
    EXPECT_EQ(QRect(back.x, back.y, back.width, back.height), rectOf(TestCardDesign::BackPhotoFrame));

    // A field no element shows: a text field without a unit of its own.
    SdkImageUnit title = freshUnit();
    ASSERT_TRUE(m_document->linkedUnit(u"TITLE"_qs, 0, title));
    EXPECT_EQ(title.kind, SdkUnitKind::Text);
    EXPECT_EQ(title.unitNumber, -1);
    EXPECT_FALSE(m_document->linkedUnit(u"TITLE"_qs, 1, title));

    SdkImageUnit unknown = freshUnit();
    // An unknown field is reported by the return value, for reading and for setting alike.
    EXPECT_FALSE(m_document->linkedUnit(u"NOPE"_qs, 0, unknown));
    EXPECT_FALSE(m_document->setFieldValue(u"NOPE"_qs, u"x"_qs));
}

TEST_F(SimDesignDocumentTest, FieldValuesShowOnTheSides)
{
    const QRect nameArea = rectOf(TestCardDesign::NameFrame);
    const QRect photo = rectOf(TestCardDesign::PhotoFrame);
    const QPoint backPhoto = rectOf(TestCardDesign::BackPhotoFrame).center();
    const QString red = m_folder.file(QStringLiteral("red.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(red, Qt::red));

    // Taken before any value is set, as the blank state that the last part of the test must reach
    // again.
    QImage front = m_document->renderSide(0);
    ASSERT_EQ(front.size(), QSize(1012, 636));
    EXPECT_EQ(darkPixels(front, nameArea), 0);
    EXPECT_EQ(front.pixel(photo.center()), qRgb(255, 255, 255));
    EXPECT_TRUE(m_document->renderSide(2).isNull()) << "card 2 is not used";

    ASSERT_TRUE(m_document->setFieldValue(u"NAME"_qs, u"KIM MINSU"_qs));
    ASSERT_TRUE(m_document->setFieldValue(u"PHOTO"_qs, red));
    EXPECT_EQ(m_document->fieldValue(u"NAME"_qs), u"KIM MINSU"_qs);
    front = m_document->renderSide(0);
    // A lower bound rather than an exact count, since the number of dark pixels depends on the
    // font.
    EXPECT_GT(darkPixels(front, nameArea), 100);
    EXPECT_EQ(front.pixel(photo.center()), qRgb(255, 0, 0));
    // Stretched over the frame, inside its rounded corners.
    EXPECT_EQ(front.pixel(photo.topLeft() + QPoint(30, 30)), qRgb(255, 0, 0));
    EXPECT_EQ(front.pixel(photo.bottomRight() - QPoint(30, 30)), qRgb(255, 0, 0));
    // One value feeds both elements of the field, so the back changes without a call of its own.
    EXPECT_EQ(m_document->renderSide(1).pixel(backPhoto), qRgb(255, 0, 0));

    // Emptied, the picture and the text are gone again.
    ASSERT_TRUE(m_document->setFieldValue(u"NAME"_qs, QString()));
    ASSERT_TRUE(m_document->setFieldValue(u"PHOTO"_qs, QString()));
    front = m_document->renderSide(0);
    EXPECT_EQ(darkPixels(front, nameArea), 0);
    EXPECT_EQ(front.pixel(photo.center()), qRgb(255, 255, 255));
}

TEST_F(SimDesignDocumentTest, UnitSettingsAreKeptAndApplied)
{
    const QRect photo = rectOf(TestCardDesign::PhotoFrame);
    const QString red = m_folder.file(QStringLiteral("red.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(red, Qt::red, QSize(300, 400)));
    ASSERT_TRUE(m_document->setFieldValue(u"PHOTO"_qs, red));

    SdkImageUnit unit = freshUnit();
    // Reading the unit first supplies its number and current settings, so that setUnit changes
    // just the fields set below.
    ASSERT_TRUE(m_document->linkedUnit(u"PHOTO"_qs, 0, unit));
    // Half size at the frame's top left corner; a byte the SDK does not name rides along.
    unit.zoomMethod = 3;
    // Scales are in ten-thousandths: 10000 is full size and 5000 is half.
    unit.scaleX = unit.scaleY = 5000;
    unit.alignment = 0x00;
    unit.brightness = 20;
    unit.reserved6[0] = 0x5A;
    ASSERT_TRUE(m_document->setUnit(unit));

    SdkImageUnit direct = freshUnit();
    // The number is all that unitDirect needs to find the unit; the settings are then filled into
    // the caller's record.
    direct.unitNumber = unit.unitNumber;
    ASSERT_TRUE(m_document->unitDirect(direct));
    EXPECT_EQ(direct.zoomMethod, 3);
    EXPECT_EQ(direct.scaleX, 5000);
    EXPECT_EQ(direct.brightness, 20);
    EXPECT_EQ(direct.reserved6[0], 0) << "a direct read keeps the caller's other bytes";
    SdkImageUnit linked = freshUnit();
    ASSERT_TRUE(m_document->linkedUnit(u"PHOTO"_qs, 0, linked));
    EXPECT_EQ(linked.reserved6[0], 0x5A) << "the stored record's other bytes are carried through";

    const QImage front = m_document->renderSide(0);
    // 20 is added to each channel and capped at 255: red 255, 0, 0 becomes 255, 20, 20.
    EXPECT_EQ(front.pixel(photo.topLeft() + QPoint(40, 40)), qRgb(255, 20, 20)) << "red, 20 brighter";
    // Half of 300 x 400 is 150 x 200 from the top left, so a point near the opposite corner lies
    // outside the picture.
    EXPECT_EQ(front.pixel(photo.bottomRight() - QPoint(20, 20)), qRgb(255, 255, 255)) << "half size";

    // The SDK works the scale out for a fitting zoom: a 300 x 400 picture fitted to the
    // frame's width of 300 is at full size upright and at three quarters turned.
    for (auto [rotation, scale] : {std::pair{0, 10000}, std::pair{90, 7500}}) {
        SCOPED_TRACE(rotation);
        // Copied from the stored record, so the unit number and the reserved byte stay as they
        // were.
        SdkImageUnit turned = linked;
        turned.zoomMethod = 0;
        turned.brightness = 0;
        // Turned by 90 degrees the picture is 400 wide, and 300 / 400 gives 7500; upright, 300 /
        // 300 gives 10000.
        turned.rotation = rotation;
        ASSERT_TRUE(m_document->setUnit(turned));
        SdkImageUnit computed = freshUnit();
        // The scale is read back into a fresh record, because turned still carries the 5000 set
        // earlier.
        computed.unitNumber = turned.unitNumber;
        ASSERT_TRUE(m_document->unitDirect(computed));
        EXPECT_EQ(computed.rotation, rotation);
        EXPECT_EQ(computed.scaleX, scale);
    }

    SdkImageUnit stray = freshUnit();
    // No element has this number, so both calls must refuse it.
    stray.unitNumber = 999;
    EXPECT_FALSE(m_document->setUnit(stray));
    EXPECT_FALSE(m_document->unitDirect(stray));
}

TEST_F(SimDesignDocumentTest, AutoPortraitFramesTheFaceThroughTheFaceLibrary)
{
    // The fake is not handed to the document; the modes it records show that setUnit reached it.
    FakeFaceFinder faces;
    faces.foundFace = FaceRect{100, 100, 140, 150};
    const QString photo = m_folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(photo, Qt::green, QSize(300, 400)));
    ASSERT_TRUE(m_document->setFieldValue(u"PHOTO"_qs, photo));

    SdkImageUnit unit = freshUnit();
    ASSERT_TRUE(m_document->linkedUnit(u"PHOTO"_qs, 0, unit));
    // Kept from before auto portrait is switched on, as the scale to compare with.
    const int32_t fittedScale = unit.scaleX;
    unit.autoPortrait = 1;
    ASSERT_TRUE(m_document->setUnit(unit));
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_FALSE(faces.modes.empty());
    EXPECT_TRUE(faces.modes.front() & FaceMode::Find);

    SdkImageUnit framed = freshUnit();
    framed.unitNumber = unit.unitNumber;
    ASSERT_TRUE(m_document->unitDirect(framed));
    EXPECT_EQ(framed.autoPortrait, 1);
    EXPECT_GT(framed.scaleX, fittedScale) << "zoomed in on the face";
}

// The image edit dialog's Auto Effect: the corrected brightness and contrast come
// back from the unit read, derived from the picture alone.
TEST_F(SimDesignDocumentTest, AutoEffectReportsCorrectionsDerivedFromThePicture)
{
    struct Case {
        const char *name;
        QImage picture;
        int brightness;
        int contrast;
    };
    // The left 32 columns stay black and the right 32 become 128: the mean is (0 + 128) / 2 = 64
    // and each pixel is 64 away from it.
    QImage halves(64, 64, QImage::Format_RGB32);
    halves.fill(Qt::black);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            halves.setPixel(x, y, qRgb(128, 128, 128));
    QImage dark(40, 30, QImage::Format_RGB32);
    dark.fill(qRgb(28, 28, 28));
    QImage light(40, 30, QImage::Format_RGB32);
    light.fill(Qt::white);
    // Each brightness is 128 minus the picture's mean: 128 - 28 = 100, 128 - 255 = -127 and 128 -
    // 64 = 64. The contrast is 100 for a flat picture with no deviation and 0 at a deviation of
    // 64.
    const Case cases[] = {
        {"a flat dark picture: brightened, full contrast", dark, 100, 100},
        {"a flat white picture: darkened", light, -127, 100},
        {"black and mid grey halves: mean 64, deviation 64", halves, 64, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases reuse one file name, so the picture must be read anew although the field's
        // value is the same text.
        const QString photo = m_folder.file(QStringLiteral("effect.png"));
        ASSERT_TRUE(c.picture.save(photo));
        ASSERT_TRUE(m_document->setFieldValue(u"PHOTO"_qs, photo));
        SdkImageUnit unit = freshUnit();
        ASSERT_TRUE(m_document->linkedUnit(u"PHOTO"_qs, 0, unit));
        unit.autoEffect = 1;
        ASSERT_TRUE(m_document->setUnit(unit));
        // A separate record, so that unit keeps the settings from before the correction.
        SdkImageUnit corrected = freshUnit();
        corrected.unitNumber = unit.unitNumber;
        ASSERT_TRUE(m_document->unitDirect(corrected));
        EXPECT_EQ(corrected.brightness, c.brightness);
        EXPECT_EQ(corrected.contrast, c.contrast);
        // Storing unit again also puts the uncorrected brightness and contrast back, so the next
        // case starts from the same settings.
        unit.autoEffect = 0;
        ASSERT_TRUE(m_document->setUnit(unit));
    }
}

TEST(SimDesignLoaderTest, FilesThatAreNoDesignAreRefusedWithoutAsking)
{
    RecordingPrompt prompt;
    // Puts the recorder in place as the prompt service for this scope, so any question asked while
    // loading would be recorded.
    Prompts::ScopedService service(&prompt);
    TempFolder folder;
    const QString good = folder.file(QStringLiteral("good.vdz"));
    ASSERT_TRUE(TestCardDesign::write(good));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The broken files are made from a valid one, so each differs from it in a single respect.
    const QByteArray bytes = file.readAll();
    QByteArray newer = bytes;
    newer[17] = char(2); // the major version

    struct Case {
        QString name;
        QByteArray bytes;
        QString message;
    };
    // The cut file still has its beginning, so it is recognised as a design and then found
    // damaged. The newer one is complete apart from the changed version byte.
    const Case cases[] = {
        {u"text.vdz"_qs, "hello, this is not a design", u"not a design file"_qs},
        {u"cut.vdz"_qs, bytes.left(bytes.size() / 2), u"damaged design"_qs},
        {u"newer.vdz"_qs, newer, u"saved by a newer version"_qs},
    };
    SimDesignLoader loader;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto opened = loader.open(folder.write(c.name, c.bytes));
        ASSERT_FALSE(opened.ok());
        // Only the start is compared, which leaves room for details after it.
        EXPECT_TRUE(opened.message().startsWith(c.message)) << opened.message().toStdString();
    }
    EXPECT_FALSE(loader.open(folder.file(QStringLiteral("missing.vdz"))).ok());
    EXPECT_TRUE(prompt.requests().isEmpty()) << "the library never shows a box";
}
