#include "OffGuiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <thread>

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
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    PostedInputDropper dropper;
    application->installEventFilter(&dropper);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    application->removeEventFilter(&dropper);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
