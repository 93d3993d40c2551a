#pragma once

// What the reader's answers do to the job: the EPC of the tag found, the tag memory
// read, the write status. The reader thread hands every good frame to onPacket; the
// job thread arms the pending answer before it sends a command and waits for it.

#include "RcpCommands.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

// The tag the job works on and the answer it waits for.
class TagContext
{
public:
    enum class Wait { Signalled, TimeOut };

    // Before a command: the next answer signals this wait.
    void arm();
    void signal();
    Wait wait(std::chrono::milliseconds limit);

    // The EPC of a tag found; never empty.
    void setEpc(const RcpCommands::Bytes &epc);
    RcpCommands::Bytes epc() const;
    bool hasEpc() const;
    void setWrittenLength(size_t length);
    size_t writtenLength() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_signalled = false;
    RcpCommands::Bytes m_epc;
    size_t m_writtenLength = 0;
};

class RcpResponseHandler
{
public:
    using Sender = std::function<void(const RcpCommands::Bytes &packet)>;

    RcpResponseHandler(TagContext &tag, Sender sendPacket) : m_tag(tag), m_send(std::move(sendPacket)) {}

    void onPacket(const RcpCommands::Bytes &frame);
    std::string result() const;
    void clearResult();

private:
    TagContext &m_tag;
    Sender m_send;
    mutable std::mutex m_lock;
    std::string m_result;
    // Reader settings some answers carry; kept as the reader reports them.
    int m_session = 0;
    int m_channel[3] = {};
    bool m_hopping = false;
};
