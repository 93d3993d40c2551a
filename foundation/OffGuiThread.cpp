#include "OffGuiThread.h"

#include "PoolTask.h"

#include "platform/win/WindowMessage.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QWindow>

#include <exception>
#include <semaphore>

namespace {

struct HeldMessage
{
    QPointer<QObject> receiver;
    unsigned id = 0;
    bool passesDatabaseKept = false;
};

// What the waits hold back, and what they held; GUI thread only.
struct Holds
{
    QList<HeldMessage> messages;
    QList<QPointer<QObject>> timers;
    // The windows that take some input while the GUI thread waits, and what they take.
    QList<std::pair<QPointer<QObject>, std::function<bool(QObject *, QEvent *)>>> served;
    // What each held item does when the wait is over: a message is posted again, a call
    // is posted to run; so all of them reach the event loop in the order they came.
    QList<std::function<void()>> held;
    int depth = 0;
    int databaseKeptDepth = 0; // of the waits under way, those that keep the card database
    bool runInline = false;
};

Holds &holds()
{
    static Holds instance;
    return instance;
}

bool onGuiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

bool isHeldMessage(QObject *receiver, const WindowMessage &message)
{
    for (const HeldMessage &held : std::as_const(holds().messages)) {
        if (held.receiver == receiver && held.id == message.id())
            return !held.passesDatabaseKept || holds().depth > holds().databaseKeptDepth;
    }
    return false;
}

bool isHeldTimer(QObject *receiver)
{
    for (const QPointer<QObject> &timer : std::as_const(holds().timers)) {
        if (timer == receiver)
            return true;
    }
    return false;
}

bool takenWhileWaiting(QObject *receiver, QEvent *event)
{
    for (const auto &[owner, takes] : std::as_const(holds().served))
        if (owner && takes(receiver, event))
            return true;
    return false;
}

// While the GUI thread waits the window keeps answering: it paints, follows the pointer,
// and the windows that ask for it take their share of the input (the record grid its
// clicks on rows, navigation keys and the wheel), so the operator goes on looking through
// records. Any other click or key is dropped, as the program drops clicks made while a
// command runs: nothing is queued to run after the work, and no command starts inside it
// (a click on Close while a record is added). A box another thread asks for meanwhile is modal over everything: its input
// passes, or nothing could close it and the wait would not end. Posted messages and
// timers that must not run during the work are held back.
class WaitFilter : public QObject
{
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return !boxOpenedMeanwhile() && !takenWhileWaiting(receiver, event);
        case QEvent::Timer:
            return isHeldTimer(receiver);
        default:
            break;
        }
        if (event->type() != WindowMessage::postedType())
            return false;
        const WindowMessage *message = WindowMessage::from(event);
        if (!isHeldMessage(receiver, *message))
            return false;
        holds().held.append([receiver = QPointer<QObject>(receiver), id = message->id(), w = message->wParam(),
                             l = message->lParam(), payload = message->payload()] {
            if (receiver)
                WindowMessage::post(receiver, id, w, l, payload);
        });
        return true;
    }

private:
    // The box's modality keeps the input from every other window.
    bool boxOpenedMeanwhile() const
    {
        QWindow *modal = QGuiApplication::modalWindow();
        return modal && modal != m_modalAtStart;
    }

    QPointer<QWindow> m_modalAtStart = QGuiApplication::modalWindow();
};

// Hands what the waits held back to the event loop, in the order it came: each runs
// when the loop next turns (and is held again should a wait be on by then).
void releaseHeld()
{
    const QList<std::function<void()>> held = std::exchange(holds().held, {});
    for (const std::function<void()> &release : held)
        release();
}

} // namespace

void RunOffGuiThread(const std::function<void()> &work, OffGuiThread::Wait kind)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!onGuiThread() || holds().runInline) {
        work();
        return;
    }
    // The work runs on a pool thread that stays: a thread of its own would end after
    // each run, and its end (the memory a long read used given back) was waited for here.
    // Work asked for while other work is waited for gets a thread of its own.
    static QThreadPool *const workers = PoolTask::keptPool(16);
    QEventLoop loop;
    std::exception_ptr failure;
    // What the work wrote is read here after the release: a semaphore of the C++
    // library, whose ordering a ThreadSanitizer build sees (Qt's is not instrumented).
    std::binary_semaphore done{0};
    PoolTask::start(
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // By the slot's name: a functor's slot object is freed by whichever thread lets
            // it go last, an order a ThreadSanitizer build cannot see inside Qt.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
            done.release();
        },
        workers);
    WaitFilter filter;
    application->installEventFilter(&filter);
    const int kept = kind == OffGuiThread::Wait::DatabaseKept ? 1 : 0;
    ++holds().depth;
    holds().databaseKeptDepth += kept;
    loop.exec();
    holds().databaseKeptDepth -= kept;
    --holds().depth;
    application->removeEventFilter(&filter);
    done.acquire();
    if (holds().depth == 0)
        releaseHeld();
    if (failure)
        std::rethrow_exception(failure);
}

namespace OffGuiThread {

void holdBackMessage(QObject *receiver, unsigned id, bool passesDatabaseKept)
{
    holds().messages.removeIf([](const HeldMessage &held) { return held.receiver.isNull(); });
    holds().messages.append({receiver, id, passesDatabaseKept});
}

void holdBackTimer(QObject *timer)
{
    holds().timers.removeIf([](const QPointer<QObject> &held) { return held.isNull(); });
    holds().timers.append(timer);
}

void serveWhileWaiting(QObject *owner, std::function<bool(QObject *receiver, QEvent *event)> takes)
{
    holds().served.removeIf([](const auto &served) { return served.first.isNull(); });
    holds().served.append({owner, std::move(takes)});
}

bool waiting()
{
    return onGuiThread() && holds().depth > 0;
}

bool deferWhileWaiting(std::function<void()> call)
{
    if (!waiting())
        return false;
    holds().held.append([call = std::move(call)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [call] {
                if (!deferWhileWaiting(call))
                    call();
            },
            Qt::QueuedConnection);
    });
    return true;
}

InlineForTests::InlineForTests()
{
    holds().runInline = true;
}

InlineForTests::~InlineForTests()
{
    holds().runInline = false;
}

} // namespace OffGuiThread
