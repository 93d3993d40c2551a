#pragma once

// The reader thread of the UHF plug-in: looks at its serial port once a poll interval,
// reads what arrived into the frame scanner and hands each good frame to the response
// handler. A port that fails is closed and opened again on the next round.

#include "RcpFrame.h"

#include "plugins/devicekit/PluginClock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class SerialPort;

class CCommThread
{
public:
    using FrameHandler = std::function<void(const RcpFrame::Bytes &frame)>;

    CCommThread(SerialPort &port, std::mutex &portLock, FrameHandler handler, PluginClock &clock);
    // Sets the stop flag and joins: no thread is ever killed.
    ~CCommThread();
    CCommThread(const CCommThread &) = delete;
    CCommThread &operator=(const CCommThread &) = delete;

    // One round's read: what waits on the port into the scanner, frames to the handler.
    void ReadAndParse();

private:
    void ThreadProc();

    SerialPort &m_port;
    std::mutex &m_portLock;
    FrameHandler m_handler;
    PluginClock &m_clock;
    FrameScanner m_scanner;
    std::string m_device;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
