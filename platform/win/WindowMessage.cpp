#include "WindowMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QSemaphore>
#include <QThread>

namespace {

// The waiting sender polls in slices this long for messages sent to its own thread.
constexpr int kServeSliceMs = 5;

} // namespace

// What a sender waiting on another thread gets back. The message releases it when it
// is destroyed: after the handler ran, or unhandled when the receiver went away first.
// The answer is an atomic: Qt's semaphore orders it under a lock a ThreadSanitizer build
// cannot see.
struct WindowMessage::Reply {
    QSemaphore done;
    std::atomic<LRESULT> result{0};
};

WindowMessage::WindowMessage(UINT id, WPARAM wParam, LPARAM lParam, QByteArray payload)
    : WindowMessage(postedType(), id, wParam, lParam, std::move(payload))
{
}

WindowMessage::WindowMessage(QEvent::Type type, UINT id, WPARAM wParam, LPARAM lParam, QByteArray payload,
                             std::shared_ptr<Reply> reply)
    : QEvent(type), m_id(id), m_wParam(wParam), m_lParam(lParam), m_payload(std::move(payload)),
      m_reply(std::move(reply))
{
    m_built.store(true, std::memory_order_release);
}

WindowMessage::~WindowMessage()
{
    // A message the receiver never read (unhandled, or its receiver gone) is destroyed
    // without from().
    m_built.load(std::memory_order_acquire);
    if (m_reply) {
        m_reply->result.store(m_result, std::memory_order_release);
        m_reply->done.release();
    }
}

QEvent::Type WindowMessage::postedType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type WindowMessage::sentType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

WindowMessage *WindowMessage::from(QEvent *event)
{
    if (event && (event->type() == postedType() || event->type() == sentType())) {
        auto *message = static_cast<WindowMessage *>(event);
        message->m_built.load(std::memory_order_acquire);
        return message;
    }
    return nullptr;
}

bool WindowMessage::post(QObject *receiver, UINT id, WPARAM wParam, LPARAM lParam, QByteArray payload)
{
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, new WindowMessage(postedType(), id, wParam, lParam, std::move(payload)));
    return true;
}

LRESULT WindowMessage::send(QObject *receiver, UINT id, WPARAM wParam, LPARAM lParam, QByteArray payload)
{
    return sendAndWait(receiver, -1, id, wParam, lParam, std::move(payload)).value_or(0);
}

std::optional<LRESULT> WindowMessage::sendWithTimeout(QObject *receiver, int timeoutMs, UINT id, WPARAM wParam,
                                                      LPARAM lParam, QByteArray payload)
{
    return sendAndWait(receiver, qMax(0, timeoutMs), id, wParam, lParam, std::move(payload));
}

std::optional<LRESULT> WindowMessage::sendAndWait(QObject *receiver, int timeoutMs, UINT id, WPARAM wParam,
                                                  LPARAM lParam, QByteArray payload)
{
    if (!receiver)
        return std::nullopt;
    QThread *target = receiver->thread();
    if (target == QThread::currentThread()) {
        WindowMessage message(sentType(), id, wParam, lParam, std::move(payload));
        QCoreApplication::sendEvent(receiver, &message);
        return message.result();
    }
    if (!target || target->isFinished())
        return std::nullopt;

    auto reply = std::make_shared<Reply>();
    auto *message = new WindowMessage(sentType(), id, wParam, lParam, std::move(payload), reply);
    // Sent messages go before posted ones, as on Windows.
    QCoreApplication::postEvent(receiver, message, Qt::HighEventPriority);

    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                  : QDeadlineTimer(timeoutMs);
    for (;;) {
        const int slice = deadline.isForever() ? kServeSliceMs
                                               : int(qMin<qint64>(kServeSliceMs, deadline.remainingTime()));
        if (reply->done.tryAcquire(1, slice))
            return reply->result.load(std::memory_order_acquire);
        if (deadline.hasExpired())
            return std::nullopt;
        // Serve messages other threads send to this one while it waits.
        QCoreApplication::sendPostedEvents(nullptr, sentType());
    }
}
