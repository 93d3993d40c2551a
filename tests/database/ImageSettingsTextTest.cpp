// The image settings text of the _CONFIG columns: what the dialog writes is what the
// record preview, the import and the print engine read back, and short or damaged
// texts keep the reader's defaults instead of shifting fields.

#include "database/ImageEditSettings.h"

#include <gtest/gtest.h>

namespace {

ImageEditSettings sample()
{
    ImageEditSettings s;
    s.brightness = -256;
    s.contrast = 100;
    s.rotation = 270;
    s.zoom = 1250;
    s.alignment = 0x34;
    s.offsetX = -17;
    s.offsetY = 42;
    s.zoomMethod = 3;
    s.autoPortrait = 1;
    s.autoEffect = 0;
    return s;
}

} // namespace

TEST(ImageSettingsTextTest, FormatsTenFieldsAndReadsThemBack)
{
    const QString text = ImageSettingsText::format(sample());
    EXPECT_EQ(text, u"-256;100;270;1250;52;-17;42;3;1;0");
    EXPECT_EQ(ImageSettingsText::parse(text), sample());
    EXPECT_EQ(ImageSettingsText::columnOf(u"Photo ID"_qs), u"Photo ID_CONFIG");
}

TEST(ImageSettingsTextTest, ReadsShortAndDamagedTexts)
{
    ImageEditSettings defaults;
    defaults.alignment = 0x11;
    defaults.zoomMethod = 2;
    defaults.dialogState[0] = 7;

    struct Case {
        const char *name;
        const char16_t *text;
        ImageEditSettings expected;
    };
    ImageEditSettings shortOne = defaults;
    shortOne.brightness = 5;
    shortOne.contrast = -10;
    ImageEditSettings zeroZoom = defaults;
    zeroZoom.rotation = 90;
    ImageEditSettings sloppy = defaults;
    sloppy.brightness = 12;  // "12px": reading stops at the letters
    sloppy.contrast = -3;    // leading blanks
    sloppy.rotation = 0;     // no digits
    sloppy.zoom = 2000;
    ImageEditSettings huge = defaults;
    huge.offsetX = 2147483647;
    huge.offsetY = -2147483647 - 1;
    ImageEditSettings extra = sample();
    extra.dialogState[0] = 7;
    const Case cases[] = {
        {"empty text keeps every default", u"", defaults},
        {"two fields, the rest default", u"5;-10", shortOne},
        {"zoom 0 reads as 10000", u"0;0;90;0", zeroZoom},
        {"pieces read as plain decimals", u"12px; \t-3;x;+2000", sloppy},
        {"out-of-range numbers saturate", u"0;0;0;10000;17;99999999999;-99999999999", huge},
        {"an eleventh piece is ignored", u"-256;100;270;1250;52;-17;42;3;1;0;55", extra},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImageEditSettings read = ImageSettingsText::parse(QStringView(c.text), defaults);
        EXPECT_EQ(ImageSettingsText::format(read), ImageSettingsText::format(c.expected));
        EXPECT_EQ(read.dialogState[0], 7) << "the dialog's own words are not in the text";
    }
}
