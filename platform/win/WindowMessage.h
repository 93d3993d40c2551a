#pragma once

// Window messages carried by Qt's event system: a numbered message with wParam, lParam
// and a byte payload, posted (PostMessage) or sent and answered (SendMessage).
// Message numbers are the program's own (0x1637 busy on, 0x1638 busy off, ...).
// A WM_COPYDATA record travels as id WM_COPYDATA, wParam the sender, lParam the
// record's dwData and the payload its bytes.
//
// A window handles its messages in one switch in event():
//
//     bool MainFrame::event(QEvent *e)
//     {
//         if (WindowMessage *m = WindowMessage::from(e)) {
//             switch (m->id()) {
//             case UM_BEGINWAIT: return m->reply(onBeginWait());
//             case UM_ENDWAIT: return m->reply(onEndWait());
//             }
//         }
//         return QMainWindow::event(e);
//     }

#include "WinTypes.h"

#include <QByteArray>
#include <QEvent>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class QObject;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_USER = 0x0400;

class WindowMessage : public QEvent
{
public:
    WindowMessage(UINT id, WPARAM wParam = 0, LPARAM lParam = 0, QByteArray payload = {});
    ~WindowMessage() override;

    // The message an event carries, or nullptr for any other event.
    static WindowMessage *from(QEvent *event);

    UINT id() const { return m_id; }
    WPARAM wParam() const { return m_wParam; }
    LPARAM lParam() const { return m_lParam; }
    const QByteArray &payload() const { return m_payload; }

    // The handler's answer, returned to the sender; 0 until set.
    LRESULT result() const { return m_result; }
    void setResult(LRESULT result) { m_result = result; }
    // Sets the answer and returns true: the last line of a handled case.
    bool reply(LRESULT result)
    {
        m_result = result;
        return true;
    }

    // PostMessage: queues the message for the receiver's thread and returns at once;
    // false without a receiver.
    static bool post(QObject *receiver, UINT id, WPARAM wParam = 0, LPARAM lParam = 0, QByteArray payload = {});

    // SendMessage: the receiver handles the message before the call returns, and its
    // answer is the result. On the receiver's thread the handler is called directly.
    // From another thread the message is queued to the receiver's thread and the
    // caller waits; while it waits, messages sent to the caller's own thread are
    // handled, so two threads sending to each other do not block each other.
    // A receiver on a thread that has finished is not reached: 0. A receiver whose
    // thread is alive but never handles events keeps the caller waiting, as on
    // Windows; use sendWithTimeout where that can happen.
    static LRESULT send(QObject *receiver, UINT id, WPARAM wParam = 0, LPARAM lParam = 0, QByteArray payload = {});

    // SendMessageTimeout: as send(), but gives up after timeoutMs milliseconds with
    // nullopt (also for no receiver or a finished thread). A message that was given up
    // on may still be handled later; its answer is dropped.
    static std::optional<LRESULT> sendWithTimeout(QObject *receiver, int timeoutMs, UINT id, WPARAM wParam = 0,
                                                  LPARAM lParam = 0, QByteArray payload = {});

    // The two event types: posted messages, and messages sent across threads.
    static QEvent::Type postedType();
    static QEvent::Type sentType();

private:
    struct Reply;
    WindowMessage(QEvent::Type type, UINT id, WPARAM wParam, LPARAM lParam, QByteArray payload,
                  std::shared_ptr<Reply> reply = {});
    static std::optional<LRESULT> sendAndWait(QObject *receiver, int timeoutMs, UINT id, WPARAM wParam,
                                              LPARAM lParam, QByteArray payload);

    UINT m_id;
    WPARAM m_wParam;
    LPARAM m_lParam;
    QByteArray m_payload;
    LRESULT m_result = 0;
    std::shared_ptr<Reply> m_reply; // set on a message sent across threads
    // Set last when the message is built, read where it is delivered and destroyed: Qt's
    // queue orders the two under a lock a ThreadSanitizer build cannot see; the flag
    // shows it.
    std::atomic<bool> m_built{false};
};
