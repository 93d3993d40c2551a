// The busy state: on/off rather than a count, and consistent when many threads switch
// it at once.

#include "foundation/texts/BusyState.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

class BusyStateTest : public ::testing::Test
{
protected:
    void SetUp() override { BusyState::instance().resetForTests(); }
    void TearDown() override { BusyState::instance().resetForTests(); }
};

TEST_F(BusyStateTest, OneEndClosesAnyNumberOfBegins)
{
    BusyState &busy = BusyState::instance();
    std::vector<bool> changes;
    const auto connection = QObject::connect(&busy, &BusyState::busyChanged, [&](bool on) { changes.push_back(on); });
    busy.begin();
    busy.begin();
    EXPECT_TRUE(busy.isBusy());
    busy.end();
    EXPECT_FALSE(busy.isBusy());
    busy.end();
    QObject::disconnect(connection);
    // Only real changes are announced.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

// Switched from several threads, the announced changes alternate strictly and the
// last one announced is the state that holds; a listener on the GUI thread ends on
// the same state.
TEST_F(BusyStateTest, ChangesFromSeveralThreadsStayInStep)
{
    BusyState &busy = BusyState::instance();
    std::mutex seenMutex;
    std::vector<bool> seen;
    const auto direct = QObject::connect(&busy, &BusyState::busyChanged, [&](bool on) {
        std::lock_guard lock(seenMutex);
        seen.push_back(on);
    });
    QObject guiListener;
    bool lastOnGuiThread = false;
    int queuedCount = 0;
    QObject::connect(&busy, &BusyState::busyChanged, &guiListener, [&](bool on) {
        lastOnGuiThread = on;
        ++queuedCount;
    }, Qt::QueuedConnection);

    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([t, &busy] {
            for (int i = 0; i < 5000; ++i)
                busy.setBusy((i + t) % 3 != 0);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    QObject::disconnect(direct);
    QCoreApplication::processEvents();

    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front());
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_NE(seen[i], seen[i - 1]) << "two equal changes in a row at " << i;
    EXPECT_EQ(seen.back(), busy.isBusy());
    EXPECT_EQ(queuedCount, int(seen.size()));
    EXPECT_EQ(lastOnGuiThread, busy.isBusy());
}

} // namespace
