// The backstage's recent page: the list read when the page shows, the placeholder
// when it is empty, and what choosing does with and without a selection.

#include "shell/backstage/ui/CBackStageRecent.h"

#include "ProgramTexts.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct RecentTest : ::testing::Test
{
    CBackStageRecent::Hooks hooks()
    {
        return {[this] { return entries; }, [this](const QString &path) { events.append(QStringLiteral("open ") + path); },
                [this] { events.append(QStringLiteral("close")); }};
    }
    QStringList entries{QStringLiteral("/cards/staff/staff.vdq"), QStringLiteral("/cards/visitors/badge.vdz")};
    QStringList events;
};

} // namespace

TEST_F(RecentTest, ChoosingAnEntryClosesAndOpensIt)
{
    CBackStageRecent page(hooks());
    page.show();
    ASSERT_TRUE(page.activatePage());
    ASSERT_EQ(page.list()->count(), 2);
    // Without a selection the backstage only closes.
    page.OnRecentChosen();
    EXPECT_EQ(events, QStringList{QStringLiteral("close")});

    events.clear();
    QListWidget *list = page.list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(events, (QStringList{QStringLiteral("close"), QStringLiteral("open /cards/visitors/badge.vdz")}));

    // The list is read again at every showing.
    entries.removeFirst();
    page.activatePage();
    EXPECT_EQ(page.list()->count(), 1);
}

TEST_F(RecentTest, EmptyListSaysSoAndOpensNothing)
{
    ProgramTexts texts(0);
    ASSERT_TRUE(texts.loaded());
    entries.clear();
    CBackStageRecent page(hooks());
    page.show();
    page.activatePage();
    ASSERT_EQ(page.list()->count(), 1);
    EXPECT_EQ(page.list()->item(0)->text(), QStringLiteral("No Recent Document"));
    QListWidget *list = page.list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(events.contains(QStringLiteral("open No Recent Document")));
}

TEST_F(RecentTest, Screenshots)
{
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &suffix) {
        CBackStageRecent page(hooks());
        page.resize(640, 360);
        page.show();
        page.activatePage();
        // Item views lay their items out from the event loop.
        QCoreApplication::processEvents();
        EXPECT_FALSE(WidgetShot::save(&page, QStringLiteral("backstage_recent_") + suffix).isNull());
        entries.clear();
        page.activatePage();
        QCoreApplication::processEvents();
        EXPECT_FALSE(WidgetShot::save(&page, QStringLiteral("backstage_recent_empty_") + suffix).isNull());
        entries = QStringList{QStringLiteral("/cards/staff/staff.vdq")};
    });
}
