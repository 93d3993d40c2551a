/*
 * Plays the reader's side of a serial link on the master end of a pseudo-terminal. The constructor
 * opens the terminal and starts a thread; run() collects bytes into frames and passes decoded
 * commands to answer(), which replies through send() as the chosen behaviour says. Tests read the
 * recorded commands, memory and password from their own thread, so these three are guarded by
 * m_lock.
 */
#include "FakeUhfReader.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

FakeUhfReader::FakeUhfReader(Behaviour behaviour, RcpCommands::Bytes epc)
    : m_behaviour(behaviour), m_epc(std::move(epc))
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    // On failure the device name stays empty and no thread starts.
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return;
    m_device = ptsname(m_master);
    // A terminal normally echoes input and translates line ends, which would spoil binary frames;
    // raw mode turns that off.
    termios raw{};
    tcgetattr(m_master, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_master, TCSANOW, &raw);
    // Started last, when the terminal and its settings are ready for the thread.
    m_thread = std::thread([this] { run(); });
}

FakeUhfReader::~FakeUhfReader()
{
    // The order matters: raise the flag, wait for the thread, then close. The thread uses the
    // descriptor until it ends, and it sees the flag soon because poll() waits at most 20 ms.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        close(m_master);
}

RcpCommands::Bytes FakeUhfReader::memory() const
{
    // The copy is made under the lock, so the caller gets a consistent state while the thread goes
    // on.
    std::lock_guard lock(m_lock);
    return m_memory;
}

uint32_t FakeUhfReader::lastPassword() const
{
    std::lock_guard lock(m_lock);
    return m_password;
}

std::vector<uint8_t> FakeUhfReader::commands() const
{
    std::lock_guard lock(m_lock);
    return m_commands;
}

void FakeUhfReader::run()
{
    // Kept across reads, so that a frame arriving in two pieces can still be completed.
    FrameScanner scanner;
    // The descriptor becomes -1 when answer() closes it, which ends the loop as well.
    while (!m_stop && m_master >= 0) {
        pollfd wait{m_master, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0 || !(wait.revents & POLLIN)) {
            // Nobody has the terminal open yet: the master reads as hung up.
            if (wait.revents & POLLHUP)
                usleep(10000);
            continue;
        }
        uint8_t buffer[512];
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        scanner.push(buffer, size_t(n));
        scanner.scan([this](const RcpFrame::Bytes &frame) {
            // A frame that does not decode gets no answer.
            if (const auto command = RcpCommands::RCPdecoder(frame.data(), frame.size()))
                answer(*command);
        });
    }
}

void FakeUhfReader::send(uint8_t type, uint8_t code, const RcpCommands::Bytes &payload)
{
    const RcpFrame::Bytes frame = RcpFrame::withCrc(RcpFrame::packet(type, code, payload));
    // Junk before the frame: the plug-in's scanner must step over it.
    const uint8_t noise[] = {0x00, 0x7E, 0x13};
    (void)!write(m_master, noise, sizeof noise);
    (void)!write(m_master, frame.data(), frame.size());
}

void FakeUhfReader::answer(const RcpCommands::RCPrsp &command)
{
    {
        // Held for this block only: the memory commands lock again further down, and a std::mutex
        // must not be locked twice by one thread.
        std::lock_guard lock(m_lock);
        // Recorded before the check for silence, so a test can see what a silent reader received.
        m_commands.push_back(command.type);
    }
    if (m_behaviour == Behaviour::Silent)
        return;
    switch (command.type) {
    case RcpCommands::ReadTags: {
        RcpCommands::Bytes notification = {0x30, 0x00};
        notification.insert(notification.end(), m_epc.begin(), m_epc.end());
        send(RcpCommands::Notification, RcpCommands::ReadTags, notification);
        break;
    }
    case RcpCommands::WriteMemory:
    case RcpCommands::ReadMemory: {
        // Applies to a read as well as a write. Setting -1 ends run() and keeps the destructor
        // from closing the descriptor again.
        if (m_behaviour == Behaviour::VanishesOnWrite) {
            close(m_master); // unplugged: the write is never answered
            m_master = -1;
            break;
        }
        const auto memoryCommand = RcpCommands::decodeMemoryCommand(command);
        // A command that cannot be decoded, names another tag or addresses a bank other than 3 is
        // answered with a failure, and the stored password and memory stay as they were.
        if (!memoryCommand || memoryCommand->epc != m_epc || memoryCommand->bank != 3) {
            send(RcpCommands::Response, RcpCommands::Failure, {});
            break;
        }
        std::lock_guard lock(m_lock);
        m_password = memoryCommand->password;
        if (command.type == RcpCommands::WriteMemory) {
            m_memory = memoryCommand->data;
            send(RcpCommands::Response, RcpCommands::WriteMemory, {0x00});
        } else {
            // The count is in words of two bytes: 3 words give 6 bytes. Shorter memory is filled
            // up with zeros, longer memory is cut.
            RcpCommands::Bytes words(size_t(memoryCommand->wordCount) * 2, 0);
            std::copy_n(m_memory.begin(), std::min(m_memory.size(), words.size()), words.begin());
            // Flips one bit of the first byte, so 0x41 goes out as 0x61. Only the reply changes;
            // m_memory keeps what was written.
            if (m_behaviour == Behaviour::AltersMemory && !words.empty())
                words[0] ^= 0x20;
            send(RcpCommands::Response, RcpCommands::ReadMemory, words);
        }
        break;
    }
    // Other commands are recorded above but not answered.
    default:
        break;
    }
}
