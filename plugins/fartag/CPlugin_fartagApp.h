#pragma once

// One UHF encoding job: finds the reader on the serial ports, takes the EPC of the tag
// in its field, writes the first input's value into the tag's user memory, reads it
// back and compares, and hands the EPC back as the job's result text.

#include "CCommThread.h"
#include "RcpResponseHandler.h"

#include "plugins/api/KalvioPlugin.h"
#include "plugins/devicekit/PluginClock.h"
#include "platform/readers/SerialPort.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CPlugin_fartagApp
{
public:
    // The longest value one write carries: 254 bytes (127 words of user memory).
    static constexpr size_t MaxValueBytes = 254;

    explicit CPlugin_fartagApp(PluginClock &clock = PluginClock::system());
    ~CPlugin_fartagApp();

    // The serial ports to look on and the tags' access password when the input item has
    // no key (the setting; empty: the tags' factory password 00000000).
    PluginResultCode StartPlugin(PluginData *data, const std::vector<std::string> &ports,
                                 const std::string &defaultPassword);
    // Stops the reader thread and closes the port.
    void EndPlugin();

    // The tag's access password from 8 hexadecimal digits; nothing for any other text.
    static std::optional<uint32_t> accessPassword(const std::string &hex);

private:
    bool ConnectPort(const std::string &name);
    void disconnect();
    bool SendPacket(const RcpCommands::Bytes &packet);
    TagContext::Wait awaitAnswer(std::chrono::milliseconds limit, const char *tag);
    PluginResultCode UHF_Process();
    bool WriteTag(const std::string &value);
    void log(const char *tag, const std::string &text) const;

    PluginClock &m_clock;
    PluginData *m_data = nullptr;
    uint32_t m_password = 0;
    TagContext m_tag;
    RcpResponseHandler m_handler;
    std::mutex m_portLock;
    SerialPort m_port;
    std::unique_ptr<CCommThread> m_thread;
};
