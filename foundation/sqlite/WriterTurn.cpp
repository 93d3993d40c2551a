#include "WriterTurn.h"

#include "DbLock.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"

void WriterTurn::take()
{
    const std::thread::id me = std::this_thread::get_id();
    {
        std::lock_guard lock(m_mutex);
        if (m_depth == 0 || m_owner == me) {
            m_owner = me;
            ++m_depth;
            return;
        }
    }
    // Another thread that needs the statement lock may hold the turn: waiting here
    // under that lock would wait for ever.
    if (DbLock::depth() > 0)
        Utils::WriteLogForced(u"WriterTurn::take", u"WRITER'S TURN AWAITED UNDER THE DB LOCK");
    // Taken for this thread, wherever the wait runs. A wait the GUI thread starts while
    // it serves events inside another such wait may find the turn already its own.
    RunOffGuiThread([&] {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_free.wait(lock, [&] { return m_depth == 0 || m_owner == me; });
        --m_waiting;
        m_owner = me;
        ++m_depth;
    }, OffGuiThread::Wait::DatabaseKept);
}

void WriterTurn::release()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_depth == 0 || --m_depth > 0)
            return;
        m_owner = std::thread::id();
    }
    m_free.notify_all();
}

bool WriterTurn::heldHere() const
{
    std::lock_guard lock(m_mutex);
    return m_depth > 0 && m_owner == std::this_thread::get_id();
}

bool WriterTurn::taken() const
{
    std::lock_guard lock(m_mutex);
    return m_depth > 0;
}

int WriterTurn::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}
