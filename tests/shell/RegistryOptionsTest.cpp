/*
 * Checks that editing options and the start-up language survive the trip between RegistryOptions
 * and the profile behind RegistryStore. Most tests put values in through RegistryStore and look at
 * what read() makes of them, or call write() and look at the stored values. RegistryOptions is one
 * shared instance, so the fixture resets it around each test and then sets the key path that
 * read() and write() work on.
 */
#include "ProfileScope.h"

#include "foundation/texts/LanguageTable.h"
#include "foundation/settings/RegistryOptions.h"
#include "foundation/RegistryStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class RegistryOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryOptions::instance().resetForTests();
        RegistryOptions::instance().setKeyPath(keyPath());
    }
    // Runs before m_profile is destroyed, so the shared instance is reset while the test's profile
    // still exists.
    void TearDown() override { RegistryOptions::instance().resetForTests(); }

    // The options key as the text database names it, under the test's own organisation.
    static QString keyPath()
    {
        // Built from the current names on each call: organisation Org and application App give
        // Software\Org\App\Options.
        return u"Software\\"_s + QCoreApplication::organizationName() + u'\\' + QCoreApplication::applicationName()
               + u"\\Options"_s;
    }

    ProfileScope m_profile;
};

TEST_F(RegistryOptionsTest, MissingKeyKeepsTheDefaultsAndEnglish)
{
    RegistryOptions &options = RegistryOptions::instance();
    EXPECT_EQ(options.read(), LanguageTable::English);
    // Spelled out rather than taken from EditingOptions{}, which other tests compare with, so a
    // changed default shows up here. The numbers go by position.
    const EditingOptions expected{0, 0, 1, 5, 10, 1, 8, 16};
    EXPECT_EQ(options.options(), expected);
}

TEST_F(RegistryOptionsTest, StoredValuesReplaceOnlyWhatIsThere)
{
    RegistryStore::writeDword(keyPath(), u"TextOption"_s, 1);
    RegistryStore::writeDword(keyPath(), u"ImageMoveGrand"_s, 32);
    // Not a number: the value is unreadable as 32 bits and the current one stays.
    RegistryStore::writeString(keyPath(), u"ImageScaleGrand"_s, u"many"_s);

    RegistryOptions &options = RegistryOptions::instance();
    options.read();
    // Starts from the defaults, so imageScaleGrand must still hold its default after the
    // unreadable text.
    EditingOptions expected;
    expected.textOption = 1;
    expected.imageMoveGrand = 32;
    EXPECT_EQ(options.options(), expected);
}

TEST_F(RegistryOptionsTest, LanguageValueChoosesTheStartupLanguage)
{
    // Case is ignored but the length counts: "jpn" matches, "JPN " falls back to English. An empty
    // string is stored as a value, while a null one leaves the value out.
    const struct {
        const char *name;
        QString stored; // null: no value
        int command;
    } cases[] = {
        {"JPN", u"JPN"_s, LanguageTable::Japanese},
        {"jpn in lower case", u"jpn"_s, LanguageTable::Japanese},
        {"kor is not a start-up language", u"kor"_s, LanguageTable::English},
        {"FRA neither", u"FRA"_s, LanguageTable::English},
        {"JPN with a blank", u"JPN "_s, LanguageTable::English},
        {"empty", u""_s, LanguageTable::English},
        {"missing", QString(), LanguageTable::English},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = RegistryStore::profile();
        // Clears the previous row's value; otherwise the "missing" row would still find the empty
        // string stored before it.
        profile->remove(RegistryStore::groupOf(keyPath()));
        if (!c.stored.isNull())
            profile->setValue(RegistryStore::groupOf(keyPath()) + u"/Language"_s, c.stored);
        profile->sync();
        EXPECT_EQ(RegistryOptions::instance().read(), c.command);
    }
}

TEST_F(RegistryOptionsTest, WriteStoresTheEightValuesAndTheLanguageCode)
{
    RegistryOptions &options = RegistryOptions::instance();
    // options() gives access to the live values, so these assignments are what write() stores.
    options.options().barcodeSizeByFrame = 1;
    options.options().imageScaleNormal = 7;
    ASSERT_TRUE(options.write(1232));

    EXPECT_EQ(RegistryStore::readString(keyPath(), u"Language"_s), u"FRA"_s);
    // The table pairs each stored name with a member pointer, so one loop compares every value
    // with its field.
    for (const EditingOptionValue *v = RegistryOptions::valuesBegin(); v != RegistryOptions::valuesEnd(); ++v) {
        SCOPED_TRACE(QString::fromUtf16(v->name).toStdString());
        EXPECT_EQ(RegistryStore::readDword(keyPath(), QString::fromUtf16(v->name)), options.options().*v->member);
    }

    // A fresh process reads back what was written.
    const EditingOptions written = options.options();
    // The reset discards the values in memory, which is why the comparison needs the copy taken
    // before it.
    options.resetForTests();
    options.setKeyPath(keyPath());
    options.read();
    EXPECT_EQ(options.options(), written);
}

TEST_F(RegistryOptionsTest, LanguageCodesOfTheCommands)
{
    // The last two rows are no language commands and are stored as ENG; 1229 lies between two
    // valid ones and is not rounded to either.
    const struct {
        int command;
        const char16_t *code;
    } cases[] = {{1222, u"ARE"}, {1224, u"CHS"}, {1226, u"CHT"}, {1228, u"ENG"}, {1230, u"ESP"}, {1232, u"FRA"},
                 {1234, u"JPN"}, {1236, u"KOR"}, {1238, u"PER"}, {1240, u"PTB"}, {1242, u"RUS"},
                 {-1, u"ENG"},   {1229, u"ENG"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        RegistryOptions::instance().write(c.command);
        EXPECT_EQ(RegistryStore::readString(keyPath(), u"Language"_s), QString::fromUtf16(c.code));
    }
}

TEST_F(RegistryOptionsTest, EmptyKeyPathReadsAndWritesNothing)
{
    // Stored under the usual path, so a read() that ignored the empty path would return textOption
    // 1 and fail the comparison with the defaults.
    RegistryStore::writeDword(keyPath(), u"TextOption"_s, 1);
    RegistryOptions &options = RegistryOptions::instance();
    options.setKeyPath(QString());
    EXPECT_EQ(options.read(), LanguageTable::English);
    EXPECT_EQ(options.options(), EditingOptions{});
    EXPECT_FALSE(options.write(LanguageTable::Japanese));
    EXPECT_FALSE(RegistryStore::readString(keyPath(), u"Language"_s).has_value());
}

TEST_F(RegistryOptionsTest, DeepKeyPathIsCreatedOnWrite)
{
    const QString deep = u"Software\\Nobody\\Never\\Made"_s;
    ASSERT_FALSE(RegistryStore::readDword(deep, u"Value"_s).has_value());
    // The largest 32-bit value shows that no bits are lost on the way.
    EXPECT_TRUE(RegistryStore::writeDword(deep, u"Value"_s, 0xFFFFFFFFu));
    EXPECT_EQ(RegistryStore::readDword(deep, u"Value"_s), 0xFFFFFFFFu);
    // Kept apart from the program's own options.
    EXPECT_FALSE(RegistryStore::readDword(keyPath(), u"Value"_s).has_value());
}

TEST_F(RegistryOptionsTest, TheProfileLivesInTheTestFolder)
{
    RegistryStore::writeDword(keyPath(), u"TextOption"_s, 1);
    const QString file = RegistryStore::profile()->fileName();
    // The other tests rely on this: their writes must land in the test's own folder.
    EXPECT_TRUE(file.startsWith(m_profile.path())) << file.toStdString();
}

} // namespace
