#pragma once

// A UHF reader on a pseudo-terminal for the UHF plug-in's tests: the plug-in opens the
// terminal's device as its serial port; the reader answers the inventory with its tag's
// EPC and keeps the tag's user memory for writes and reads. It can stay silent, hand
// back altered memory, or go away when the write comes (a device unplugged mid-job).

#include "plugins/fartag/RcpCommands.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeUhfReader
{
public:
    enum class Behaviour { Answers, Silent, AltersMemory, VanishesOnWrite };

    explicit FakeUhfReader(Behaviour behaviour = Behaviour::Answers,
                           RcpCommands::Bytes epc = {0xE2, 0x80, 0x11, 0x60, 0x60, 0x00, 0x02, 0x05, 0x4A, 0x1B, 0x2C, 0x3D});
    ~FakeUhfReader();

    // The device the plug-in opens.
    const std::string &device() const { return m_device; }
    // The tag's user memory and the access password of the last memory command.
    RcpCommands::Bytes memory() const;
    uint32_t lastPassword() const;
    // The commands received, by message code.
    std::vector<uint8_t> commands() const;

private:
    void run();
    void answer(const RcpCommands::RCPrsp &command);
    void send(uint8_t type, uint8_t code, const RcpCommands::Bytes &payload);

    Behaviour m_behaviour;
    RcpCommands::Bytes m_epc;
    int m_master = -1;
    std::string m_device;
    mutable std::mutex m_lock;
    RcpCommands::Bytes m_memory;
    uint32_t m_password = 0;
    std::vector<uint8_t> m_commands;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
