/*
 * Checks the recent file list and the saved window placement, both kept as values in the settings
 * profile. Tests that touch the profile set up a ProfileScope before opening the store, so seeded
 * and written values land in its temporary folder. The list tests either work in memory or seed
 * numbered values, read them into a list and, in one case, change it and write it back. The
 * placement tests store raw position and size, then compare what reading makes of them against a
 * fixed work area.
 */
#include "ProfileScope.h"

#include "shell/core/LastWindow.h"
#include "shell/core/RecentFileList.h"
#include "foundation/RegistryStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Forty adds leave designs 40 down to 9, which is 32 entries; the eight oldest fall off the end.
TEST(RecentFileList, NewestFirstWithoutDuplicatesAndCutAt32)
{
    RecentFileList list;
    for (int i = 1; i <= 40; ++i)
        list.add(u"/cards/design%1.vdz"_s.arg(i));
    ASSERT_EQ(list.entries().size(), 32);
    EXPECT_EQ(list.entries().first(), u"/cards/design40.vdz"_s);
    EXPECT_EQ(list.entries().last(), u"/cards/design9.vdz"_s);

    // Opening a listed file again moves it up instead of adding it twice.
    list.add(u"/cards/design20.vdz"_s);
    EXPECT_EQ(list.entries().size(), 32);
    EXPECT_EQ(list.entries().first(), u"/cards/design20.vdz"_s);
    EXPECT_EQ(list.entries().count(u"/cards/design20.vdz"_s), 1);
    // Moving an entry that is already listed frees its old place, so the full list drops nothing
    // and design9 stays last.
    EXPECT_EQ(list.entries().last(), u"/cards/design9.vdz"_s);

    // Linux names differ by case: both stay.
    list.add(u"/cards/DESIGN20.vdz"_s);
    EXPECT_EQ(list.entries().count(u"/cards/design20.vdz"_s), 1);
}

TEST(RecentFileList, LastProjectIsTheFirstProjectEntry)
{
    const struct {
        const char *name;
        QStringList entries; // newest first
        QString lastProject;
    } cases[] = {
        {"designs before the project", {u"/a/one.vdz"_s, u"/a/two.vdz"_s, u"/p/three.vdq"_s, u"/p/four.vdq"_s},
         u"/p/three.vdq"_s},
        {"no project", {u"/a/one.vdz"_s, u"/a/two.vdz"_s}, QString()},
        {"empty list", {}, QString()},
        {"a folder named like a project counts, as the text test finds it", {u"/x.vdq/card.vdz"_s},
         u"/x.vdq/card.vdz"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh profile for each case: otherwise "no project" would overwrite only File1 and
        // File2 and still find /p/three.vdq in File3 from the case before.
        ProfileScope scope;
        auto profile = RegistryStore::profile();
        // Value names count from 1 while the list counts from 0, and File1 is the newest.
        for (qsizetype i = 0; i < c.entries.size(); ++i)
            profile->setValue(u"Recent File List/File%1"_s.arg(i + 1), c.entries[i]);
        RecentFileList list;
        list.read(*profile);
        EXPECT_EQ(list.entries(), c.entries);
        EXPECT_EQ(list.lastProjectPath(), c.lastProject);
    }
}

TEST(RecentFileList, WriteReplacesTheSection)
{
    ProfileScope scope;
    auto profile = RegistryStore::profile();
    for (int i = 1; i <= 5; ++i)
        profile->setValue(u"Recent File List/File%1"_s.arg(i), u"/old/%1.vdz"_s.arg(i));
    // Values beyond the 32 entries are never read.
    profile->setValue(u"Recent File List/File33"_s, u"/old/33.vdz"_s);

    RecentFileList list;
    list.read(*profile);
    EXPECT_EQ(list.entries().size(), 5);
    // Indexes are zero-based, so this drops /old/5.vdz and the next call /old/4.vdz. The higher
    // index goes first because removing index 3 first would shift the last entry down and leave
    // index 4 past the end.
    list.remove(4);
    list.remove(3);
    list.add(u"/new/project.vdq"_s);
    list.write(*profile);
    profile->sync();

    auto reread = RegistryStore::profile();
    reread->beginGroup(RecentFileList::Section);
    // Six values were seeded and four entries written. File5 and File33 must be gone too, which
    // overwriting File1 to File4 alone would not achieve.
    EXPECT_EQ(reread->childKeys().size(), 4);
    reread->endGroup();
    RecentFileList again;
    again.read(*reread);
    EXPECT_EQ(again.entries(),
              (QStringList{u"/new/project.vdq"_s, u"/old/1.vdz"_s, u"/old/2.vdz"_s, u"/old/3.vdz"_s}));
}

// Whole folders are dropped from the left until the text fits, and the volume or network share
// stays in front. For c:\projects\2026\department\staff.vdq, keeping 2026 would give 32
// characters; without it the result has 27.
TEST(RecentFileList, DisplayNamesFitThirtyCharacters)
{
    const struct {
        const char *name;
        QString path;
        QString shown;
    } cases[] = {
        {"fits", u"c:\\cards\\staff.vdq"_s, u"c:\\cards\\staff.vdq"_s},
        {"exactly 30", u"c:\\abcdefghi\\klmnopq\\staff.vdq"_s, u"c:\\abcdefghi\\klmnopq\\staff.vdq"_s},
        {"leading folders dropped", u"c:\\projects\\2026\\department\\staff.vdq"_s,
         u"c:\\...\\department\\staff.vdq"_s},
        {"only the name fits behind the volume", u"c:\\projects\\department\\staff_cards_2026.vdq"_s,
         u"c:\\...\\staff_cards_2026.vdq"_s},
        {"a name too long alone is shown whole", u"c:\\p\\a_very_long_design_name_for_staff.vdz"_s,
         u"a_very_long_design_name_for_staff.vdz"_s},
        {"Linux path", u"/home/operator/projects/2026/staff.vdq"_s, u"/.../projects/2026/staff.vdq"_s},
        {"network share", u"\\\\server\\share\\cards\\2026\\staff.vdq"_s, u"\\\\server\\share\\...\\staff.vdq"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = RecentFileList::abbreviate(c.path, RecentFileList::DefaultDisplayLength);
        EXPECT_EQ(shown, c.shown);
    }
}

class LastWindowTest : public ::testing::Test
{
protected:
    void save(int isMax, int x, int y, int width, int height)
    {
        auto profile = RegistryStore::profile();
        profile->setValue(u"LastWindow/IsMax"_s, isMax);
        profile->setValue(u"LastWindow/X"_s, x);
        profile->setValue(u"LastWindow/Y"_s, y);
        profile->setValue(u"LastWindow/Width"_s, width);
        profile->setValue(u"LastWindow/Height"_s, height);
    }
    SavedPlacement read()
    {
        auto profile = RegistryStore::profile();
        return LastWindow::read(*profile, m_workArea);
    }

    ProfileScope m_profile;
    // Starts at 0,0, so a centred left edge is simply (1920 - width) / 2 and a top edge (1040 -
    // height) / 2.
    const RECT m_workArea{0, 0, 1920, 1040};
};

// The saved X and Y do not affect the result: 1200 by 900 lands at (1920 - 1200) / 2 = 360 and
// (1040 - 900) / 2 = 70 whatever was stored. An unusable or too small size also overrides a saved
// IsMax of 0 with 1.
TEST_F(LastWindowTest, SavedPlacementIsFittedIntoTheWorkArea)
{
    const struct {
        const char *name;
        int isMax, x, y, width, height;
        SavedPlacement expected;
    } cases[] = {
        {"never written: maximised, initial rectangle", 0, 0, 0, 0, 0, {1, {0, 0, 100, 100}}},
        {"negative height", 0, 10, 10, 1200, -5, {1, {0, 0, 100, 100}}},
        {"900 by 700 is too small: maximised, centred", 0, 50, 60, 900, 700, {1, {510, 170, 1410, 870}}},
        {"normal window keeps its flag, centred", 0, 0, 0, 1200, 900, {0, {360, 70, 1560, 970}}},
        {"maximised window", 1, 0, 0, 1920, 1040, {1, {0, 0, 1920, 1040}}},
        {"larger than the work area is cut to it", 0, -100, -100, 2500, 1500, {0, {0, 0, 1920, 1040}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites all five values, so the cases can share one profile without leftovers.
        save(c.isMax, c.x, c.y, c.width, c.height);
        EXPECT_EQ(read(), c.expected);
    }
}

// Here the keys are absent, whereas the "never written" case above stores zeros.
TEST_F(LastWindowTest, NothingSavedAtAll)
{
    EXPECT_EQ(read(), SavedPlacement{});
}

TEST_F(LastWindowTest, WrittenPlacementReadsBack)
{
    auto profile = RegistryStore::profile();
    LastWindow::write(*profile, false, RECT{100, 50, 1300, 950});
    profile->sync();
    // Written at 100,50 but read back at 360,70: writing keeps the position as given, and the
    // centring happens on reading.
    EXPECT_EQ(read(), (SavedPlacement{0, {360, 70, 1560, 970}}));
    auto check = RegistryStore::profile();
    // Width and height are stored as differences, 1300 - 100 and 950 - 50, not as the right and
    // bottom edges.
    EXPECT_EQ(check->value(u"LastWindow/Width"_s).toInt(), 1200);
    EXPECT_EQ(check->value(u"LastWindow/Height"_s).toInt(), 900);
    EXPECT_EQ(check->value(u"LastWindow/X"_s).toInt(), 100);
}

} // namespace
