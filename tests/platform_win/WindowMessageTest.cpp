#include "platform/win/WindowMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

constexpr UINT UM_BEGINWAIT = 0x1637;
constexpr UINT UM_ENDWAIT = 0x1638;

// A window stand-in: records what it handled, on which thread, and answers with a
// result of its own; unknown messages are left to the base class.
class Receiver : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (WindowMessage *m = WindowMessage::from(e)) {
            switch (m->id()) {
            case UM_BEGINWAIT:
                handledOn = QThread::currentThread();
                ++busy;
                return m->reply(LRESULT(m->wParam() + m->lParam()));
            case UM_ENDWAIT:
                --busy;
                return m->reply(0);
            case WM_COPYDATA:
                lastPayload = m->payload();
                lastData = m->lParam();
                if (onCopyData)
                    onCopyData();
                return m->reply(LRESULT(m->payload().size()));
            }
        }
        return QObject::event(e);
    }

    std::atomic<int> busy{0};
    std::atomic<QThread *> handledOn{nullptr};
    QByteArray lastPayload;
    LPARAM lastData = 0;
    std::function<void()> onCopyData;
};

// Runs the GUI thread's event loop until the condition holds or 5 s pass.
bool processUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(WindowMessageTest, PostIsHandledLaterOnTheReceiversThread)
{
    Receiver receiver;
    EXPECT_TRUE(WindowMessage::post(&receiver, UM_BEGINWAIT, 1, 2));
    EXPECT_EQ(receiver.busy.load(), 0) << "a posted message waits for the event loop";
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.busy.load(), 1);
    EXPECT_FALSE(WindowMessage::post(nullptr, UM_BEGINWAIT));
}

TEST(WindowMessageTest, SendOnTheSameThreadIsDirectAndReturnsTheAnswer)
{
    Receiver receiver;
    EXPECT_EQ(WindowMessage::send(&receiver, UM_BEGINWAIT, 40, 2), 42);
    EXPECT_EQ(receiver.busy.load(), 1);
    EXPECT_EQ(WindowMessage::send(&receiver, WM_COPYDATA, 0, 7, QByteArray("abc")), 3);
    EXPECT_EQ(receiver.lastPayload, QByteArray("abc"));
    EXPECT_EQ(receiver.lastData, 7);
    EXPECT_EQ(WindowMessage::send(&receiver, 0x9999), 0) << "an unhandled message answers 0";
    EXPECT_EQ(WindowMessage::send(nullptr, UM_BEGINWAIT), 0);
}

TEST(WindowMessageTest, SendFromAWorkerRunsOnTheReceiversThreadAndWaitsForTheAnswer)
{
    Receiver receiver; // lives on the GUI thread
    std::atomic<LRESULT> answer{-1};
    std::atomic<bool> finished{false};
    QThread *worker = QThread::create([&] {
        answer = WindowMessage::send(&receiver, UM_BEGINWAIT, 5, 6);
        finished = true;
    });
    worker->start();
    // The GUI thread keeps processing its events while the worker waits.
    ASSERT_TRUE(processUntil([&] { return finished.load(); }));
    worker->wait();
    delete worker;
    EXPECT_EQ(answer.load(), 11);
    EXPECT_EQ(receiver.handledOn.load(), QThread::currentThread());
}

TEST(WindowMessageTest, TwoThreadsSendingToEachOtherDoNotBlock)
{
    // The worker sends to the GUI thread; the GUI handler sends back to an object of
    // the worker thread, which the waiting worker must serve.
    Receiver onGui;
    Receiver onWorker;
    std::atomic<LRESULT> answer{-1};
    std::atomic<bool> finished{false};
    QThread *worker = QThread::create([&] {
        answer = WindowMessage::send(&onGui, WM_COPYDATA, 0, 0, QByteArray("xy"));
        finished = true;
    });
    onWorker.moveToThread(worker);
    std::optional<LRESULT> nested;
    // With a timeout, so that a worker that does not serve fails the test instead of hanging it.
    onGui.onCopyData = [&] { nested = WindowMessage::sendWithTimeout(&onWorker, 5000, UM_BEGINWAIT, 1, 1); };
    worker->start();
    ASSERT_TRUE(processUntil([&] { return finished.load(); }));
    worker->wait();
    EXPECT_EQ(answer.load(), 2);
    EXPECT_EQ(nested, std::optional<LRESULT>(2));
    EXPECT_EQ(onWorker.handledOn.load(), worker);
    delete worker;
}

TEST(WindowMessageTest, ReceiverThreadWithoutEventLoop)
{
    // A thread that is alive but handles no events: sendWithTimeout gives up; the
    // message is handled once the thread processes its events, and nothing breaks.
    std::atomic<bool> release{false};
    Receiver *receiver = new Receiver;
    QThread *busyThread = QThread::create([&] {
        while (!release)
            QThread::msleep(1);
        QCoreApplication::sendPostedEvents();
    });
    receiver->moveToThread(busyThread);
    busyThread->start();

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(WindowMessage::sendWithTimeout(receiver, 100, UM_BEGINWAIT, 1, 2), std::nullopt);
    EXPECT_GE(timer.elapsed(), 90);
    EXPECT_EQ(receiver->busy.load(), 0);

    release = true;
    busyThread->wait();
    EXPECT_EQ(receiver->busy.load(), 1) << "the late message was still handled";

    // The thread has finished: nothing can handle the message, the send returns at once.
    timer.restart();
    EXPECT_EQ(WindowMessage::sendWithTimeout(receiver, 5000, UM_BEGINWAIT), std::nullopt);
    EXPECT_EQ(WindowMessage::send(receiver, UM_BEGINWAIT), 0);
    EXPECT_LT(timer.elapsed(), 4000) << "the 5 s timeout was waited out";
    delete receiver;
    delete busyThread;
}

TEST(WindowMessageTest, ReceiverDeletedBeforeHandlingReleasesTheSender)
{
    // The receiver's thread deletes it without handling its events: the waiting
    // sender gets 0 at once instead of waiting out its timeout.
    Receiver *receiver = new Receiver;
    QThread *thread = QThread::create([&] {
        QThread::msleep(100);
        delete receiver; // its queued messages go with it
    });
    receiver->moveToThread(thread);
    thread->start();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(WindowMessage::sendWithTimeout(receiver, 5000, UM_BEGINWAIT, 1, 1), std::optional<LRESULT>(0));
    EXPECT_LT(timer.elapsed(), 4000);
    thread->wait();
    delete thread;
}

} // namespace
