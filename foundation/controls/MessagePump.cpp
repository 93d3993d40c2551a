/*
 * Runs one pass over the waiting events, with a temporary application-wide filter that swallows
 * close requests for the given window and its children.
 */
#include "MessagePump.h"

#include <QCoreApplication>
#include <QEvent>

namespace Utils {

namespace {

class CloseFilter : public QObject
{
public:
    explicit CloseFilter(QObject *window) : m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        // The parent chain is walked because the close may be aimed at a child of the window.
        for (QObject *o = watched; o; o = o->parent()) {
            if (o == m_window) {
                // Returning true keeps the event from its target; ignoring it as well tells the
                // sender that the close was refused.
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    QObject *m_window;
};

} // namespace

void PumpMessages(QObject *window)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!window) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    CloseFilter filter(window);
    app->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&filter);
}

} // namespace Utils
