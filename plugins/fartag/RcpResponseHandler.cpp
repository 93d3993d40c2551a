/*
 * Turns each decoded reader answer into job state and wakes the job thread that waits for it. For
 * a tag, a read or a write answer, onPacket stores the outcome first and only then calls
 * TagContext::signal, so the woken thread finds it in place. arm has to run before the command is
 * sent, because signal ignores answers while nothing is armed. The tag data and the result text
 * have separate mutexes, and onPacket holds neither while it signals or sends.
 */
#include "RcpResponseHandler.h"

#include <algorithm>
#include <cstdio>

void TagContext::arm()
{
    std::lock_guard lock(m_lock);
    m_armed = true;
    m_signalled = false;
}

void TagContext::signal()
{
    std::lock_guard lock(m_lock);
    // The first answer disarms, so further ones change nothing until the next arm.
    if (!m_armed)
        return;
    m_armed = false;
    m_signalled = true;
    m_changed.notify_all();
}

TagContext::Wait TagContext::wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    // The predicate also catches an answer that came before wait was entered, and it filters out
    // spurious wakeups.
    const bool signalled = m_changed.wait_for(lock, limit, [this] { return m_signalled; });
    m_signalled = false;
    m_armed = false;
    return signalled ? Wait::Signalled : Wait::TimeOut;
}

void TagContext::setEpc(const RcpCommands::Bytes &epc)
{
    std::lock_guard lock(m_lock);
    m_epc = epc;
}

RcpCommands::Bytes TagContext::epc() const
{
    std::lock_guard lock(m_lock);
    return m_epc;
}

bool TagContext::hasEpc() const
{
    std::lock_guard lock(m_lock);
    return !m_epc.empty();
}

void TagContext::setWrittenLength(size_t length)
{
    std::lock_guard lock(m_lock);
    m_writtenLength = length;
}

size_t TagContext::writtenLength() const
{
    std::lock_guard lock(m_lock);
    return m_writtenLength;
}

std::string RcpResponseHandler::result() const
{
    std::lock_guard lock(m_lock);
    return m_result;
}

void RcpResponseHandler::clearResult()
{
    std::lock_guard lock(m_lock);
    m_result.clear();
}

void RcpResponseHandler::onPacket(const RcpCommands::Bytes &frame)
{
    const std::optional<RcpCommands::RCPrsp> answer = RcpCommands::RCPdecoder(frame.data(), frame.size());
    if (!answer)
        return;
    const RcpCommands::Bytes &data = answer->data;
    switch (answer->type) {
    case 6:
        if (!data.empty())
            m_session = data[0];
        break;
    case 17:
    case 21:
        if (data.size() >= 7) {
            // Three big-endian pairs, then the flag byte, hence the minimum of 7: bytes 01 02 give
            // 258.
            for (int i = 0; i < 3; ++i)
                m_channel[i] = (data[size_t(2 * i)] << 8) | data[size_t(2 * i + 1)];
            m_hopping = data[6] != 0;
        }
        break;
    case RcpCommands::ReadTags: {
        // The first two bytes are the protocol control; without this check an empty EPC could
        // reach setEpc.
        if (data.size() <= 2)
            break;
        const RcpCommands::Bytes epc(data.begin() + 2, data.end());
        m_tag.setEpc(epc);
        std::string text;
        char pair[4];
        for (size_t i = 0; i < epc.size(); ++i) {
            std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", epc[i]);
            text += pair;
        }
        {
            std::lock_guard lock(m_lock);
            m_result = text;
        }
        m_tag.signal();
        if (m_send)
            m_send(RcpCommands::RCPstopReadTags());
        break;
    }
    case RcpCommands::ReadMemory: {
        // Memory is read in whole words: with 5 bytes written and 6 read back, only the first 5
        // are kept.
        const size_t count = std::min(m_tag.writtenLength(), data.size());
        {
            std::lock_guard lock(m_lock);
            m_result.assign(data.begin(), data.begin() + long(count));
        }
        m_tag.signal();
        break;
    }
    case RcpCommands::WriteMemory: {
        {
            std::lock_guard lock(m_lock);
            m_result = !data.empty() && data[0] == 0 ? "SUCCESS" : "FAIL";
        }
        m_tag.signal();
        break;
    }
    // A failure answer ends the wait but leaves m_result as it was, so Wait::Signalled alone does
    // not mean success.
    case RcpCommands::Failure:
        m_tag.signal();
        break;
    default:
        break;
    }
}
