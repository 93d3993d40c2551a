/*
 * Runs one tag encoding job against a reader found by trying serial ports in turn. StartPlugin()
 * sends a command, then sleeps in awaitAnswer() until the CCommThread has passed an answer to
 * m_handler and m_tag is signalled, or the limit runs out. Each exchange keeps the same order:
 * clear the result, arm m_tag, send, wait. The first port with a tag leads into UHF_Process(),
 * which writes and verifies; m_data and m_password carry the job there.
 */
#include "CPlugin_fartagApp.h"

#include <algorithm>
#include <cctype>

using namespace std::chrono_literals;

namespace {

constexpr const char *StartTag = "StartPlugin";
constexpr const char *ProcessTag = "CPlugin_fartagApp::UHF_Process";
constexpr uint8_t UserBank = 3;
// How long each answer is waited for: the reader is polled once a second.
constexpr auto AnswerLimit = 3000ms;
constexpr auto Pause = 500ms;

} // namespace

CPlugin_fartagApp::CPlugin_fartagApp(PluginClock &clock)
    : m_clock(clock), m_handler(m_tag, [this](const RcpCommands::Bytes &packet) { SendPacket(packet); })
{
}

CPlugin_fartagApp::~CPlugin_fartagApp()
{
    EndPlugin();
}

void CPlugin_fartagApp::log(const char *tag, const std::string &text) const
{
    if (m_data && m_data->log)
        m_data->log(m_data->host, tag, text.c_str());
}

std::optional<uint32_t> CPlugin_fartagApp::accessPassword(const std::string &hex)
{
    // Checked digit by digit because stoul alone would accept signs, leading blanks and "0x", and
    // throws on text without a number. Eight digits fit 32 bits exactly: "0000001F" gives 31. The
    // cast keeps negative char values out of isxdigit.
    if (hex.size() != 8 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uint8_t(c)); }))
        return std::nullopt;
    return uint32_t(std::stoul(hex, nullptr, 16));
}

void CPlugin_fartagApp::disconnect()
{
    // The thread is joined before the lock is taken: it may need the same mutex to finish its
    // round, so joining while holding it could wait forever.
    m_thread.reset();
    std::lock_guard lock(m_portLock);
    m_port.close();
}

void CPlugin_fartagApp::EndPlugin()
{
    disconnect();
}

bool CPlugin_fartagApp::ConnectPort(const std::string &name)
{
    disconnect();
    {
        std::lock_guard lock(m_portLock);
        if (!m_port.open(name, {}))
            return false;
        m_port.purge();
    }
    m_thread = std::make_unique<CCommThread>(
        m_port, m_portLock, [this](const RcpFrame::Bytes &frame) { m_handler.onPacket(frame); }, m_clock);
    return true;
}

bool CPlugin_fartagApp::SendPacket(const RcpCommands::Bytes &packet)
{
    const RcpFrame::Bytes frame = RcpFrame::withCrc(packet);
    // Keeps a frame whole when the job and the response handler send at the same time; a partial
    // write counts as a failure.
    std::lock_guard lock(m_portLock);
    return m_port.write(frame.data(), int(frame.size())) == int(frame.size());
}

TagContext::Wait CPlugin_fartagApp::awaitAnswer(std::chrono::milliseconds limit, const char *tag)
{
    const TagContext::Wait outcome = m_tag.wait(m_clock.waitLimit(limit));
    log(tag, outcome == TagContext::Wait::Signalled ? "END Wait" : "TimeOut");
    return outcome;
}

PluginResultCode CPlugin_fartagApp::StartPlugin(PluginData *data, const std::vector<std::string> &ports,
                                                const std::string &defaultPassword)
{
    m_data = data;
    log(StartTag, " ########### Plugin UHF - START ###########");
    if (data->inputCount < 1)
        return PLUGIN_GENERAL_FAIL;

    // The input item's key when it is set, else the setting; never logged.
    const char *key = data->inputs[0].key;
    const std::string source = key && *key ? std::string(key) : defaultPassword;
    // Only an empty text falls back to password 0; a malformed one ends the job before any port is
    // opened.
    const std::optional<uint32_t> password = source.empty() ? std::optional<uint32_t>(0) : accessPassword(source);
    if (!password) {
        log(StartTag, "ACCESS PASSWORD REFUSED: not 8 hexadecimal digits");
        return PLULGIN_F_ENCODING_FAIL;
    }
    m_password = *password;

    for (const std::string &port : ports) {
        // A device that cannot be opened is passed over: dead ports are common.
        if (port.empty() || !ConnectPort(port)) {
            log(StartTag, "FAIL OPEN, PORT = " + port);
            continue;
        }
        log(StartTag, "OPEN, PORT = " + port);
        m_handler.clearResult();
        // Armed before sending, since the answer may arrive on the reader thread before this one
        // starts to wait.
        m_tag.arm();
        if (!SendPacket(RcpCommands::startReadTags(0, 0, 0))) {
            log(StartTag, "Failed");
            continue;
        }
        // A silent port, or a reader without a tag, means the next port is tried; ConnectPort()
        // closes this one first.
        if (awaitAnswer(AnswerLimit, StartTag) != TagContext::Wait::Signalled || !m_tag.hasEpc())
            continue;

        m_clock.sleep(Pause);
        std::string epc = m_handler.result();
        epc.erase(std::remove(epc.begin(), epc.end(), ' '), epc.end());
        // The EPC is reported before the write, so the host has it even when the encoding fails
        // afterwards.
        if (data->addResult)
            data->addResult(data->host, epc.c_str());
        return UHF_Process();
    }
    return PLUGIN_GENERAL_FAIL;
}

bool CPlugin_fartagApp::WriteTag(const std::string &value)
{
    // The length before padding is recorded: "ABC" counts as 3 but is sent as the four bytes
    // "ABC0".
    m_tag.setWrittenLength(value.size());
    // User memory takes whole 16-bit words: an odd value ends with a '0'.
    std::vector<uint8_t> bytes(value.begin(), value.end());
    if (bytes.size() % 2)
        bytes.push_back('0');
    const RcpCommands::Bytes epc = m_tag.epc();
    return SendPacket(
        RcpCommands::writeToTagMemory(m_password, epc.data(), epc.size(), UserBank, 0, bytes.data(), bytes.size()));
}

PluginResultCode CPlugin_fartagApp::UHF_Process()
{
    const std::string value = m_data->inputs[0].value ? m_data->inputs[0].value : "";
    if (value.size() > MaxValueBytes) {
        // More than one write carries: refused before anything reaches the tag.
        log(ProcessTag, "VALUE TOO LONG FOR THE TAG: " + std::to_string(value.size()) + " bytes");
        return PLULGIN_F_ENCODING_FAIL;
    }

    m_handler.clearResult();
    m_tag.arm();
    // Neither a time-out nor a failed send ends the job here; the comparison after the read
    // decides.
    if (WriteTag(value))
        awaitAnswer(AnswerLimit, ProcessTag);
    else
        log(ProcessTag, "Failed");
    m_clock.sleep(Pause);

    // Cleared again so that text left from the write cannot pass for the read.
    m_handler.clearResult();
    m_tag.arm();
    const RcpCommands::Bytes epc = m_tag.epc();
    // Rounds up to whole words, matching the padding in WriteTag(): 3 bytes are 2 words, 254 bytes
    // are 127.
    const uint16_t words = uint16_t((value.size() + 1) / 2);
    if (SendPacket(RcpCommands::readFromTagMemory(m_password, epc.data(), epc.size(), UserBank, 0, words)))
        awaitAnswer(AnswerLimit, ProcessTag);
    else
        log(ProcessTag, "Failed");
    m_clock.sleep(Pause);

    const std::string readBack = m_handler.result();
    log(ProcessTag, "INPUT DATA = " + value);
    log(ProcessTag, "RAED DATA = " + readBack);
    if (readBack != value) {
        log(ProcessTag, "NOT MATCH");
        return PLULGIN_F_ENCODING_FAIL;
    }
    return PLUGIN_SUCCESS;
}
