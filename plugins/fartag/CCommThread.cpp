/*
 * Polls the serial port on a thread of its own and turns received bytes into frames for the
 * handler. ThreadProc() checks the port about once a second by m_clock and calls ReadAndParse()
 * when bytes wait. The port is shared with the sending side, so checking, reopening and reading
 * hold m_portLock, and the handler runs on this thread.
 */
#include "CCommThread.h"

#include "platform/readers/SerialPort.h"

using namespace std::chrono_literals;

CCommThread::CCommThread(SerialPort &port, std::mutex &portLock, FrameHandler handler, PluginClock &clock)
    : m_port(port), m_portLock(portLock), m_handler(std::move(handler)), m_clock(clock), m_device(port.device())
{
    // Started in the body, when all members the thread uses have been constructed.
    m_thread = std::thread([this] { ThreadProc(); });
}

CCommThread::~CCommThread()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CCommThread::ThreadProc()
{
    while (!m_stop) {
        // The reader is looked at once a poll interval; the stop flag is seen sooner.
        for (int slice = 0; slice < 10 && !m_stop; ++slice)
            m_clock.sleep(100ms);
        if (m_stop)
            break;
        int waiting = 0;
        {
            std::lock_guard lock(m_portLock);
            if (m_port.isOpen()) {
                waiting = m_port.bytesWaiting();
            } else {
                m_port.open(m_device, {});
                waiting = 0;
            }
        }
        if (waiting > 0)
            ReadAndParse();
        else
            m_clock.sleep(10ms);
    }
}

void CCommThread::ReadAndParse()
{
    uint8_t buffer[1010];
    int received = 0;
    {
        std::lock_guard lock(m_portLock);
        received = m_port.read(buffer, 1000);
    }
    if (received <= 0)
        return;
    // The lock is already released here: the handler may send a packet, which takes the same mutex
    // and would otherwise deadlock.
    m_scanner.push(buffer, size_t(received));
    m_scanner.scan(m_handler);
}
