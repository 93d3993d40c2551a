// The design side of the engine, through a scripted document: what the engine itself
// does — open and close per session, field lists and values, unit records passed
// through, and the bitmap layout a rendered side is handed out in.

#include "simulators/printersdk/SdkResultCodes.h"
#include "simulators/printersdk/SimEngine.h"
#include "simulators/printersdk/SimPreviewBitmap.h"

#include "PreviewBitmapPixels.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstring>

namespace {

// The pointer goes into the string's own buffer, so it holds only while that QString lives
// unchanged. A null QString still gives a zero-terminated empty text and not a null pointer, which
// is what the empty path case in OpenFailures hands over.
const char16_t *wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// A design with the fields NAME and PHOTO; side 0 is white with a red box at (10,5)
// 20x10 while NAME has a value; side 1 is not used. The unit record of PHOTO carries
// kind 16 at offset 8.
class ScriptedDocument : public SimDocument
{
public:
    QStringList fieldNames() const override { return {QStringLiteral("NAME"), QStringLiteral("PHOTO")}; }
    // A field that was not set yet gives an empty string, the default of QHash::value; it is not
    // an error.
    QString fieldValue(const QString &field) const override { return m_values.value(field); }
    bool setFieldValue(const QString &field, const QString &value) override
    {
        // Unknown names are turned away before the insert, so the map holds values for NAME and
        // PHOTO only. The test sees this false as FieldNotFound for the field NOPE.
        if (!fieldNames().contains(field))
            return false;
        m_values.insert(field, value);
        return true;
    }
    bool linkedUnit(const QString &field, int which, SdkImageUnit &unit) override
    {
        if (field != u"PHOTO" || which != 0)
            return false;
        // Only the kind is filled in. The other members stay as the caller passed them, so nothing
        // here disturbs an input version.
        unit.kind = SdkUnitKind::Image;
        return true;
    }
    // Keeps a copy of the whole record without looking into it; unitDirect hands the same copy
    // back.
    bool setUnit(const SdkImageUnit &unit) override
    {
        m_unit = unit;
        m_hasUnit = true;
        return true;
    }
    bool unitDirect(SdkImageUnit &unit) const override
    {
        // The flag tells a record that was set from the zeroed member. Without it a fresh document
        // would hand out an empty record where the test expects ObjectNotFound.
        if (!m_hasUnit)
            return false;
        unit = m_unit;
        return true;
    }
    QImage renderSide(int side) const override
    {
        if (side != 0)
            return QImage();
        // The width of 41 is not a multiple of four, so a row of 41 * 3 = 123 bytes needs padding
        // in the bitmap. A new QImage has undefined pixels, hence the fill that follows.
        QImage image(41, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (!m_values.value(QStringLiteral("NAME")).isEmpty()) {
            QPainter painter(&image);
            // Covers x 10 to 29 and y 5 to 14, the far edges not included in the box.
            painter.fillRect(QRect(10, 5, 20, 10), QColor(255, 0, 0));
        }
        return image;
    }

private:
    QHash<QString, QString> m_values;
    SdkImageUnit m_unit{};
    bool m_hasUnit = false;
};

// Decides by the path's ending alone and does not look at the disk: none.vdz would open here, so
// the FileNotFound expected in OpenFailures has to come from the engine.
class ScriptedLoader : public SimDocumentLoader
{
public:
    Result<std::shared_ptr<SimDocument>> open(const QString &path) const override
    {
        if (path.endsWith(u"broken.vdz"))
            return Result<std::shared_ptr<SimDocument>>::failure(QStringLiteral("damaged design"));
        // A new document for each open, so two devices that open the same path share no values.
        // EachDeviceHasItsOwnDesign depends on this.
        return std::shared_ptr<SimDocument>(std::make_shared<ScriptedDocument>());
    }
};

// x and y count from the top left of the picture, although the rows are stored bottom-up.
QColor pixelAt(const SdkBitmapHeader *header, int x, int y)
{
    return QColor(previewPixel(header, x, y));
}

// Leaves the loader unset, so that the first test can see the engine without one; a test that
// needs designs calls setDocumentLoader itself.
class SimDocumentTest : public ::testing::Test
{
protected:
    SimDocumentTest()
    {
        m_deviceFile = m_folder.write(QStringLiteral("PrinterSim.ini"), "[Simulator]\r\nJournal=" +
                                          m_folder.file(QStringLiteral("journal.log")).toUtf8() + "\r\n");
        // The contents do not matter, as the loader reads neither file. Both must exist, though,
        // and only the name of the second makes it fail to open.
        m_design = m_folder.write(QStringLiteral("card.vdz"), "design");
        m_broken = m_folder.write(QStringLiteral("broken.vdz"), "design");
        EXPECT_EQ(m_engine.openEmpty("VantaComm_OpenDevice2", &m_device), SdkCode::Success);
    }

    TempFolder m_folder;
    QString m_deviceFile;
    QString m_design;
    QString m_broken;
    SimEngine m_engine{SdkLibrary::Comm2, m_deviceFile};
    ScriptedLoader m_loader;
    SdkHandle m_device = 0;
};

} // namespace

// Device and design file are both good here, so the missing loader is the only reason left for the
// refusals.
TEST_F(SimDocumentTest, WithoutALoaderDesignsAreNotSupportedYet)
{
    EXPECT_EQ(m_engine.openDocument("VantaComm_OpenDocument", m_device, wide(m_design)), SdkCode::NotSupportYet);
    int32_t count = -1;
    EXPECT_EQ(m_engine.fieldCount("VantaComm_GetFieldCount", m_device, &count), SdkCode::NotSupportYet);
    const SdkBitmapHeader *bitmap = nullptr;
    EXPECT_EQ(m_engine.previewBitmap("VantaComm_GetPreviewBitmap", m_device, 0, 1, &bitmap), SdkCode::NotSupportYet);
    EXPECT_EQ(bitmap, nullptr);
}

TEST_F(SimDocumentTest, OpenFailures)
{
    m_engine.setDocumentLoader(&m_loader);
    struct Case
    {
        const char *name;
        QString path;
        SdkResult expected;
    };
    // One failure per stage: no path at all, a path without a file, and a file the loader refuses.
    const Case cases[] = {
        {"empty path", QString(), SdkCode::InvalidParam},
        {"missing file", m_folder.file(QStringLiteral("none.vdz")), SdkCode::FileNotFound},
        {"damaged design", m_broken, SdkCode::FileRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_engine.openDocument("VantaComm_OpenDocument", m_device, wide(c.path)), c.expected);
        int32_t count = -1;
        // With a loader set, a device without a design answers NoPrintData and no longer
        // NotSupportYet.
        EXPECT_EQ(m_engine.fieldCount("VantaComm_GetFieldCount", m_device, &count), SdkCode::NoPrintData)
            << "no design is open after a failed open";
    }
    // The design is a good one this time, so only the handle, which the engine did not hand to
    // this test, can be the cause.
    EXPECT_EQ(m_engine.openDocument("VantaComm_OpenDocument", 0x7777, wide(m_design)), SdkCode::InvalidHandle);
}

TEST_F(SimDocumentTest, FieldsAndUnitRecords)
{
    m_engine.setDocumentLoader(&m_loader);
    ASSERT_EQ(m_engine.openDocument("VantaComm_OpenDocument", m_device, wide(m_design)), SdkCode::Success);
    int32_t count = 0;
    ASSERT_EQ(m_engine.fieldCount("VantaComm_GetFieldCount", m_device, &count), SdkCode::Success);
    EXPECT_EQ(count, 2);
    char16_t name[256];
    ASSERT_EQ(m_engine.fieldName("VantaComm_GetFieldName", m_device, 1, name, 256), SdkCode::Success);
    EXPECT_EQ(QString::fromUtf16(name), QStringLiteral("PHOTO"));
    // Room for two characters and the closing zero: NAME comes back as NA, and the call still
    // succeeds.
    char16_t shortName[3];
    ASSERT_EQ(m_engine.fieldName("VantaComm_GetFieldName", m_device, 0, shortName, 3), SdkCode::Success);
    EXPECT_EQ(QString::fromUtf16(shortName), QStringLiteral("NA")) << "cut to the buffer, zero-terminated";
    // Indexes start at 0, so with two fields 2 is the first one out of range.
    EXPECT_EQ(m_engine.fieldName("VantaComm_GetFieldName", m_device, 2, name, 256), SdkCode::InvalidParam);

    EXPECT_EQ(m_engine.setFieldValue("VantaComm_SetFieldValue", m_device, u"NOPE", u"x"), SdkCode::FieldNotFound);
    ASSERT_EQ(m_engine.setFieldValue("VantaComm_SetFieldValue", m_device, u"NAME", u"Kim"), SdkCode::Success);
    char16_t value[16];
    ASSERT_EQ(m_engine.fieldValue("VantaComm_GetFieldValue", m_device, u"NAME", value, 16), SdkCode::Success);
    EXPECT_EQ(QString::fromUtf16(value), QStringLiteral("Kim"));

    // The caller's input version in word 0 stays as given.
    uint8_t unit[kSdkUnitRecordSize] = {};
    const int32_t version = 2;
    // Copied with memcpy because a byte array need not be aligned for a 32-bit integer.
    std::memcpy(unit, &version, 4);
    ASSERT_EQ(m_engine.linkedUnit("VantaComm_GetFieldLinkedUnitInfo2", m_device, u"PHOTO", unit, 0), SdkCode::Success);
    int32_t word0 = 0;
    int32_t kind = 0;
    std::memcpy(&word0, unit, 4);
    std::memcpy(&kind, unit + 8, 4);
    EXPECT_EQ(word0, 2);
    EXPECT_EQ(kind, 16);
    EXPECT_EQ(m_engine.linkedUnit("VantaComm_GetFieldLinkedUnitInfo2", m_device, u"NAME", unit, 0),
              SdkCode::FieldNotFound);
    uint8_t back[kSdkUnitRecordSize] = {};
    // Must come before setUnit: the linked record read above was only handed out and does not
    // count as set on the document.
    EXPECT_EQ(m_engine.unitDirect("VantaComm_GetUnitInfo2Direct", m_device, back), SdkCode::ObjectNotFound);
    ASSERT_EQ(m_engine.setUnit("VantaComm_SetUnitInfo2", m_device, unit), SdkCode::Success);
    ASSERT_EQ(m_engine.unitDirect("VantaComm_GetUnitInfo2Direct", m_device, back), SdkCode::Success);
    // The record travels whole, so the version 2 in its first word comes back as well.
    EXPECT_EQ(std::memcmp(unit, back, kSdkUnitRecordSize), 0);

    ASSERT_EQ(m_engine.closeDocument("VantaComm_CloseDocument", m_device), SdkCode::Success);
    // The device itself stays open after its design is closed; otherwise the answer would be
    // InvalidHandle.
    EXPECT_EQ(m_engine.fieldCount("VantaComm_GetFieldCount", m_device, &count), SdkCode::NoPrintData);
}

TEST_F(SimDocumentTest, PreviewBitmapLayoutAndProbePixels)
{
    m_engine.setDocumentLoader(&m_loader);
    ASSERT_EQ(m_engine.openDocument("VantaComm_OpenDocument", m_device, wide(m_design)), SdkCode::Success);
    const SdkBitmapHeader *blank = nullptr;
    ASSERT_EQ(m_engine.previewBitmap("VantaComm_GetPreviewBitmap", m_device, 0, 1, &blank), SdkCode::Success);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->size, 40u);
    EXPECT_EQ(blank->width, 41);
    EXPECT_EQ(blank->height, 30);
    EXPECT_EQ(blank->bitCount, 24);
    // 41 pixels of 3 bytes make 123, padded to 124, times 30 rows gives 3720 bytes.
    EXPECT_EQ(blank->sizeImage, 124u * 30u) << "rows padded to four bytes";
    // This pixel lies inside the box, which is not painted while NAME is empty. The same probe
    // turns red below, so the second preview must have been rendered anew.
    EXPECT_EQ(pixelAt(blank, 15, 8), QColor(Qt::white));

    ASSERT_EQ(m_engine.setFieldValue("VantaComm_SetFieldValue", m_device, u"NAME", u"Kim"), SdkCode::Success);
    const SdkBitmapHeader *filled = nullptr;
    ASSERT_EQ(m_engine.previewBitmap("VantaComm_GetPreviewBitmap", m_device, 0, 1, &filled), SdkCode::Success);
    EXPECT_EQ(pixelAt(filled, 15, 8), QColor(255, 0, 0)) << "inside the box: red, stored blue first";
    EXPECT_EQ(pixelAt(filled, 10, 5), QColor(255, 0, 0)) << "the box's top-left corner (rows bottom-up)";
    // Row 24 is the mirror of row 5 in a height of 30 (29 - 5 = 24). A picture handed out upside
    // down would show red here.
    EXPECT_EQ(pixelAt(filled, 10, 24), QColor(Qt::white)) << "the same column further down";
    // The last pixel of its row, right before the padding byte; a wrong row length would show up
    // here.
    EXPECT_EQ(pixelAt(filled, 40, 29), QColor(Qt::white));

    const SdkBitmapHeader *bitmap = nullptr;
    // Side 1 is a valid number, but the document renders a null image for it. Sides 2 and -1 below
    // are refused as numbers.
    EXPECT_EQ(m_engine.previewBitmap("VantaComm_GetPreviewBitmap", m_device, 1, 1, &bitmap), SdkCode::NoPrintData)
        << "a side the design does not use";
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(m_engine.previewBitmap("VantaComm_GetPreviewBitmap", m_device, 2, 1, &bitmap), SdkCode::InvalidParam)
        << "VantaComm2 has two pages";
    EXPECT_EQ(m_engine.previewBitmap("VantaComm_GetPreviewBitmap", m_device, -1, 3, &bitmap), SdkCode::InvalidParam);
}

TEST_F(SimDocumentTest, EachDeviceHasItsOwnDesign)
{
    m_engine.setDocumentLoader(&m_loader);
    SdkHandle other = 0;
    ASSERT_EQ(m_engine.openEmpty("VantaComm_OpenDevice2", &other), SdkCode::Success);
    ASSERT_EQ(m_engine.openDocument("VantaComm_OpenDocument", m_device, wide(m_design)), SdkCode::Success);
    ASSERT_EQ(m_engine.openDocument("VantaComm_OpenDocument", other, wide(m_design)), SdkCode::Success);
    ASSERT_EQ(m_engine.setFieldValue("VantaComm_SetFieldValue", m_device, u"NAME", u"Kim"), SdkCode::Success);
    // Starts as "x", so the empty text expected below must have been written by the engine.
    char16_t value[16] = {u'x'};
    ASSERT_EQ(m_engine.fieldValue("VantaComm_GetFieldValue", other, u"NAME", value, 16), SdkCode::Success);
    EXPECT_EQ(QString::fromUtf16(value), QString());
}

TEST(SimPreviewBitmapTest, NullImageGivesNoBitmap)
{
    // A null image is what a document returns for a side it does not use.
    EXPECT_TRUE(SimPreviewBitmap::fromImage(QImage()).isEmpty());
}
