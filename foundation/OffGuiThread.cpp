#include "OffGuiThread.h"

#include "PoolTask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <exception>

namespace {

// The local loop holds back the window system's input, but input already posted to a
// widget would still be delivered in the middle of the work (a click on Close while a
// record is added): such clicks and keys are dropped, as the program drops clicks made
// while a command runs.
class PostedInputDropper : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void RunOffGuiThread(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    // The work runs on a pool thread that stays: a thread of its own would end after
    // each run, and its end (the memory a long read used given back) was waited for here.
    static QThreadPool *const workers = [] {
        auto *pool = new QThreadPool;
        pool->setExpiryTimeout(-1);
        // Work asked for while other work is waited for gets a thread of its own.
        pool->setMaxThreadCount(16);
        return pool;
    }();
    QEventLoop loop;
    std::exception_ptr failure;
    QSemaphore done;
    PoolTask::start(
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
            done.release();
        },
        workers);
    PostedInputDropper dropper;
    application->installEventFilter(&dropper);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    application->removeEventFilter(&dropper);
    done.acquire();
    if (failure)
        std::rethrow_exception(failure);
}
