// Work handed to a worker while the GUI thread waits: the loop keeps serving timers, a
// failure comes back to the caller, work asked for from that loop runs beside it; what
// must not run in the middle of it (a message that reads the card database while an open
// or save has it closed, a page timer, a plug-in's value) waits and runs after, in the
// order it came; other messages and timers go on meanwhile.

#include "foundation/OffGuiThread.h"

#include "platform/win/WindowMessage.h"

#include "WhileWorkWaits.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr unsigned kHeld = 0x1639;
constexpr unsigned kFree = 0x1640;

// Writes down each message it handles and whether the GUI thread was waiting then.
class Receiver : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (WindowMessage *message = WindowMessage::from(event)) {
            handled << QStringLiteral("%1:%2%3")
                           .arg(message->id(), 0, 16)
                           .arg(message->wParam())
                           .arg(OffGuiThread::waiting() ? QStringLiteral(" waiting") : QString());
            return true;
        }
        return QObject::event(event);
    }
    QStringList handled;
};

// A call that comes to the GUI thread as a plug-in's value does (a queued call from
// another thread) and defers itself while the GUI thread waits.
void postDeferring(QStringList &handled)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&handled] {
            EXPECT_TRUE(OffGuiThread::deferWhileWaiting([&handled] { handled << QStringLiteral("call"); }));
        },
        Qt::QueuedConnection);
}

// Runs the steps on the GUI thread while a worker waits for them to be done.
void waitWhile(const std::function<void()> &steps)
{
    whileWorkWaits(steps);
}

TEST(OffGuiThreadTest, HeldMessagesAndCallsRunAfterTheWaitInTheirOrder)
{
    Receiver receiver;
    OffGuiThread::holdBackMessage(&receiver, kHeld);
    waitWhile([&] {
        WindowMessage::post(&receiver, kHeld, 1);
        WindowMessage::post(&receiver, kFree, 2);
        postDeferring(receiver.handled);
        WindowMessage::post(&receiver, kHeld, 3);
    });
    EXPECT_EQ(receiver.handled, QStringList{QStringLiteral("1640:2 waiting")}) << "only the free message ran meanwhile";
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.handled, (QStringList{QStringLiteral("1640:2 waiting"), QStringLiteral("1639:1"),
                                             QStringLiteral("call"), QStringLiteral("1639:3")}));
    EXPECT_FALSE(OffGuiThread::deferWhileWaiting([] {})) << "nothing is deferred without a wait";

    // Held again by a second wait that comes before they ran, they keep their order.
    receiver.handled.clear();
    waitWhile([&] { WindowMessage::post(&receiver, kHeld, 4); });
    waitWhile([&] {
        postDeferring(receiver.handled);
        WindowMessage::post(&receiver, kHeld, 5);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.handled, (QStringList{QStringLiteral("1639:4"), QStringLiteral("call"), QStringLiteral("1639:5")}));
}

// A record shown in the pane reads the card database: held while an open or save may have
// it closed, but not while the only waits are for a write's turn or commit, which leave it
// open (the operator's clicks on rows must show their records then). A wait for a commit
// served inside an open's wait does not let it through.
TEST(OffGuiThreadTest, AMessageThatNeedsTheDatabasePassesWaitsThatKeepIt)
{
    using OffGuiThread::Wait;
    // Runs the steps on the GUI thread while a wait of each kind, outermost first, is under way.
    const std::function<void(QList<Wait>, const std::function<void()> &)> within =
        [&within](QList<Wait> waits, const std::function<void()> &steps) {
            if (waits.isEmpty()) {
                steps();
                return;
            }
            const Wait kind = waits.takeFirst();
            std::atomic<bool> done{false};
            QTimer::singleShot(5, [&] {
                within(waits, steps);
                QTimer::singleShot(20, [&] { done = true; });
            });
            RunOffGuiThread(
                [&] {
                    while (!done)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                },
                kind);
        };
    const struct
    {
        const char *what;
        QList<Wait> waits;
        bool passes;
    } cases[] = {
        {"a write waiting for its turn", {Wait::DatabaseKept}, true},
        {"an open or save", {Wait::Any}, false},
        {"a commit waited for inside an open", {Wait::Any, Wait::DatabaseKept}, false},
        {"an open inside a commit's wait", {Wait::DatabaseKept, Wait::Any}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Receiver receiver;
        OffGuiThread::holdBackMessage(&receiver, kHeld, true);
        OffGuiThread::holdBackMessage(&receiver, kFree);
        within(c.waits, [&] {
            WindowMessage::post(&receiver, kHeld, 1);
            WindowMessage::post(&receiver, kFree, 2);
        });
        const QStringList meanwhile = receiver.handled;
        QCoreApplication::processEvents();
        EXPECT_EQ(meanwhile, c.passes ? QStringList{QStringLiteral("1639:1 waiting")} : QStringList())
            << "a message held without exception passed";
        EXPECT_EQ(receiver.handled.size(), 2) << "a held message was lost";
    }
}

TEST(OffGuiThreadTest, AHeldTimerFiresOnceTheWaitIsOver)
{
    QTimer held;
    held.setSingleShot(true);
    held.setInterval(1);
    OffGuiThread::holdBackTimer(&held);
    QTimer free;
    free.setInterval(1);
    QStringList fired;
    QObject::connect(&held, &QTimer::timeout, [&] { fired << (OffGuiThread::waiting() ? u"held waiting"_qs : u"held"_qs); });
    int freeFirings = 0;
    QObject::connect(&free, &QTimer::timeout, [&] { ++freeFirings; });
    waitWhile([&] {
        held.start();
        free.start();
    });
    free.stop();
    EXPECT_GT(freeFirings, 0) << "other timers go on during the wait";
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_TRUE(held.isActive());
    for (int i = 0; i < 50 && fired.isEmpty(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(fired, QStringList{u"held"_qs});
}

// A box another thread asks for while the GUI thread waits is the one window that
// takes input: a click on its button closes it (held back, the wait could never end).
// A click on a window that was there before is still dropped.
TEST(OffGuiThreadTest, ABoxOpenedDuringTheWaitTakesItsClicks)
{
    QPushButton before(QStringLiteral("Before"));
    int beforeClicks = 0;
    QObject::connect(&before, &QPushButton::clicked, [&] { ++beforeClicks; });
    before.show();
    bool closedByClick = false;
    waitWhile([&] {
        QTest::mouseClick(&before, Qt::LeftButton);
        QDialog box;
        auto *ok = new QPushButton(QStringLiteral("OK"), &box);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        QTimer::singleShot(10, &box, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
        // Should the click be dropped, the box goes after a while and the test fails.
        QTimer::singleShot(2000, &box, &QDialog::reject);
        closedByClick = box.exec() == QDialog::Accepted;
    });
    EXPECT_TRUE(closedByClick);
    EXPECT_EQ(beforeClicks, 0);
}

TEST(OffGuiThreadTest, InlineWorkRunsOnTheCallingThread)
{
    const OffGuiThread::InlineForTests inlineWork;
    std::thread::id ranOn;
    RunOffGuiThread([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Waits on the worker until the flag is set, for at most five seconds.
bool waitFor(const std::atomic<bool> &flag)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!flag && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

TEST(OffGuiThreadTest, TheLoopServesTimersWhileTheWorkRunsElsewhere)
{
    std::atomic<bool> served = false;
    QThread *workThread = nullptr;
    QTimer::singleShot(0, [&] { served = true; });
    RunOffGuiThread([&] {
        workThread = QThread::currentThread();
        EXPECT_TRUE(waitFor(served)) << "the GUI thread's timer did not run while the work waited for it";
    });
    EXPECT_NE(workThread, QThread::currentThread());
}

TEST(OffGuiThreadTest, AFailureComesBackToTheCaller)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_THROW(RunOffGuiThread([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
    }
    bool ran = false;
    RunOffGuiThread([&] { ran = true; });
    EXPECT_TRUE(ran) << "work after a failure";
}

// A timer of the waiting loop asks for work of its own, which the outer work waits for:
// both must run at once.
TEST(OffGuiThreadTest, WorkAskedForWhileOtherWorkWaitsRunsBesideIt)
{
    std::atomic<bool> innerDone = false;
    bool outerSawInner = false;
    QTimer::singleShot(0, [&] { RunOffGuiThread([&] { innerDone = true; }); });
    RunOffGuiThread([&] { outerSawInner = waitFor(innerDone); });
    EXPECT_TRUE(outerSawInner);
}

} // namespace
